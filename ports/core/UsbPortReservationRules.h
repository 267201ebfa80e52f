#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "device/protocol/FirmwareGates.h"

class MidiController;

// GUI-free rules of the host port reservation panel: the checks and their messages, what a
// panel line stores, "Auto reserve", "Reset all" and the remembered devices of the properties.
namespace UsbPortReservationRules
{
constexpr uint32_t kNoDevice = 0xFFFFFFFFu;
constexpr uint16_t kNoCable = 127;
constexpr int kNoSimilar = 255;

// One line of the panel as the user set it.
struct Line
{
    uint32_t vidPid = kNoDevice; // kNoDevice: "Not reserved"
    int similarIdx = kNoSimilar; // 255: the item stands for any of the identical devices
    int cable = -1;              // 0..15, -1: none chosen
};

// The first failure of a column (In when input is set), or an empty text when it passes.
juce::String checkReservedPorts(const std::vector<Line>& lines, bool input, FirmwareVersion fw);

// The table entry a line stands for: key and value (cable | similar << 8).
void entryFromLine(const Line& line, FirmwareVersion fw, uint32_t& key, uint16_t& value);

// Reserves every connected device cable on the slot it sits on now and frees the empty slots.
// Returns the usbIdx of every entry whose key or value changed.
std::vector<int> autoReserve(MidiController& mc);

// Frees every entry of the product's slots; returns those that changed.
std::vector<int> resetAll(MidiController& mc);

// Remembered devices, at the top of the properties file.
struct RememberedDevice
{
    juce::String name;
    int cnIn = 0, cnOut = 0;
};
juce::String rememberedDeviceKey(uint32_t vidPid);
juce::String rememberedDeviceValue(const juce::String& name, int cnIn, int cnOut);
// Nothing when one of the three markers is missing.
std::optional<RememberedDevice> parseRememberedDevice(const juce::String& value);
// The decimal vidPid texts of every "VidPid::" key, in the order given.
juce::StringArray rememberedVidPids(const juce::StringArray& keys);

// Chooser texts: a device that is neither connected nor remembered, and one of several
// identical devices ("Name(2)").
juce::String unknownDeviceText(uint32_t vidPid);
juce::String deviceItemText(const juce::String& name, int similarIdx, int similarCount);
} // namespace UsbPortReservationRules
