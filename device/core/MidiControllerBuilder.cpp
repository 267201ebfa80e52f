/*
 * Builds outgoing command frames and recognises answer frames. A frame is F0, three manufacturer
 * bytes, 0x0F and a product byte, then the type at byte 6, the kind at byte 7, a payload, a
 * checksum and F7. prepareMidiSysexWithCommandId checks the kind against the type and fills the
 * payload. For Read and Write it takes the entry from the category's queue. It stores the result
 * in outgoingMessage together with the built type, kind and entry, and sendCommand pairs that
 * build with a send and an answer time-out.
 */
#include "device/core/MidiController.h"
#include "device/protocol/SysexEncoding.h"

using namespace ProductCatalogue;
using namespace SettingCategory;

// Writes only bytes 1 to 5; the caller sets byte 0 and everything from byte 6 on.
void MidiController::assignOrvSysexHeader(uint8_t* buffer) const
{
    const auto* id = getManufacturerId();
    buffer[1] = id[0];
    buffer[2] = id[1];
    buffer[3] = id[2];
    buffer[4] = 0x0F;
    buffer[5] = (uint8_t)getProductIdForSelectedProduct();
}

int MidiController::checkIfOrvSysex(const uint8_t* buffer, int size) const
{
    const auto* id = getManufacturerId();
    // Yields the product byte of a frame that carries this header and has the answer bit in its
    // type byte. It gives -1 for anything shorter than 8 bytes, for a foreign header, or for a
    // command rather than an answer.
    if (buffer == nullptr || size < 8)
        return -1;
    if (buffer[0] != 0xF0 || buffer[1] != id[0] || buffer[2] != id[1] || buffer[3] != id[2] ||
        buffer[4] != 0x0F)
        return -1;
    if ((buffer[6] & kAnswerBit) == 0)
        return -1;
    return buffer[5];
}

// Largest valid entry index + 1 of a settings category for the selected product and firmware;
// 0 when the category cannot be transferred at all.
int MidiController::maxIndexForCategory(uint8_t category) const
{
    const auto* row = SettingCategories::find(category);
    return row != nullptr ? row->indexLimit(getLinkContext()) : 0;
}

