/*
 * Applies the one armed fault to the next outgoing answer and then disarms it, so each fault
 * affects a single answer. While faultSkip is positive, answers pass untouched and the fault stays
 * armed.
 */
#include "sim/SimProductState.h"

bool SimulatedProduct::State::applyFault(SimFrames::Frame& f)
{
    if (faultSkip > 0)
        return true;
    const SimFault current = fault;
    const int value = faultValue;
    fault = SimFault::None;
    faultValue = -1;

    // Every answer has at least header, kind, checksum and F7.
    if (f.size() < 10)
        return current != SimFault::DropAnswer;
    const size_t checksumPos = f.size() - 2;
    switch (current)
    {
    case SimFault::None:
    case SimFault::DisappearMidExchange: // applied when the command arrives
        return true;
    case SimFault::DropAnswer:
        return false;
    case SimFault::CorruptChecksum:
        // Off by one within seven bits; e.g. 0x7F becomes 0.
        f[checksumPos] = (uint8_t)((f[checksumPos] + 1) & 0x7F);
        return true;
    case SimFault::ShortenAnswer:
        // Removes the last byte before the checksum, then refreshes the checksum so only the
        // length is wrong.
        if (checksumPos > 8)
            f.erase(f.begin() + (long)checksumPos - 1);
        SimFrames::refreshChecksum(f);
        return true;
    case SimFault::LengthenAnswer:
        f.insert(f.begin() + (long)checksumPos, (uint8_t)0);
        SimFrames::refreshChecksum(f);
        return true;
    case SimFault::WrongCount:
        if (checksumPos > 8)
            f[8] = (uint8_t)((value >= 0 ? value : f[8] + 1) & 0x7F);
        SimFrames::refreshChecksum(f);
        return true;
    case SimFault::WrongIndex:
        if (checksumPos > 9)
            f[9] = (uint8_t)((value >= 0 ? value : 0x7F) & 0x7F);
        SimFrames::refreshChecksum(f);
        return true;
    }
    return true;
}
