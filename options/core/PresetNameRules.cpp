/*
 * Checks preset names and converts them to and from the four name words of a slot in the image,
 * with FactoryDefaults doing the packing. The typing rule is built on the validity check.
 * Functions taking a slot refuse one outside the image instead of indexing it.
 */
#include "options/core/PresetNameRules.h"
#include "device/core/FactoryDefaults.h"

#include <algorithm>

namespace PresetNameRules
{
namespace
{
bool isReservedCharacter(juce::juce_wchar c)
{
    return c == '*' || c == '+' || c == '/' || c == ':' || c == '\\';
}

bool isSlot(int slot)
{
    return slot >= 0 && slot < SnvCapacity::kPresets;
}
} // namespace

bool isAsciiString(const juce::String& name)
{
    // More UTF-8 bytes than characters means some character needs several bytes, so it cannot be
    // ASCII; e.g. "é" is 2 bytes for 1 character.
    if ((int)name.getNumBytesAsUTF8() > name.length())
        return false;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Codes below 0x20 are control characters, and any code with bit 0x80 set lies outside
        // ASCII.
        if (c < 0x20 || (c & 0x80) != 0 || isReservedCharacter(c))
            return false;
    }
    return true;
}

NameCheck checkIfPresetNameIsValid(const juce::String& name)
{
    // An empty name is invalid but gets no message.
    if (name.isEmpty())
        return {};
    if (name.length() > kMaxChars)
        return {false, kTooLongMessage};
    if (!isAsciiString(name))
        return {false, kNotAsciiMessage};
    return {true, {}};
}

juce::String textAfterTyping(const juce::String& text)
{
    // Only one character is dropped, so text that is two characters too long stays invalid.
    if (text.isNotEmpty() && !checkIfPresetNameIsValid(text).valid)
        return text.dropLastCharacters(1);
    return text;
}

juce::String getPresetNameStrFromSnvSetting(const SnvSettings& s, int slot, FirmwareVersion firmware)
{
    if (!FirmwareGates::hasPresetNames(firmware) || !isSlot(slot))
        return {};
    return FactoryDefaults::unpackName(s.presetNames[slot], SnvCapacity::kPresetNameWords);
}

void getSnvSettingPresetNameFromString(const juce::String& name,
                                       uint32_t (&words)[SnvCapacity::kPresetNameWords])
{
    FactoryDefaults::packName(name, words, SnvCapacity::kPresetNameWords);
}

bool storePresetName(SnvSettings& s, int slot, const juce::String& name)
{
    if (!isSlot(slot))
        return false;
    uint32_t words[SnvCapacity::kPresetNameWords];
    getSnvSettingPresetNameFromString(name, words);
    // The comparison runs before the copy, so the result tells whether the image changed; the
    // words are copied either way.
    const bool changed = !std::equal(std::begin(words), std::end(words), std::begin(s.presetNames[slot]));
    std::copy(std::begin(words), std::end(words), std::begin(s.presetNames[slot]));
    return changed;
}

juce::String defaultPresetName(int slot)
{
    // Uses slot + 1, e.g. slot 0 gives "Preset 1".
    return "Preset " + juce::String(slot + 1);
}
} // namespace PresetNameRules
