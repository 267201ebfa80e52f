#include "device/core/MidiController.h"
#include <algorithm>
#include <cstring>

void MidiController::portMessageReceived(const juce::String& inputIdentifier,
                                         const juce::MidiMessage& message)
{
    if (!message.isSysEx())
        return;
    const int dataSize = message.getSysExDataSize();
    if (dataSize < 1 || dataSize > kRxMaxSysexData)
        return;
    const uint8_t* data = message.getSysExData();

    // Header test before taking the lock: frame positions 1-4, 5 and 6 are data bytes 0-3, 4, 5.
    const auto* id = getManufacturerId();
    if (dataSize < 6 || data[0] != id[0] || data[1] != id[1] || data[2] != id[2] || data[3] != 0x0F)
        return;
    if (data[4] == 0xFF || (data[5] & kAnswerBit) == 0)
        return;

    int slot = -1;
    {
        const juce::ScopedLock sl(rxLock);
        if (acceptedInputIdentifier.isEmpty() || inputIdentifier != acceptedInputIdentifier)
            return;
        if (rxPending[rxWriteIndex])
        {
            // Every slot still waits for the message thread: never overwrite an unparsed frame.
            // Said once for each time the ring overflows, not for every frame lost meanwhile.
            droppedFrames.fetch_add(1);
            if (!overflowReported)
            {
                overflowReported = true;
                postMessageExternal(Status, "Receive buffer full: a message from the device was lost");
            }
            return;
        }
        slot = rxWriteIndex;
        rxBuffers[slot][0] = 0xF0;
        std::memcpy(rxBuffers[slot] + 1, data, (size_t)dataSize);
        rxBuffers[slot][dataSize + 1] = 0xF7;
        rxLengths[slot] = dataSize + 2;
        rxPending[slot] = true;
        rxWriteIndex = (rxWriteIndex + 1) % kRxSlots;
    }
    postMessageExternal(SysexReceived, juce::String(slot));
}

std::vector<uint8_t> MidiController::getRxSlot(int slotIndex) const
{
    if (slotIndex < 0 || slotIndex >= kRxSlots)
        return {};
    const juce::ScopedLock sl(rxLock);
    return std::vector<uint8_t>(rxBuffers[slotIndex], rxBuffers[slotIndex] + rxLengths[slotIndex]);
}

int MidiController::slotLength(int slotIndex) const
{
    return rxLengths[slotIndex];
}

void MidiController::handleIncomingMidiMessageCallBack(int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= kRxSlots)
        return;

    bool headerOk = false;
    {
        const juce::ScopedLock sl(rxLock);
        headerOk = rxPending[slotIndex] && checkIfOrvSysex(rxBuffers[slotIndex], rxLengths[slotIndex]) >= 0 &&
                   rxBuffers[slotIndex][5] != 0xFF;
    }
    if (!headerOk)
    {
        const juce::ScopedLock sl(rxLock);
        rxPending[slotIndex] = false;
        return;
    }

    // Only the answer to the command in flight disarms its time-out: a report the product sends
    // on its own in the meantime must not hide a lost answer. It is disarmed before parsing,
    // because parsing may already send the next command (the next firmware step, the full read
    // after identification) and arm the time-out for that one.
    const bool inFlight = answersCommandInFlight(slotIndex);
    if (inFlight)
        cancelSysexExchange();

    // The answer to a Read or Write names its entry: one that names another entry is not the
    // answer awaited, and its block must not land in that other entry.
    uint8_t t = 0xFF, k = 0xFF;
    const int r = inFlight && answersAnotherEntry(slotIndex) ? (int)Result::CountIndexOrGate
                                                             : parseOrvSysex(t, k, slotIndex);
    const uint8_t answerType = (uint8_t)(rxBuffers[slotIndex][6] & 0x0F);
    const uint8_t answerKind = rxBuffers[slotIndex][7];
    {
        const juce::ScopedLock sl(rxLock);
        rxPending[slotIndex] = false;
        if (std::none_of(std::begin(rxPending), std::end(rxPending), [](bool p) { return p; }))
            overflowReported = false;
    }

    if (r != Result::Ok && r != Result::NothingToSend)
    {
        if (inFlight || isUpgrading())
        {
            failExchange(r);
        }
        else if (mainComponent != nullptr)
        {
            // A frame the product sent on its own was refused: shown, while the exchange in
            // flight, if any, keeps its time-out and its queues.
            mainComponent->frameRefused(answerType, answerKind, r);
        }
        return;
    }

    if (r == Result::NothingToSend)
        return;
    if (t != 0xFF && k != 0xFF && prepareMidiSysexWithCommandId(t, k) == Result::Ok)
        sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
}

bool MidiController::answersAnotherEntry(int slotIndex) const
{
    const int type = rxBuffers[slotIndex][6] & 0x0F;
    return (type == Read || type == Write) && lastCommandIndex >= 0 && rxLengths[slotIndex] > 10 &&
           rxBuffers[slotIndex][9] != lastCommandIndex;
}

bool MidiController::answersCommandInFlight(int slotIndex) const
{
    if (waitingAnswer != 1)
        return false;
    const int type = rxBuffers[slotIndex][6] & 0x0F;
    const int kind = rxBuffers[slotIndex][7];
    if (type == Firmware && lastCommandType == Firmware)
        return true; // the bootloader may answer any step with its failure kind
    return type == lastCommandType && kind == lastCommandKind;
}

uint32_t MidiController::getWordFromRxBufferNibbles(int position, uint8_t& checksum, int slotIndex) const
{
    const uint8_t* b = rxBuffers[slotIndex] + position;
    for (int i = 0; i < 5; ++i)
        checksum = (uint8_t)((checksum + b[i]) & 0x7F);
    return (uint32_t)(b[0] & 0x0F) | ((uint32_t)(b[1] & 0x7F) << 4) | ((uint32_t)(b[2] & 0x7F) << 11) |
           ((uint32_t)(b[3] & 0x7F) << 18) | ((uint32_t)(b[4] & 0x7F) << 25);
}

uint16_t MidiController::getInt16FromRxBufferNibbles(int position, uint8_t& checksum, int slotIndex) const
{
    const uint8_t* b = rxBuffers[slotIndex] + position;
    for (int i = 0; i < 3; ++i)
        checksum = (uint8_t)((checksum + b[i]) & 0x7F);
    return (uint16_t)((b[0] & 0x03) | ((b[1] & 0x7F) << 2) | ((b[2] & 0x7F) << 9));
}

uint8_t MidiController::getByteFromRxBufferNibbles(int position, uint8_t& checksum, int slotIndex) const
{
    const uint8_t* b = rxBuffers[slotIndex] + position;
    checksum = (uint8_t)((checksum + b[0] + b[1]) & 0x7F);
    return (uint8_t)((b[0] & 0x0F) | ((b[1] & 0x0F) << 4));
}

// 0 when the frame ends exactly at f7Position with a correct checksum just before it.
int MidiController::validateFrameEnd(int slotIndex, int f7Position) const
{
    const int len = rxLengths[slotIndex];
    if (f7Position < 8 || len != f7Position + 1 || rxBuffers[slotIndex][f7Position] != 0xF7)
        return Result::Length;
    unsigned sum = 0;
    for (int i = 6; i < f7Position - 1; ++i)
        sum += rxBuffers[slotIndex][i];
    if ((sum & 0x7F) != rxBuffers[slotIndex][f7Position - 1])
        return Result::Checksum;
    return Result::Ok;
}
