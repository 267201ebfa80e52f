/*
 * Checks the bit-packing helpers that turn option values into device words and back. The
 * preset-change word uses enable bit 5, a status nibble at bits 6-9, the channel at bits 10-13,
 * any-channel bit 14, forward bit 15, a base value from bit 16 and panic bit 24. Other tests cover
 * the TRS, Sync24 and power-down words and the USB product name packed into six words. The
 * with-setters rewrite only their own bits, and the TRS and Sync24 setters leave the word
 * unchanged for a port or input they have no bit for.
 */
#include <gtest/gtest.h>

#include "options/core/DeviceOptionWords.h"
#include "options/core/UsbNameWords.h"

using namespace DeviceOptionWords;

TEST(PresetSettingWord, BaseValueListFollowsThePresetCount)
{
    const struct
    {
        int presets, count;
        const char *first, *last;
    } cases[] = {
        {12, 117, "0 to 11", "116 to 127"}, // product 6
        {4, 125, "0 to 3", "124 to 127"},   // product 1
        {0, 113, "0 to 15", "112 to 127"},  // no presets: as 16
    };
    for (const auto& c : cases)
    {
        // The count is 129 - presets, because each base value starts a run of presets values that
        // must end by 127. For example, 12 presets give 117 runs, the last being 116 to 127, and 0
        // presets is counted as 16.
        EXPECT_EQ(presetBaseValueCount(c.presets), c.count) << c.presets;
        EXPECT_EQ(presetBaseValueText(0, c.presets), c.first) << c.presets;
        EXPECT_EQ(presetBaseValueText(c.count - 1, c.presets), c.last) << c.presets;
    }
}

TEST(PresetSettingWord, ChannelAnyKeepsTheStoredChannel)
{
    // Program Change, channel 5, enabled, base 3; bits 0-4 and 24-31 are not the page's.
    uint32_t word = encodePresetChange(0xFE000007u, true, 3, 3, 4, false);
    // Item 4 is channel 5 at bits 10-13, status index 3 stores nibble 0xC, and base 3 lands at bit
    // 16. Bits 0-4 and 24-31 of the given word survive.
    EXPECT_EQ(word, 0xFE000007u | (1u << 5) | (0xCu << 6) | (4u << 10) | (3u << 16));

    // Choosing any channel sets bit 14 but keeps the stored channel 4 in bits 10-13.
    word = encodePresetChange(word, true, 3, 3, kAnyChannelItem, false);
    EXPECT_EQ((word >> 10) & 0xF, 4u);
    EXPECT_NE(word & (1u << 14), 0u);
    EXPECT_TRUE(decodePresetChange(word).anyChannel);

    // A real channel clears bit 14, and forward true sets bit 15.
    word = encodePresetChange(word, true, 3, 3, 2, true);
    EXPECT_EQ((word >> 10) & 0xF, 2u);
    EXPECT_EQ(word & (1u << 14), 0u);
    EXPECT_NE(word & (1u << 15), 0u);
    EXPECT_EQ(word & 0xFF00001Fu, 0xFE000007u);
}

TEST(PresetSettingWord, DecodesTheDefaultAndUnlistedStatuses)
{
    // 0x4300 has status nibble 0xC (bits 8 and 9) and bit 14 set, with enable bit 5 clear.
    const auto def = decodePresetChange(0x4300);
    EXPECT_FALSE(def.enabled);
    EXPECT_EQ(def.statusIndex, 3); // Program Change
    EXPECT_TRUE(def.anyChannel);
    EXPECT_FALSE(def.forward);
    EXPECT_EQ(def.baseValue, 0);
    // Status nibble 0xE (pitch bend) is not in the list: nothing selected, and no status stored
    // when the page writes with nothing selected.
    EXPECT_EQ(decodePresetChange(0xEu << 6).statusIndex, -1);
    EXPECT_EQ(encodePresetChange(0xEu << 6, false, -1, 0, 0, false) & (0xFu << 6), 0u);
    EXPECT_STREQ(getValueTextFromStatus(0x90), "Note number");
    EXPECT_STREQ(getValueTextFromStatus(0xC0), "Prog number");
    EXPECT_STREQ(getValueTextFromStatus(0xE0), "Pitch bend MSB");
    EXPECT_STREQ(getValueTextFromStatus(0xF0), "Value");
}

TEST(PresetSettingWord, ButtonPanicIsBit24Only)
{
    // Only bit 24 changes; bit 31 of 0x81004300 stays set.
    EXPECT_EQ(withButtonPanic(0x4300, true), 0x01004300u);
    EXPECT_EQ(withButtonPanic(0x81004300u, false), 0x80004300u);
    EXPECT_TRUE(isButtonPanic(0x01000000u));
}

