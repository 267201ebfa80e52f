/*
 * Entry point for every complete SysEx frame the simulated product receives. handleFrame logs each
 * frame in a bounded command log, drops frames with a bad checksum and applies an armed
 * disappearance. It then dispatches by mode and product byte to the main controller, the
 * device-side controller or the bootloader, and records whether an answer was given. The main
 * controller serves system commands, Identify, the LumaCore query and Read/Write of every served
 * category except UsbProductName, which only the device-side controller serves. Each answer passes
 * through answer(), where applyFault may alter or drop it.
 */
#include "device/protocol/ProtocolTypes.h"
#include "sim/SimBlocks.h"
#include "sim/SimProductState.h"

using namespace SettingCategory;

namespace
{
// Eight header bytes, checksum and F7.
constexpr size_t kShortCommandLength = 10; // System, Query and Firmware kinds without payload
// Count at 8 and index at 9 come after the header; a Write's payload follows them.
constexpr size_t kReadCommandLength = 12;
// The log is for inspection; a long-running simulator keeps the most recent commands only.
constexpr size_t kMaxLoggedCommands = 20000;
} // namespace

void SimulatedProduct::State::handleFrame(const SimFrames::Frame& f)
{
    // Frames of another maker, and answers (another product on the same port), are not commands.
    if (!SimFrames::hasOrvHeader(f) || (f[6] & kAnswerBit) != 0)
        return;

    SimCommand c;
    c.productByte = f[5];
    c.type = f[6] & 0x0F;
    c.kind = f[7];
    // Count and index are only taken from frames long enough to hold them; other commands keep the
    // SimCommand defaults.
    if ((c.type == Read || c.type == Write) && f.size() >= kReadCommandLength)
    {
        c.count = f[8];
        c.index = f[9];
    }
    else if (c.type == Firmware && c.kind == FirmwareKind::ProgramRow && f.size() > kShortCommandLength)
    {
        c.count = f[8];
    }
    c.frame = f;
    // At the cap the oldest half is removed in one erase, e.g. 20000 entries drop to 10000, so
    // erasing happens rarely.
    if (commands.size() >= kMaxLoggedCommands)
        commands.erase(commands.begin(), commands.begin() + (long)(kMaxLoggedCommands / 2));
    commands.push_back(std::move(c));
    const size_t logIndex = commands.size() - 1;

    // A frame with a bad checksum stays in the log, marked unanswered, and gets no answer.
    if (!SimFrames::hasValidChecksum(f))
        return;

    // A fault placed further on lets this command pass; it counts once it has been handled.
    const bool passesFault = fault != SimFault::None && faultSkip > 0;
    // The disappearance uses up the fault, remembers the mode so it can be restored later, and
    // takes the ports away without handling the command.
    if (fault == SimFault::DisappearMidExchange && !passesFault)
    {
        fault = SimFault::None;
        modeBeforeUnplug = mode;
        showPorts(SimMode::Unplugged);
        return;
    }

    const uint8_t productByte = f[5];
    bool answered = false;
    // In Normal mode, frames for any other product byte go unanswered; in Unplugged mode every
    // frame does.
    switch (mode)
    {
    case SimMode::Normal:
        if (productByte == model->mainByte)
            answered = handleMainController(f);
        else if (productByte == model->deviceSideByte)
            answered = handleDeviceController(f);
        break;
    case SimMode::MainBootloader:
    case SimMode::DeviceBootloader:
        answered = handleBootloader(f);
        break;
    case SimMode::Unplugged:
        break;
    }
    if (logIndex < commands.size())
        commands[logIndex].answered = answered;
    // The skip count drops only after the command is handled, so the fault stays armed for a later
    // one.
    if (passesFault)
        --faultSkip;
}

