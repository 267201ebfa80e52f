#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

#include "device/core/SettingCategories.h"
#include "device/core/SnvSettings.h"
#include "processors/core/MapperCodec.h"
#include "processors/core/MapperUiState.h"

// The texts of the full settings summary, built from the settings image alone, so the window only
// copies them into its labels.
namespace FullMapRows
{
constexpr int kMinEntryHeight = 180;

// "1, 2, 16" for the set channel bits, "No channel filtered" when none.
juce::String channelsText(uint16_t filterChannels);
// The short names of the set filter bits 0..17, "No message filtered" when none.
juce::String messagesText(uint32_t filterStatus);

// One row of the "Active mappers" group.
struct MapperRow
{
    int mapperIdx = 0;
    juce::String number; // "%d" with mapperIdx + 1
    juce::String skip;   // "" when the skip label is hidden
    juce::String inStatus, inChannel, inVal1, inVal2;
    juce::String outStatus, outChannel, outVal1, outVal2;
};

// Whether the mapper takes port `portIndex` as an input.
bool isMapperActiveForPort(const MapperContext& ctx, MapperCodec::ConstWords words, int portIndex);
MapperRow mapperRow(const MapperContext& ctx, MapperCodec::ConstWords words, int mapperIdx);
// The rows of every mapper of the product acting on `portIndex` in `preset`.
std::vector<MapperRow> mapperRows(const SnvSettings& s, const LinkContext& link, int preset, int portIndex);

// Stacking key of a port: the MIDI side first, the host slots after it.
int entryKey(int portIndex, int nbUsb, int nbMidi);
// Whether output q of the product receives input p in `preset` (outputs from 32 on never do).
bool isRouted(const SnvSettings& s, int preset, int input, int output);
// Padlock state of reservation entry `usbIdx`: a device and a cable are reserved.
bool isReserved(const SnvSettings& s, int usbIdx);
// "TRS Type A"/"TRS Type B" for a TRS jack m (counted from the first MIDI jack), "" for others.
juce::String trsText(const SnvSettings& s, const LinkContext& link, int preset, int portIndex);
} // namespace FullMapRows