TEST(TrsTypeWord, BitSixteenPlusPort)
{
    // Port 11 uses bit 16 + 11 = 27, and a set bit reads as type A. Port 16 would need bit 32.
    EXPECT_EQ(withTrsType(0xFFFFFFFFu, 11, false), 0xF7FFFFFFu); // bit 27
    EXPECT_FALSE(isTrsTypeA(0xF7FFFFFFu, 11));
    EXPECT_TRUE(isTrsTypeA(0xF7FFFFFFu, 10));
    EXPECT_EQ(withTrsType(0u, 0, true), 0x00010000u);
    // Ports without a bit leave the word alone.
    EXPECT_EQ(withTrsType(0x1234u, 16, true), 0x1234u);
    EXPECT_EQ(withTrsType(0x1234u, -1, true), 0x1234u);
}

TEST(Sync24Word, InputAndEnableKeepTheOtherBits)
{
    // Enable is bit 31 and the input sits in the low bits, so input 2 with enable gives
    // 0x80000002.
    EXPECT_EQ(withSync24(0u, 2, true), 0x80000002u);
    // Only the input field and bit 31 change, so 0xFC0 survives. sync24Input reads 5 from 0xC5,
    // which shows bits 6 and 7 lie outside the field.
    EXPECT_EQ(withSync24(0x80000FC5u, 7, false), 0x00000FC7u);
    EXPECT_EQ(sync24Input(0x80000FC5u), 5);
    EXPECT_TRUE(isSync24Enabled(0x80000000u));
    EXPECT_EQ(withSync24(0x5u, 64, true), 0x5u); // no such input
}

TEST(PowerDownWord, DelayTableAndWake)
{
    // 0x16A >> 2 is 90 minutes and bit 1 is the wake flag. Index 7 has no delay, so only the wake
    // bit, 2, remains.
    EXPECT_EQ(encodePowerDown(true, 4), 0x16Au); // 1h30m with wake-up
    EXPECT_EQ(encodePowerDown(false, 0), 0u);
    EXPECT_EQ(encodePowerDown(true, 7), 2u); // no such delay
    EXPECT_EQ(powerDownDelayIndex(0x16A), 4);
    EXPECT_EQ(powerDownDelayIndex(0x64), 0); // 25 minutes: not offered, shown as "Disable"
    // 180 minutes, stored from bit 2, is table index 6.
    EXPECT_EQ(powerDownDelayIndex(180u << 2), 6);
    EXPECT_TRUE(isPowerDownWake(0x16A));
    EXPECT_STREQ(autoPowerDownMinStrArray[4], "1h30m");
}

TEST(UsbProductNameWords, PacksTwentyFourCharactersWithoutATerminator)
{
    const juce::String name = "ABCDEFGHIJKLMNOPQRSTUVWX";
    UsbNameWords::Words words{};
    // Characters are packed four per word with the first in the top byte, so 24 characters fill
    // all six words and leave no room for a terminator.
    UsbNameWords::pack(name, words);
    EXPECT_EQ(words[0], 0x41424344u);
    EXPECT_EQ(words[5], 0x55565758u);
    for (auto w : words)
        for (int b = 0; b < 4; ++b)
            EXPECT_NE((w >> (8 * b)) & 0xFF, 0u);
    EXPECT_EQ(UsbNameWords::unpack(words), name);

    UsbNameWords::pack("Tavo", words); // every word rewritten
    EXPECT_EQ(words[0], 0x5461766Fu);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(words[i], 0u);
    EXPECT_EQ(UsbNameWords::unpack(words), "Tavo");

    const UsbNameWords::Words empty{};
    EXPECT_EQ(UsbNameWords::unpack(empty), "");
}

TEST(UsbProductNameWords, NameRulesAndDefaults)
{
    const struct
    {
        const char* name;
        bool valid;
        const char* message;
    } cases[] = {
        {"", false, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWX", true, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", false, "Please use 24 chars max"},
        {"My:Box", false, "Please use only ASCII chars"},
        {"A\\B", false, "Please use only ASCII chars"},
        {"Space ok\x7F", true, ""},
    };
    for (const auto& c : cases)
    {
        // The empty name fails with no message, and 25 characters trip the 24-character limit. ':'
        // and '\' are refused with the ASCII message, while 0x7F passes.
        const auto check = UsbNameWords::checkIfUsbNameIsValid(c.name);
        EXPECT_EQ(check.valid, c.valid) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
    }
    EXPECT_FALSE(UsbNameWords::checkIfUsbNameIsValid(juce::CharPointer_UTF8("Caf\xc3\xa9")).valid);
    // The default replaces the space with '-'; the name that already has a hyphen gets an empty
    // default.
    EXPECT_EQ(UsbNameWords::defaultNameForDeviceName("TavoMIDI Pro"), "TavoMIDI-Pro");
    EXPECT_EQ(UsbNameWords::defaultNameForDeviceName("RilkMIDI WC"), "RilkMIDI-WC");
    EXPECT_EQ(UsbNameWords::defaultNameForDeviceName("ZarnMIDI-Pro"), "");
}
