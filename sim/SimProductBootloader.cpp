/*
 * Handles commands while the simulated product runs a bootloader for either controller.
 * handleBootloader filters on the product byte, answers Identify, and checks the exact length of
 * each firmware command before anything changes. It may then play back one armed boot failure;
 * otherwise it applies Erase, SetAddress or ProgramRow to the in-memory image of the side being
 * flashed and acknowledges. fwAddress carries the write position from SetAddress and Erase into
 * later ProgramRow commands, and Finish counts an upgrade and returns to normal mode.
 */
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"
#include "sim/SimProductState.h"

namespace
{
// Header, checksum and F7 only, with no payload.
constexpr size_t kShortCommandLength = 10;
// A short command plus one five-byte address word.
constexpr size_t kAddressCommandLength = 15;
constexpr int kMaxRowWords = 64;
} // namespace

// The device-side byte is used only while the device-side bootloader runs.
uint8_t SimulatedProduct::State::bootloaderControllerByte() const
{
    return deviceSideBootloader() ? model->deviceSideByte : model->mainByte;
}

bool SimulatedProduct::State::handleBootloader(const SimFrames::Frame& f)
{
    // The tool addresses a bootloader with product byte 0 until it has identified it, then with
    // the byte of the controller it reported.
    const uint8_t controllerByte = bootloaderControllerByte();
    if (f[5] != 0 && f[5] != controllerByte)
        return false;

    const uint8_t type = f[6] & 0x0F;
    const uint8_t kind = f[7];
    if (type == Query)
    {
        if (kind != QueryKind::Identify || f.size() != kShortCommandLength)
            return false;
        // The answer carries product byte 0 but reports the controller's own byte, which the tool
        // then uses for later commands.
        answer(SimFrames::identification(0, config.bootloaderFirmware, controllerByte, config.serial));
        return true;
    }
    if (type != Firmware)
        return false;

    const int side = deviceSideBootloader() ? 1 : 0;
    const auto window = side == 1 ? model->deviceSideFlash : model->mainFlash;
    auto& image = images[side];

    // Validate the command's shape before anything is changed or failed.
    switch (kind)
    {
    case FirmwareKind::Start:
    case FirmwareKind::Erase:
    case FirmwareKind::Finish:
        if (f.size() != kShortCommandLength)
            return false;
        break;
    case FirmwareKind::SetAddress:
        if (f.size() != kAddressCommandLength)
            return false;
        break;
    case FirmwareKind::ProgramRow:
        // Header (8) + word count + 5 bytes per word + checksum + F7, so n words need 5n + 11
        // bytes; e.g. 64 words need 331.
        if (f.size() < 11 || f[8] > kMaxRowWords || f.size() != (size_t)(5 * f[8] + 11))
            return false;
        break;
    default:
        return false;
    }

    // An atKind of -1 matches any firmware kind; the failure fires once and replaces normal
    // handling, so the image and address stay unchanged.
    if (bootFailure.active && (bootFailure.atKind < 0 || bootFailure.atKind == kind))
    {
        bootFailure.active = false;
        answer(SimFrames::firmwareAnswer(0, bootFailure.answerKind7 ? FirmwareKind::Failure : kind,
                                         bootFailure.answerKind7 ? 0 : bootFailure.status));
        return true;
    }

    switch (kind)
    {
    case FirmwareKind::Erase:
        // Erase resets every byte to 0xFF and moves the write position back to the start of the
        // flash window.
        std::fill(image.begin(), image.end(), (uint8_t)0xFF);
        fwAddress = window.start;
        break;
    case FirmwareKind::SetAddress:
        fwAddress = SysexEncoding::wordFromBufferNibbles(f.data() + 8);
        break;
    case FirmwareKind::ProgramRow:
    {
        const int n = f[8];
        for (int i = 0; i < n; ++i)
        {
            const uint32_t word = SysexEncoding::wordFromBufferNibbles(f.data() + 9 + 5 * i);
            // Offsets are relative to the window start and each word is stored low byte first;
            // e.g. with fwAddress = window.start + 8, word i = 1 lands at bytes 12..15. Bytes
            // outside the image are skipped.
            const int64_t offset = (int64_t)fwAddress - (int64_t)window.start + 4 * i;
            for (int b = 0; b < 4; ++b)
                if (offset + b >= 0 && offset + b < (int64_t)image.size())
                    image[(size_t)(offset + b)] = (uint8_t)(word >> (8 * b));
        }
        // The address advances past the row so consecutive rows follow on without another
        // SetAddress.
        fwAddress += (uint32_t)(4 * n);
        break;
    }
    default:
        break;
    }

    // The acknowledgement goes out before Finish switches mode and the ports disappear.
    answer(SimFrames::firmwareAnswer(0, kind, 0));

    if (kind == FirmwareKind::Finish)
    {
        ++completedUpgrades;
        switchMode(SimMode::Normal);
    }
    return true;
}
