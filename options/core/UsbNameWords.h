#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>

#include "device/core/SnvSettings.h"

// The USB product string of the device-side controller, as the image keeps it: 24 bytes in six
// words, the first character in the top byte of word 0, zeros after the last character (none for
// a name of 24 characters); a first byte of 0 means the product keeps its default name.
namespace UsbNameWords
{
constexpr int kMaxChars = 4 * SnvCapacity::kUsbProductNameWords;
using Words = uint32_t[SnvCapacity::kUsbProductNameWords];

inline const char* const kTooLongMessage = "Please use 24 chars max";
inline const char* const kNotAsciiMessage = "Please use only ASCII chars";

struct NameCheck
{
    bool valid = false;
    juce::String message; // what the status label shows; empty for a valid or an empty name
};

// Empty: invalid without a message; over 24 characters: kTooLongMessage; a character outside the
// preset-name character rule: kNotAsciiMessage.
NameCheck checkIfUsbNameIsValid(const juce::String& name);

// Byte k is the low 8 bits of character k, 0 past the text's end; every word is rewritten and
// characters after the 24th are dropped.
void pack(const juce::String& name, Words& words);
// The bytes up to the first 0, as characters.
juce::String unpack(const Words& words);

// The device-side display name for a main product's display name ("TavoMIDI Pro" ->
// "TavoMIDI-Pro"); "" for any other name.
juce::String defaultNameForDeviceName(const juce::String& deviceName);
} // namespace UsbNameWords
