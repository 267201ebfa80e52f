/*
 * Tests the preset-name rules: the verdict and message that checkIfPresetNameIsValid gives, how
 * textAfterTyping trims text typed into the name editor, and how names are packed into and read
 * back from the words of each preset slot in SnvSettings. Reads go through
 * getPresetNameStrFromSnvSetting, which returns empty text below a firmware gate and for
 * out-of-range slots. Writes go through storePresetName, which reports whether any stored word
 * changed. The storage tests start from the product 6 factory image built by
 * FactoryDefaults::applyAll.
 */
#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"
#include "options/core/PresetNameRules.h"

using namespace PresetNameRules;

namespace
{
// Firmware 4.0 is above the name gate tested below, where 2.7 reads nothing and 2.8 reads names,
// so reads at this version see the stored names.
const FirmwareVersion kFw40 = FirmwareVersion::fromReported(4.0f);

// Builds the juce string from UTF-8 bytes, so a multi-byte sequence in the literal becomes one
// character rather than several.
juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}
} // namespace

TEST(PresetNameRules, VerdictAndMessage)
{
    // Each row holds a name, the expected verdict and the exact message, where an empty message
    // means the check stays silent. Together the rows show that 16 characters fit and 17 do not,
    // that the length message wins over the character message, and that space and 0x7F pass while
    // tab and the listed punctuation fail.
    const struct
    {
        juce::String name;
        bool valid;
        const char* message;
    } cases[] = {
        {"", false, ""}, // empty: refused without a message
        {"Preset 1", true, ""},
        {"sixteen chars ok", true, ""},
        {"seventeen chars x", false, kTooLongMessage},
        {utf8("seventeen chars \xc3\xa9"), false, kTooLongMessage}, // length is checked first
        {utf8("Pr\xc3\xa9set"), false, kNotAsciiMessage},
        {"a*b", false, kNotAsciiMessage},
        {"a+b", false, kNotAsciiMessage},
        {"a/b", false, kNotAsciiMessage},
        {"a:b", false, kNotAsciiMessage},
        {"a\\b", false, kNotAsciiMessage},
        {"tab\there", false, kNotAsciiMessage},
        {" ", true, ""},
        {juce::String::charToString(0x7F), true, ""},
        {"Live Set-2 (v.1)", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto check = checkIfPresetNameIsValid(c.name);
        EXPECT_EQ(check.valid, c.valid);
        EXPECT_EQ(check.message, juce::String(c.message));
    }
    // isAsciiString accepts empty text and rejects 0x80, the first code point above seven bits.
    EXPECT_TRUE(isAsciiString(""));
    EXPECT_FALSE(isAsciiString(juce::String::charToString(0x80)));
}

TEST(PresetNameRules, TypingDropsTheOffendingCharacterOnce)
{
    // Keys typed one after the other into the name editor, and the messages the bar would show.
    const struct
    {
        const char* keys;
        const char* text;
        juce::StringArray messages;
    } cases[] = {
        {"a/b", "ab", {kNotAsciiMessage}},
        {"0123456789abcdefg", "0123456789abcdef", {kTooLongMessage}},
        {"x y\x7F", "x y\x7F", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        juce::String text;
        juce::StringArray messages;
        // Adds one key at a time, keeps any message the grown text draws, then lets
        // textAfterTyping decide what stays, as the editor does. For "a/b", "a/" draws the
        // not-ASCII message and is cut back to "a", and 'b' then gives "ab" with that one message.
        for (const char* key = c.keys; *key != 0; ++key)
        {
            // The uint8_t cast stops a byte above 0x7F from being sign-extended into a negative
            // code point.
            text += juce::String::charToString((juce::juce_wchar)(uint8_t)*key);
            if (const auto check = checkIfPresetNameIsValid(text); check.message.isNotEmpty())
                messages.add(check.message);
            text = textAfterTyping(text);
        }
        EXPECT_EQ(text, juce::String(c.text));
        EXPECT_EQ(messages, c.messages);
    }
    // Pasted text loses one character only; emptied text stays empty.
    EXPECT_EQ(textAfterTyping("a/b/"), "a/b");
    EXPECT_EQ(textAfterTyping(""), "");
}

TEST(PresetNameRules, DefaultNamesOfProductSix)
{
    SnvSettings s;
    FactoryDefaults::applyAll(s, 6, kFw40);
    for (int slot = 0; slot < 12; ++slot)
    {
        EXPECT_EQ(getPresetNameStrFromSnvSetting(s, slot, kFw40), defaultPresetName(slot));
        // Characters are packed four per word with the first in the top byte, so 'P' sits in bits
        // 24 to 31 of word 0.
        EXPECT_EQ(s.presetNames[slot][0] >> 24, (uint32_t)'P') << "first character in the top byte of word 0";
    }
    EXPECT_EQ(defaultPresetName(11), "Preset 12");
    for (int slot = 12; slot < SnvCapacity::kPresets; ++slot)
        EXPECT_EQ(getPresetNameStrFromSnvSetting(s, slot, kFw40), "")
            << "slots beyond the product's stay empty";

    // "Preset 10": the tenth character, the digit 0, is the first of word 2.
    const uint32_t tenth[4] = {0x50726573, 0x65742031, 0x30000000, 0};
    // Checked word by word: the nine-character name uses three words, and the last stays zero.
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(s.presetNames[9][w], tenth[w]) << w;
}

TEST(PresetNameRules, NamesNeedTheFirmwareThatKeepsThem)
{
    SnvSettings s;
    FactoryDefaults::applyAll(s, 6, kFw40);
    // Slot 0 holds a name, yet firmware 2.7 reads it as empty while 2.8 returns it.
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, 0, FirmwareVersion::fromReported(2.7f)), "");
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, 0, FirmwareVersion::fromReported(2.8f)), "Preset 1");
    // Slot -1 and slot kPresets both fall outside the slots and read as empty.
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, -1, kFw40), "");
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, SnvCapacity::kPresets, kFw40), "");
}

TEST(PresetNameRules, StoringReportsWhetherTheWordsChanged)
{
    SnvSettings s;
    FactoryDefaults::applyAll(s, 6, kFw40);
    // Writing back the default name changes no word, so false comes back; a new name changes words
    // and gives true.
    EXPECT_FALSE(storePresetName(s, 2, "Preset 3"));
    EXPECT_TRUE(storePresetName(s, 2, "Live Set"));
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, 2, kFw40), "Live Set");
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, 1, kFw40), "Preset 2") << "other slots untouched";

    // Text beyond 16 characters is cut off, but the stored words still change.
    EXPECT_TRUE(storePresetName(s, 2, "0123456789abcdefXYZ"));
    EXPECT_EQ(getPresetNameStrFromSnvSetting(s, 2, kFw40), "0123456789abcdef") << "only 16 characters fit";
    // An empty name zeroes all four words of the slot.
    EXPECT_TRUE(storePresetName(s, 2, ""));
    for (const auto word : s.presetNames[2])
        EXPECT_EQ(word, 0u);
    EXPECT_FALSE(storePresetName(s, 16, "x"));

    // The words start non-zero so the test shows getSnvSettingPresetNameFromString clears them
    // before packing; "AB" fills only the top two bytes of word 0.
    uint32_t words[SnvCapacity::kPresetNameWords] = {1, 2, 3, 4};
    getSnvSettingPresetNameFromString("AB", words);
    EXPECT_EQ(words[0], 0x41420000u);
    EXPECT_EQ(words[1] | words[2] | words[3], 0u) << "the caller's words are cleared first";
}
