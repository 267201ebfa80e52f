/*
 * Converts the packed option words the Settings sub-pages edit to and from the values of their
 * controls. Each decoder reads a field through the masks and shifts of the header, and each
 * encoder clears only the fields it rebuilds, so bits owned by other pages pass through unchanged.
 * Two parallel tables give the auto power-down delays in minutes and as labels. The preset-change
 * status list is matched on the high nibble of a MIDI status.
 */
#include "options/core/DeviceOptionWords.h"

namespace DeviceOptionWords
{
using namespace PresetSettingBits;

// Minutes of each power-down delay, indexed like autoPowerDownMinStrArray; entry 0 (zero minutes)
// is the "Disable" item.
const std::array<int, kPowerDownDelays> autoPowerDownMinArray = {0, 15, 30, 60, 90, 120, 180};
const std::array<const char*, kPowerDownDelays> autoPowerDownMinStrArray = {"Disable", "15m", "30m", "1h",
                                                                            "1h30m",   "2h",  "3h"};

const char* presetChangeStatusName(int listIndex)
{
    static const char* const names[] = {"Note On", "Note Off", "Ctrl Change", "Prog Change"};
    // An index outside the four-entry list gives "" instead of reading past names.
    return (listIndex >= 0 && listIndex < (int)kPresetChangeStatuses.size()) ? names[listIndex] : "";
}

int presetChangeStatusIndex(int status)
{
    // Only the high nibble is compared, so 0x93 finds 0x90 at index 0; a status such as 0xA0 gives
    // -1.
    for (size_t i = 0; i < kPresetChangeStatuses.size(); ++i)
        if (kPresetChangeStatuses[i] == (status & 0xF0))
            return (int)i;
    return -1;
}

const char* getValueTextFromStatus(int status)
{
    // Matches the whole value, so a status that carries a channel in its low nibble, such as 0x91,
    // falls to "Value".
    switch (status)
    {
    case 0x80:
    case 0x90:
        return "Note number";
    case 0xA0:
        return "Key AT value";
    case 0xB0:
        return "Ctrl number";
    case 0xC0:
        return "Prog number";
    case 0xD0:
        return "Chann AT value";
    case 0xE0:
        return "Pitch bend MSB";
    default:
        return "Value";
    }
}

namespace
{
int presetsOrSixteen(int nbPresets)
{
    // Zero, negative or above-16 counts all count as 16.
    return (nbPresets > 0 && nbPresets <= 16) ? nbPresets : 16;
}
} // namespace

int presetBaseValueCount(int nbPresets)
{
    // With 4 presets the bases run from 0 to 124, so 125 items; with none, 113.
    return 129 - presetsOrSixteen(nbPresets);
}

juce::String presetBaseValueText(int base, int nbPresets)
{
    // Base 10 with 4 presets gives "10 to 13".
    return juce::String(base) + " to " + juce::String(base + presetsOrSixteen(nbPresets) - 1);
}

PresetChange decodePresetChange(uint32_t word)
{
    PresetChange c;
    c.enabled = (word & kChangeEnabled) != 0;
    // The 4-bit field is shifted back into a high nibble before the lookup: field 0xB gives 0xB0,
    // index 2.
    c.statusIndex = presetChangeStatusIndex((int)((word & kStatusMask) >> kStatusShift) << 4);
    c.baseValue = (int)((word & kBaseValueMask) >> kBaseValueShift);
    c.anyChannel = (word & kAnyChannel) != 0;
    c.channel = (int)((word & kChannelMask) >> kChannelShift);
    c.forward = (word & kForward) != 0;
    return c;
}

uint32_t encodePresetChange(uint32_t word, bool enabled, int statusIndex, int baseValueItem, int channelItem,
                            bool forward)
{
    // Clears the enable, status, forward and base fields; the channel and "any" bits are cleared
    // only below, when an explicit channel is chosen.
    word &= ~(kChangeEnabled | kStatusMask | kForward | kBaseValueMask);
    if (enabled)
        word |= kChangeEnabled;
    if (statusIndex >= 0 && statusIndex < (int)kPresetChangeStatuses.size())
        word |= (uint32_t)(kPresetChangeStatuses[(size_t)statusIndex] >> 4) << kStatusShift;
    // The base is masked to 8 bits: item 300 stores 44. A negative item leaves the field 0.
    if (baseValueItem >= 0)
        word |= ((uint32_t)baseValueItem << kBaseValueShift) & kBaseValueMask;
    // An item outside 0-16 leaves both the channel and the "any" bit as they were.
    if (channelItem == kAnyChannelItem)
        word |= kAnyChannel;
    else if (channelItem >= 0 && channelItem < 16)
        word = (word & ~(kAnyChannel | kChannelMask)) | ((uint32_t)channelItem << kChannelShift);
    if (forward)
        word |= kForward;
    return word;
}

bool isButtonPanic(uint32_t word)
{
    return (word & kButtonPanic) != 0;
}

uint32_t withButtonPanic(uint32_t word, bool panic)
{
    return panic ? (word | kButtonPanic) : (word & ~kButtonPanic);
}

namespace
{
bool hasTrsBit(int port)
{
    // Only ports 0-15 have a bit, which keeps the shift below 32.
    return port >= 0 && port < 16;
}
} // namespace

bool isTrsTypeA(uint32_t word, int port)
{
    // Port 3 reads bit 19.
    return !hasTrsBit(port) || (word & (1u << (16 + port))) != 0;
}

uint32_t withTrsType(uint32_t word, int port, bool typeA)
{
    if (!hasTrsBit(port))
        return word;
    const uint32_t bit = 1u << (16 + port);
    return typeA ? (word | bit) : (word & ~bit);
}

int sync24Input(uint32_t word)
{
    return (int)(word & kSync24InputMask);
}

bool isSync24Enabled(uint32_t word)
{
    return (word & kSync24Enabled) != 0;
}

uint32_t withSync24(uint32_t word, int input, bool enabled)
{
    // The input must fit the 6-bit field, 0-63.
    if (input < 0 || input > (int)kSync24InputMask)
        return word;
    // Clearing both fields first means a false enabled also turns the bit off.
    word = (word & ~(kSync24InputMask | kSync24Enabled)) | (uint32_t)input;
    return enabled ? (word | kSync24Enabled) : word;
}

bool isPowerDownWake(uint32_t word)
{
    return (word & kPowerDownWake) != 0;
}

int powerDownDelayIndex(uint32_t word)
{
    // The field holds up to 255 minutes; 90 minutes finds index 4.
    const int minutes = (int)((word & kPowerDownMinutesMask) >> kPowerDownMinutesShift);
    for (int i = 0; i < kPowerDownDelays; ++i)
        if (autoPowerDownMinArray[(size_t)i] == minutes)
            return i;
    // Minutes not in the table, such as 45, read as "Disable".
    return 0;
}

uint32_t encodePowerDown(bool wake, int delayIndex)
{
    // The word is built from zero, so every bit outside bits 1-9 is 0; index 0 or one out of range
    // stores zero minutes.
    uint32_t word = wake ? kPowerDownWake : 0u;
    if (delayIndex > 0 && delayIndex < kPowerDownDelays)
        word |= (uint32_t)autoPowerDownMinArray[(size_t)delayIndex] << kPowerDownMinutesShift;
    return word;
}
} // namespace DeviceOptionWords
