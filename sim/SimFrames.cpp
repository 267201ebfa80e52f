/*
 * Builds the SysEx answer frames the simulated product sends and checks incoming command frames.
 * Each builder starts with begin(), which writes the eight-byte header with the answer bit set on
 * the type. It then appends payload either as single bytes masked to seven bits or through the
 * SysexEncoding helpers, and closes with finish(), which adds the checksum and F7. refreshChecksum
 * recomputes the checksum in place when a finished frame is altered later. hasOrvHeader and
 * hasValidChecksum read incoming commands by the same layout.
 */
#include "sim/SimFrames.h"

#include "BuildConfig.h"
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"

namespace SimFrames
{
namespace
{
constexpr uint8_t kManufacturerId[3] = {QZ_MANUFACTURER_ID_BYTES};
// F0, three id bytes, 0x0F, product byte, type and kind; a complete frame needs at least two more
// bytes, checksum and F7, so 10 in all.
constexpr size_t kHeaderLength = 8; // up to and including the kind byte
} // namespace

const uint8_t* manufacturerId()
{
    return kManufacturerId;
}

// The type keeps only its low nibble so it cannot disturb kAnswerBit, and the kind is masked to
// stay a seven-bit data byte.
Frame begin(uint8_t productByte, uint8_t type, uint8_t kind)
{
    return {0xF0,
            kManufacturerId[0],
            kManufacturerId[1],
            kManufacturerId[2],
            0x0F,
            productByte,
            (uint8_t)(kAnswerBit | (type & 0x0F)),
            (uint8_t)(kind & 0x7F)};
}

// A 32-bit word takes five frame bytes.
void appendWord(Frame& f, uint32_t value)
{
    uint8_t b[5];
    SysexEncoding::assignWordToBufferNibbles(b, value);
    f.insert(f.end(), b, b + 5);
}

// A 16-bit value takes three frame bytes.
void appendInt16(Frame& f, uint16_t value)
{
    uint8_t b[3];
    SysexEncoding::assignInt16ToBufferNibbles(b, value);
    f.insert(f.end(), b, b + 3);
}

// A byte takes two frame bytes, so values with the top bit set still fit in SysEx data.
void appendByteNibbles(Frame& f, uint8_t value)
{
    uint8_t b[2];
    SysexEncoding::assignByteToBufferNibbles(b, value);
    f.insert(f.end(), b, b + 2);
}

void finish(Frame& f)
{
    // The checksum covers position 6 through the last payload byte, so the constant header bytes
    // before the type do not affect it.
    f.push_back(SysexEncoding::checksum(f.data(), 6, (int)f.size()));
    f.push_back(0xF7);
}

void refreshChecksum(Frame& f)
{
    // Frames too short to hold a checksum slot are left untouched.
    if (f.size() < kHeaderLength + 2)
        return;
    // Same range as finish(): from position 6 up to, but not including, the checksum byte itself.
    f[f.size() - 2] = SysexEncoding::checksum(f.data(), 6, (int)f.size() - 2);
}

bool hasOrvHeader(const Frame& f)
{
    // Only the fixed bytes and the closing F7 are checked; the product byte, type and kind are
    // left to the callers.
    return f.size() >= kHeaderLength + 2 && f[0] == 0xF0 && f[1] == kManufacturerId[0] &&
           f[2] == kManufacturerId[1] && f[3] == kManufacturerId[2] && f[4] == 0x0F && f.back() == 0xF7;
}

bool hasValidChecksum(const Frame& f)
{
    // Frames under 10 bytes fail here as well, so callers need no separate length check before
    // indexing.
    return f.size() >= kHeaderLength + 2 &&
           f[f.size() - 2] == SysexEncoding::checksum(f.data(), 6, (int)f.size() - 2);
}

Frame systemAnswer(uint8_t productByte, uint8_t kind, uint8_t status)
{
    auto f = begin(productByte, System, kind);
    f.push_back(status & 0x7F);
    finish(f);
    return f;
}

// Layout: unused byte at 8, minor and major as single nibbles at 9 and 10, the reported product as
// two bytes, then three serial words of five bytes each, for 30 bytes in all.
Frame identification(uint8_t productByte, SimFirmwareVersion version, uint8_t reportedProduct,
                     const std::array<uint32_t, 3>& serial)
{
    auto f = begin(productByte, Query, QueryKind::Identify);
    f.push_back(0); // position 8 is not used
    f.push_back((uint8_t)(version.minor & 0x0F));
    f.push_back((uint8_t)(version.major & 0x0F));
    appendByteNibbles(f, reportedProduct);
    for (auto w : serial)
        appendWord(f, w);
    finish(f);
    return f;
}

Frame lumaCoreAnswer(uint8_t productByte, uint8_t present)
{
    auto f = begin(productByte, Query, QueryKind::LumaCore);
    f.push_back(0); // position 8 is not used
    appendByteNibbles(f, present);
    finish(f);
    return f;
}

// The block is already encoded and is copied unchanged between index and checksum.
Frame readAnswer(uint8_t productByte, uint8_t category, uint8_t count, uint8_t index, const Frame& block)
{
    auto f = begin(productByte, Read, category);
    f.push_back(count & 0x7F);
    f.push_back(index & 0x7F);
    f.insert(f.end(), block.begin(), block.end());
    finish(f);
    return f;
}

// Same layout as readAnswer without a block, so an ack is always 12 bytes.
Frame writeAck(uint8_t productByte, uint8_t category, uint8_t count, uint8_t index)
{
    auto f = begin(productByte, Write, category);
    f.push_back(count & 0x7F);
    f.push_back(index & 0x7F);
    finish(f);
    return f;
}

// devId is always sent; a slot with nothing on it ends right after it, giving 17 bytes.
Frame deviceReport(uint8_t productByte, uint8_t usbIdx, const SimHostSlot& r, float mainFirmwareVersion)
{
    auto f = begin(productByte, Query, QueryKind::UsbHostDeviceReport);
    f.push_back(0); // count byte, not used by this kind
    f.push_back(usbIdx & 0x7F);
    appendWord(f, (uint32_t)r.devId);
    if (!r.isConnected())
    {
        finish(f);
        return f;
    }
    const double fw = mainFirmwareVersion;
    appendByteNibbles(f, r.hubPort);
    appendByteNibbles(f, r.hubId);
    appendByteNibbles(f, r.hubNbPorts);
    auto name = [&f, &r]
    {
        // The name is cut or padded with zeros to exactly 16 bytes, each character kept to seven
        // bits.
        for (size_t i = 0; i < 16; ++i)
            f.push_back(i < r.name.size() ? (uint8_t)(r.name[i] & 0x7F) : (uint8_t)0);
    };
    // With +0.005 on versions, 3.1 (3.105) takes this older layout and 3.2 takes the newer one.
    // The older layout sends the counts as single nibbles, out before in, has no similar-device
    // index, and includes vidPid only from 2.9 on.
    if (fw < 3.15)
    {
        f.push_back(r.cnOutUsed & 0x0F);
        f.push_back(r.cnInUsed & 0x0F);
        f.push_back(r.cnOutReal & 0x0F);
        f.push_back(r.cnInReal & 0x0F);
        appendByteNibbles(f, r.cableIdx);
        appendByteNibbles(f, (uint8_t)r.epSizeIn);
        appendByteNibbles(f, (uint8_t)r.epSizeOut);
        name();
        if (fw >= 2.85)
            appendWord(f, r.vidPid);
    }
    else
    {
        // The newer layout sends the counts as full bytes, in before out, and always ends with
        // vidPid.
        appendByteNibbles(f, r.cnInUsed);
        appendByteNibbles(f, r.cnOutUsed);
        appendByteNibbles(f, r.cnInReal);
        appendByteNibbles(f, r.cnOutReal);
        f.push_back(r.cableIdx & 0x0F);
        f.push_back(r.similarDevIdx & 0x0F);
        appendByteNibbles(f, (uint8_t)r.epSizeIn);
        appendByteNibbles(f, (uint8_t)r.epSizeOut);
        name();
        appendWord(f, r.vidPid);
    }
    finish(f);
    return f;
}

Frame descriptorData(uint8_t productByte, uint8_t kind, const uint8_t* bytes, int length)
{
    auto f = begin(productByte, Query, kind);
    // Each source byte becomes two frame bytes, so the count byte is twice the length, e.g. 10
    // bytes gives 20.
    const int n = 2 * length;
    f.push_back((uint8_t)(n & 0x7F));
    f.push_back(0); // position 9 is not used
    for (int i = 0; i < length; ++i)
        appendByteNibbles(f, bytes[i]);
    finish(f);
    return f;
}

Frame settingsResetReport(uint8_t productByte)
{
    // A header-only frame of 10 bytes.
    auto f = begin(productByte, Query, QueryKind::SettingsReset);
    finish(f);
    return f;
}

Frame errorStatusReport(uint8_t productByte, uint8_t status)
{
    auto f = begin(productByte, Query, QueryKind::ErrorStatus);
    f.push_back(status & 0x7F);
    finish(f);
    return f;
}

Frame firmwareAnswer(uint8_t productByte, uint8_t kind, uint8_t status)
{
    auto f = begin(productByte, Firmware, kind);
    f.push_back(status & 0x7F);
    finish(f);
    return f;
}
} // namespace SimFrames
