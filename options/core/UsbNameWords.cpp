/*
 * Checks a USB product name against the length and ASCII rules and converts it to and from the
 * packed word array, first character in each word's top byte. It also maps a main product's
 * display name to its device-side name.
 */
#include "options/core/UsbNameWords.h"

#include "device/protocol/ProductCatalogue.h"
#include "options/core/PresetNameRules.h"

namespace UsbNameWords
{
NameCheck checkIfUsbNameIsValid(const juce::String& name)
{
    if (name.isEmpty())
        return {};
    if (name.length() > kMaxChars)
        return {false, kTooLongMessage};
    if (!PresetNameRules::isAsciiString(name))
        return {false, kNotAsciiMessage};
    return {true, {}};
}

void pack(const juce::String& name, Words& words)
{
    // Zeroing every word first leaves every byte past the text at 0, which is where unpack stops.
    for (auto& w : words)
        w = 0u;
    const int n = juce::jmin(name.length(), kMaxChars);
    // Character k goes into word k/4, in byte 3 - k%4 counted from the bottom: "AB" gives word 0 =
    // 0x41420000.
    for (int k = 0; k < n; ++k)
        words[k / 4] |= ((uint32_t)name[k] & 0xFFu) << (8 * (3 - k % 4));
}

juce::String unpack(const Words& words)
{
    juce::String name;
    for (int k = 0; k < kMaxChars; ++k)
    {
        const auto c = (juce::juce_wchar)((words[k / 4] >> (8 * (3 - k % 4))) & 0xFFu);
        if (c == 0)
            break;
        name += juce::String::charToString(c);
    }
    return name;
}

juce::String defaultNameForDeviceName(const juce::String& deviceName)
{
    // Ids with no catalogue entry are skipped, and the first entry whose display name matches
    // wins.
    for (int id = 1; id <= ProductCatalogue::kMaxMainProduct; ++id)
        if (const auto* info = ProductCatalogue::mainProduct(id);
            info != nullptr && deviceName == info->displayName)
            return info->deviceSideName;
    return {};
}
} // namespace UsbNameWords