bool SimulatedProduct::State::handleMainController(const SimFrames::Frame& f)
{
    const uint8_t pb = model->mainByte;
    const uint8_t type = f[6] & 0x0F;
    const uint8_t kind = f[7];

    switch (type)
    {
    case System:
        return f.size() == kShortCommandLength && handleSystem(pb, kind, false);

    case Query:
        if (f.size() != kShortCommandLength)
            return false;
        if (kind == QueryKind::Identify)
        {
            answer(SimFrames::identification(pb, config.mainFirmware, pb, config.serial));
            return true;
        }
        // The LumaCore query is answered only on models with the slot; elsewhere it gets no
        // answer.
        if (kind == QueryKind::LumaCore && model->lumaCoreSlot)
        {
            answer(SimFrames::lumaCoreAnswer(pb, config.lumaCoreFitted ? 1 : 0));
            return true;
        }
        return false;

    case Read:
    case Write:
    {
        // The USB product name belongs to the device-side controller; Lfo has no wire format, so
        // the product stays silent and the tool's time-out applies.
        if (kind == UsbProductName || kind == Lfo || kind > UsbProductName)
            return false;
        // A Write adds the category's encoded block, whose length depends on longReservationForm
        // (firmware above 3.35).
        const size_t expected =
            kReadCommandLength +
            (type == Write ? (size_t)SimBlocks::encodedLength(kind, longReservationForm()) : 0);
        // The count byte must match the category and the index must be below its limit; a limit of
        // 0 for unserved categories rejects every index.
        if (f.size() != expected || f[8] != SimBlocks::countByte(kind) || f[9] >= indexLimit(kind))
            return false;
        const uint8_t count = f[8];
        const uint8_t index = f[9];
        if (type == Read)
        {
            answer(SimFrames::readAnswer(pb, kind, count, index, encodeBlock(kind, index)));
        }
        else
        {
            // The payload starts at 10; when storing affects USB enumeration, re-enumeration is
            // scheduled before the ack is sent.
            if (storeBlock(kind, index, f.data() + 10))
                scheduleReenumeration();
            answer(SimFrames::writeAck(pb, kind, count, index));
        }
        return true;
    }

    default:
        return false;
    }
}

bool SimulatedProduct::State::handleDeviceController(const SimFrames::Frame& f)
{
    const uint8_t pb = model->deviceSideByte;
    const uint8_t type = f[6] & 0x0F;
    const uint8_t kind = f[7];

    switch (type)
    {
    case System:
        return f.size() == kShortCommandLength && handleSystem(pb, kind, true);

    case Query:
        if (f.size() != kShortCommandLength || kind != QueryKind::Identify)
            return false;
        answer(SimFrames::identification(pb, config.deviceFirmware, pb, config.serial));
        return true;

    case Read:
    case Write:
    {
        // This controller serves only UsbProductName; storing it never schedules re-enumeration.
        if (kind != UsbProductName)
            return false;
        const size_t expected =
            kReadCommandLength +
            (type == Write ? (size_t)SimBlocks::encodedLength(kind, longReservationForm()) : 0);
        if (f.size() != expected || f[8] != SimBlocks::countByte(kind) || f[9] >= indexLimit(kind))
            return false;
        if (type == Read)
        {
            answer(SimFrames::readAnswer(pb, kind, f[8], f[9], encodeBlock(kind, f[9])));
        }
        else
        {
            storeBlock(kind, f[9], f.data() + 10);
            answer(SimFrames::writeAck(pb, kind, f[8], f[9]));
        }
        return true;
    }

    default:
        return false;
    }
}

bool SimulatedProduct::State::handleSystem(uint8_t productByte, uint8_t kind, bool deviceSide)
{
    // RestartBootloader is accepted by either controller; every other system kind is served by the
    // main controller only.
    if (kind == SystemKind::RestartBootloader)
    {
        // No answer: the tool sends this without waiting.
        switchMode(deviceSide ? SimMode::DeviceBootloader : SimMode::MainBootloader);
        // Returning false logs the command as unanswered even though the mode changed.
        return false;
    }
    if (deviceSide)
        return false;

    switch (kind)
    {
    case SystemKind::FactoryReset:
        // Defaults are applied and re-enumeration scheduled before the ack is queued.
        applyFactoryDefaults();
        scheduleReenumeration();
        answer(SimFrames::systemAnswer(productByte, kind, 0));
        return true;
    case SystemKind::StartReports:
        // The tool waits for this acknowledgement; the slot reports follow it.
        answer(SimFrames::systemAnswer(productByte, kind, 0));
        reporting = true;
        reportAllSlots();
        return true;
    case SystemKind::StopReports:
        // Stopping reports sends no answer.
        reporting = false;
        return false;
    case SystemKind::DescriptorDump:
        dumpArmed = true;
        answer(SimFrames::systemAnswer(productByte, kind, 0));
        return true;
    default:
        return false;
    }
}

void SimulatedProduct::State::answer(SimFrames::Frame frame)
{
    // The frame is taken by value because applyFault may rewrite it or veto sending it.
    if (applyFault(frame))
        send(frame);
}
