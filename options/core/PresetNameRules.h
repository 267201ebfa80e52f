#pragma once
#include <juce_core/juce_core.h>
#include <cstdint>

#include "device/core/SnvSettings.h"
#include "device/protocol/FirmwareGates.h"

// Preset names as the product stores them: at most 16 characters from 0x20..0x7F without the
// characters the product's file system reserves. Pure functions; the preset bar shows the messages.
namespace PresetNameRules
{
constexpr int kMaxChars = 4 * SnvCapacity::kPresetNameWords;

inline const char* const kTooLongMessage = "Please use 16 chars max";
inline const char* const kNotAsciiMessage = "Please use only ASCII chars";

// False for any non-ASCII character, a control character, or one of * + / : and backslash.
// Space and 0x7F pass; the empty name passes.
bool isAsciiString(const juce::String& name);

struct NameCheck
{
    bool valid = false;
    // What the error label shows for two seconds; empty for a valid or an empty name.
    juce::String message;
};

// Empty: invalid without a message; longer than 16 characters: kTooLongMessage; otherwise not
// isAsciiString: kNotAsciiMessage.
NameCheck checkIfPresetNameIsValid(const juce::String& name);

// The name editor's rule while typing: an invalid, non-empty text loses its last character, once.
juce::String textAfterTyping(const juce::String& text);

// The slot's name as stored in the image; "" without preset names in the firmware or for a slot
// outside the image.
juce::String getPresetNameStrFromSnvSetting(const SnvSettings& s, int slot, FirmwareVersion firmware);

// Packs the first 16 characters into four words (first character in the top byte of word 0).
void getSnvSettingPresetNameFromString(const juce::String& name,
                                       uint32_t (&words)[SnvCapacity::kPresetNameWords]);

// Packs name and stores it as the slot's name; true when any of the four words changed (the page
// then queues the slot in the PresetNames row and writes it when the firmware has preset names).
bool storePresetName(SnvSettings& s, int slot, const juce::String& name);

// "Preset %d" with slot + 1: the default name and the list item text of a slot.
juce::String defaultPresetName(int slot);
} // namespace PresetNameRules
