#pragma once
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Layouts of the small option words the Settings sub-pages edit. Pure functions: a page reads its
// controls from a word and rebuilds the word from its controls, the device link sends it.
namespace DeviceOptionWords
{
// ---- PresetSetting (one word for the product) ------------------------------------------------
namespace PresetSettingBits
{
constexpr uint32_t kCurrentPresetMask = 0x1Fu; // bits 0-4
constexpr uint32_t kChangeEnabled = 1u << 5;
constexpr int kStatusShift = 6; // bits 6-9: high nibble of the MIDI status
constexpr uint32_t kStatusMask = 0xFu << kStatusShift;
constexpr int kChannelShift = 10; // bits 10-13: channel 1-16 stored 0-15
constexpr uint32_t kChannelMask = 0xFu << kChannelShift;
constexpr uint32_t kAnyChannel = 1u << 14;
constexpr uint32_t kForward = 1u << 15;
constexpr int kBaseValueShift = 16; // bits 16-23
constexpr uint32_t kBaseValueMask = 0xFFu << kBaseValueShift;
constexpr uint32_t kButtonPanic = 1u << 24;
} // namespace PresetSettingBits

// The four messages that may change the preset, in the order of the page's list.
constexpr std::array<int, 4> kPresetChangeStatuses = {0x90, 0x80, 0xB0, 0xC0};
// Their names, untranslated; the same names as the mapper's status list.
const char* presetChangeStatusName(int listIndex);
// List index of a status (its high nibble), or -1 for a status outside the list.
int presetChangeStatusIndex(int status);

// Caption of the value label for a status ("Note number", "Prog number", ...).
const char* getValueTextFromStatus(int status);

// The base values the page offers for a product with this many presets (16 when it has none):
// base j selects preset 1, so j runs from 0 to 128 - presets.
int presetBaseValueCount(int nbPresets);
// "%d to %d" item text of base j.
juce::String presetBaseValueText(int base, int nbPresets);

// What the Presets page shows of a word.
struct PresetChange
{
    bool enabled = false;
    int statusIndex = -1; // index in kPresetChangeStatuses, -1 when the status is none of them
    int baseValue = 0;
    bool anyChannel = false;
    int channel = 0; // 0-15
    bool forward = false;
};
PresetChange decodePresetChange(uint32_t word);

// The channel list's item index that means "any channel" (after "1" .. "16").
constexpr int kAnyChannelItem = 16;

// Rebuilds bits 5-23 from the page's controls; bits 0-4 and 24-31 stay. statusIndex -1 stores 0;
// channelItem kAnyChannelItem sets "any" and keeps the stored channel, another item stores it.
uint32_t encodePresetChange(uint32_t word, bool enabled, int statusIndex, int baseValueItem, int channelItem,
                            bool forward);

bool isButtonPanic(uint32_t word);
uint32_t withButtonPanic(uint32_t word, bool panic);

// ---- TrsType (per preset) -------------------------------------------------------------------
// Bit 16 + port: 1 = Type A. Ports outside 0-15 have no bit: read as Type A, written unchanged.
bool isTrsTypeA(uint32_t word, int port);
uint32_t withTrsType(uint32_t word, int port, bool typeA);

// ---- Sync24 (per preset) --------------------------------------------------------------------
constexpr uint32_t kSync24InputMask = 0x3Fu; // bits 0-5
constexpr uint32_t kSync24Enabled = 1u << 31;
int sync24Input(uint32_t word);
bool isSync24Enabled(uint32_t word);
// Bits 6-30 stay as they were; an input index outside 0-63 is refused (the word stays).
uint32_t withSync24(uint32_t word, int input, bool enabled);

// ---- PowerDown (per preset) -----------------------------------------------------------------
constexpr int kPowerDownDelays = 7;
extern const std::array<int, kPowerDownDelays> autoPowerDownMinArray;
extern const std::array<const char*, kPowerDownDelays> autoPowerDownMinStrArray;
constexpr uint32_t kPowerDownWake = 1u << 1;
constexpr int kPowerDownMinutesShift = 2; // bits 2-9
constexpr uint32_t kPowerDownMinutesMask = 0xFFu << kPowerDownMinutesShift;

bool isPowerDownWake(uint32_t word);
// Index of the word's delay in the table; 0 ("Disable") when its minutes are not in the table.
int powerDownDelayIndex(uint32_t word);
// The whole word from the page: wake-up and the delay of a table index (none outside 1-6).
uint32_t encodePowerDown(bool wake, int delayIndex);
} // namespace DeviceOptionWords
