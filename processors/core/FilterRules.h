#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

#include "device/core/SettingCategories.h"
#include "device/protocol/FirmwareGates.h"

// What the MIDI filter means, without the page: the channel and message-type bits of the two
// filter words of a port direction, the names of the message types, and which port directions
// the product filters.
//
// The filter page holds no rules of its own: its 16 channel buttons toggle `channelBit`, its 18
// message toggles are `setStatusBit` of bit 0..17 (toggle i is bit i, texts from
// `getStatusToggleTextFromStatusIndex`, rows from `groupOfStatusBit`), its port selector is
// `portSelectorEntries` with the texts of `portSelectorTexts`, and its status functions
// (`Filter::getStatusFilterIndexFromMidiStatus` ...) forward to the functions here.
namespace FilterRules
{
constexpr int kChannels = 16;
constexpr int kStatusBits = 18;
// FilterStatus carries bits 0..17 only.
constexpr uint32_t kStatusMask = (1u << kStatusBits) - 1u;
// getStatusFilterIndexFromMidiStatus of a status byte that has no filter bit.
constexpr int kNoFilterBit = 255;

// -1 for a byte with bit 7 clear (a data byte); the filter bit 0..17 of a status byte; 255 for a
// status byte without one (0x81, 0xF4, ...). Channel messages have a bit only with channel nibble 0.
int getStatusFilterIndexFromMidiStatus(int status);
// Status byte of filter bit 0..16; -1 for any other number (callers take bit 17 as 0xFF).
int getMidiStatusFilterFromStatusIndex(int bit);
// Short name of bit 0..17 ("Prog ch"), as the summary lists it; "" for any other number.
juce::String getStatusShortNameFromStatusIndex(int bit);
// Text of the page's toggle of bit 0..17 ("Program Change"); "" for any other number.
juce::String getStatusToggleTextFromStatusIndex(int bit);

// The three rows of message toggles: channel messages with System Exclusive (bits 0..7), common
// (8..11), realtime (12..17).
enum class StatusGroup
{
    ChannelMessages,
    Common,
    Realtime,
    None,
};
StatusGroup groupOfStatusBit(int bit);

// FilterChannels bit of channel 1..16 (channel 16 -> 0x8000); 0 for any other number.
uint16_t channelBit(int channel);
bool isChannelFiltered(uint16_t filterChannels, int channel);
// Flips channel 1..16; another number changes nothing.
void toggleChannel(uint16_t& filterChannels, int channel);
// Sets or clears bit 0..17; another number changes nothing, so bits 18..31 stay 0.
void setStatusBit(uint32_t& filterStatus, int bit, bool on);
bool isStatusBitSet(uint32_t filterStatus, int bit);
// Whether the message of this status byte is dropped by these words (false for a byte without a bit).
bool isStatusFiltered(uint32_t filterStatus, int status);

// Outputs are filtered from the firmware that has output filters; inputs always.
bool filtersOutputs(FirmwareVersion mainFirmware);
// In/out indices the product filters: 0 .. N-1, or 0 .. 2N-1 with output filters (never more
// than the image holds per preset slot). These are also the entries a whole-block exchange queues.
int filterDirections(const LinkContext& link);

// The port selector: a heading and a separator per direction, one item per port with item id
// in/out index + 2, and separators after the last USB host slot and the last virtual cable.
// Headings and separators are not items, so an item's index is its in/out index.
struct PortSelectorEntry
{
    enum class Kind
    {
        Heading,
        Separator,
        Port,
    };
    Kind kind = Kind::Port;
    juce::String heading; // "ZarnMIDI Pro Inputs"
    int inOutIdx = -1;    // of a port
    bool output = false;  // of a port: named with prefix "Out" (else "In"), port index inOutIdx - N

    bool operator==(const PortSelectorEntry&) const = default;
};
std::vector<PortSelectorEntry> portSelectorEntries(const LinkContext& link);

struct PortSelectorTexts
{
    juce::String nothingSelected; // shown when nothing is selected and when the list is empty
    juce::String portLabel;       // "Input" or "Input/Output"
};
PortSelectorTexts portSelectorTexts(FirmwareVersion mainFirmware);
} // namespace FilterRules