int MidiController::prepareMidiSysexWithCommandId(uint8_t type, uint8_t kind, const uint32_t* words,
                                                  uint8_t n)
{
    using namespace SysexEncoding;
    // Sized for the 8 header bytes, the count byte, 64 five-byte words of a ProgramRow and the
    // trailer, with spare room.
    uint8_t buf[16 + 5 * 64 + 16] = {};
    buf[0] = 0xF0;
    assignOrvSysexHeader(buf);
    buf[6] = type & 0x0F;
    buf[7] = kind;
    int pos = 8;
    int entry = -1;

    switch (type)
    {
    case System:
        if (kind != SystemKind::RestartBootloader && kind != SystemKind::FactoryReset &&
            kind != SystemKind::StartReports && kind != SystemKind::StopReports &&
            kind != SystemKind::DescriptorDump)
            return Result::NoSuchCommand;
        break;
    case Query:
        if (kind != QueryKind::Identify && kind != QueryKind::LumaCore)
            return Result::NoSuchCommand;
        break;
    case Firmware:
        switch (kind)
        {
        case FirmwareKind::Start:
        case FirmwareKind::Finish:
        case FirmwareKind::Failure:
            break;
        case FirmwareKind::Erase:
            // Erase moves fwAddress back to the start of the application window, where the rows
            // programmed afterwards begin.
            fwAddress = fwAppStart;
            break;
        case FirmwareKind::SetAddress:
            if (words == nullptr)
                return Result::BuildFailure;
            assignWordToBufferNibbles(buf + pos, words[0]);
            pos += 5;
            break;
        case FirmwareKind::ProgramRow:
            // n is capped at 64 so the words fit the buffer. n of 0 sends a row with a count byte
            // of 0 and needs no words.
            if (n > 64 || (n > 0 && words == nullptr))
                return Result::BuildFailure;
            buf[pos++] = n;
            for (int i = 0; i < n; ++i, pos += 5)
                assignWordToBufferNibbles(buf + pos, words[i]);
            break;
        default:
            return Result::NoSuchCommand;
        }
        break;
    case Read:
    case Write:
    {
        const auto* row = SettingCategories::find(kind);
        if (row == nullptr)
            return Result::NoSuchCommand;
        const auto context = getLinkContext();

        int index = 0;
        // Categories not fed from the queue always transfer entry 0.
        if (row->fromQueue)
        {
            // Firmware gates come first.
            if (!row->gate(context) || isUpgrading() || connected == 0)
                return Result::NothingToSend;

            // Entries that the selected product cannot hold are dropped rather than sent.
            const int limit = row->indexLimit(context);
            index = -1;
            // Scans the row in order, and the first entry below the limit wins. Entries at or
            // above the limit are erased so they are never tried again. For example, with a limit
            // of 4 and a row of 6, 2, the 6 is cleared and entry 2 goes out.
            for (int i = 0; i < kQueueRowSize && index < 0; ++i)
            {
                const uint8_t entry = settingQueues[kind][i];
                if (entry == kQueueEmpty)
                    continue;
                if (entry < limit)
                    index = entry;
                else
                    settingQueues[kind][i] = kQueueEmpty;
            }
            if (index < 0)
                return Result::NothingToSend;
        }

        // Device-side categories put a different product byte at byte 5.
        if (row->deviceSide)
            buf[5] = (uint8_t)getWyMcuSysexHeaderByte5FromQzSysexHeaderByte5();
        // Both Read and Write carry the word count and the entry index; only a Write appends the
        // encoded block after them.
        buf[pos++] = row->wordCount;
        buf[pos++] = (uint8_t)index;
        entry = index;
        if (type == Write)
        {
            row->encode(snvSettings, getCurrentPreset(), index, firmwareVersion, buf + pos);
            pos += row->blockLength(firmwareVersion);
        }
        // The host hears of the exchange at build time, before the frame is sent.
        if (mainComponent != nullptr)
            mainComponent->exchangeStarted(type, kind, (uint8_t)index);
        break;
    }
    default:
        return Result::NoSuchCommand;
    }

    // The checksum covers the bytes from the type byte at 6 up to its own place, just before F7.
    buf[pos] = SysexEncoding::checksum(buf, 6, pos);
    ++pos;
    buf[pos++] = 0xF7;

    // createSysExMessage adds F0 and F7 itself, so the data starts at buf+1 and is pos - 2 long. A
    // bare System command, for example, ends with pos at 10 and gives 8 data bytes.
    const int expectedDataLength = pos - 2;
    auto message = juce::MidiMessage::createSysExMessage(buf + 1, expectedDataLength);
    if (!message.isSysEx() || message.getSysExDataSize() != expectedDataLength)
        return Result::BuildFailure;
    // Only a successful build replaces outgoingMessage and the built fields; a failed one leaves
    // the previous frame in place.
    outgoingMessage = message;
    builtType = type;
    builtKind = kind;
    builtIndex = entry;
    return Result::Ok;
}

int MidiController::sendCommand(uint8_t type, uint8_t kind, float timeoutSeconds)
{
    // No words are passed, so a SetAddress sent this way fails with BuildFailure. A negative
    // time-out means defaultTimeoutSeconds.
    const int result = prepareMidiSysexWithCommandId(type, kind);
    if (result == Result::Ok)
        sendMidiDataWithTimeOutAsync(timeoutSeconds < 0.0f ? defaultTimeoutSeconds : timeoutSeconds);
    return result;
}

void MidiController::getConnectedDeviceTypeAndSerial()
{
    postMessageExternal(Status, "USB Midi device found, reading information...");
    sendCommand(Query, QueryKind::Identify);
}

void MidiController::resetAllToFactoryDefaults()
{
    sendCommand(System, SystemKind::FactoryReset);
}
