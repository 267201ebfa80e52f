/*
 * Translates between MIDI status bytes and the 18 filter bits of a port direction, builds and
 * tests the 16-bit channel word and 18-bit status word, and lays out the port selector. Every
 * status function reads the same table, so a table row's index is its filter bit. The port
 * selector and the number of filtered directions both depend on `filtersOutputs`, so the two
 * always agree on whether output entries exist.
 */
#include "processors/core/FilterRules.h"

#include <algorithm>

namespace FilterRules
{
namespace
{
// The product's order: Program Change is bit 3 and Control Change bit 4.
struct StatusRow
{
    int status;
    const char* toggleText;
    const char* shortName;
};
// Row i is filter bit i. Lookups match the whole byte, so channel messages match only with channel
// nibble 0.
constexpr StatusRow kStatusTable[kStatusBits] = {
    {0x80, "Note Off", "Note off"},
    {0x90, "Note On", "Note on"},
    {0xA0, "Key Pressure", "Key press"},
    {0xC0, "Program Change", "Prog ch"},
    {0xB0, "Control Change", "Ctrl ch"},
    {0xD0, "Channel Pressure", "Chan press"},
    {0xE0, "Pitch Bend", "Pitch bend"},
    {0xF0, "System Exclusive", "Sysex"},
    {0xF1, "Midi Time Code", "MTC"},
    {0xF2, "Song Pointer Pos", "SPP"},
    {0xF3, "Song Select", "Song Sel"},
    {0xF6, "Tune Request", "Tune req"},
    {0xF8, "Clock", "Clock"},
    {0xFA, "Start", "Start"},
    {0xFB, "Continue", "Continue"},
    {0xFC, "Stop", "Stop"},
    {0xFE, "Active Sense", "Act sense"},
    {0xFF, "System Reset", "Reset"},
};

// The range check shared by every function that takes a filter bit. It keeps out -1 and 255 from
// the status lookup.
bool isBit(int bit)
{
    return bit >= 0 && bit < kStatusBits;
}
} // namespace

// Example: 0xB0 finds row 4 and gives 4. 0xB3 has bit 7 set but matches no row and gives 255. 0x40
// is a data byte and gives -1.
int getStatusFilterIndexFromMidiStatus(int status)
{
    if ((status & 0x80) == 0)
        return -1;
    for (int bit = 0; bit < kStatusBits; ++bit)
        if (kStatusTable[bit].status == status)
            return bit;
    return kNoFilterBit;
}

int getMidiStatusFilterFromStatusIndex(int bit)
{
    // The upper bound is kStatusBits - 1, so bit 17 (0xFF) gives -1 like any out-of-range number.
    return bit >= 0 && bit < kStatusBits - 1 ? kStatusTable[bit].status : -1;
}

juce::String getStatusShortNameFromStatusIndex(int bit)
{
    return isBit(bit) ? kStatusTable[bit].shortName : "";
}

juce::String getStatusToggleTextFromStatusIndex(int bit)
{
    return isBit(bit) ? kStatusTable[bit].toggleText : "";
}

StatusGroup groupOfStatusBit(int bit)
{
    // The ranges follow the table's row order: rows 0..7 end with System Exclusive, 8..11 are
    // 0xF1..0xF6, 12..17 are 0xF8..0xFF.
    if (bit >= 0 && bit <= 7)
        return StatusGroup::ChannelMessages;
    if (bit >= 8 && bit <= 11)
        return StatusGroup::Common;
    if (bit >= 12 && bit < kStatusBits)
        return StatusGroup::Realtime;
    return StatusGroup::None;
}

uint16_t channelBit(int channel)
{
    // Channel 1 gives 0x0001 and channel 16 gives 0x8000. Returning 0 for other numbers lets the
    // toggle and test functions pass any channel through harmlessly.
    return channel >= 1 && channel <= kChannels ? (uint16_t)(1u << (channel - 1)) : (uint16_t)0;
}

bool isChannelFiltered(uint16_t filterChannels, int channel)
{
    return (filterChannels & channelBit(channel)) != 0;
}

void toggleChannel(uint16_t& filterChannels, int channel)
{
    // XOR with a zero bit leaves the word unchanged for an out-of-range channel.
    filterChannels = (uint16_t)(filterChannels ^ channelBit(channel));
}

void setStatusBit(uint32_t& filterStatus, int bit, bool on)
{
    if (!isBit(bit))
        return;
    if (on)
        filterStatus |= 1u << bit;
    else
        filterStatus &= ~(1u << bit);
}

bool isStatusBitSet(uint32_t filterStatus, int bit)
{
    return isBit(bit) && (filterStatus & (1u << bit)) != 0;
}

bool isStatusFiltered(uint32_t filterStatus, int status)
{
    // The -1 and 255 results fail `isBit`, so data bytes and unlisted statuses read as not
    // filtered.
    return isStatusBitSet(filterStatus, getStatusFilterIndexFromMidiStatus(status));
}

bool filtersOutputs(FirmwareVersion mainFirmware)
{
    return FirmwareGates::hasOutputFilters(mainFirmware);
}

int filterDirections(const LinkContext& link)
{
    const int n = link.ports();
    // Example: 8 ports with output filters gives 16 directions, capped at the image's per-slot
    // capacity.
    return std::min(filtersOutputs(link.mainFirmware) ? 2 * n : n, SnvCapacity::kPortDirections);
}

std::vector<PortSelectorEntry> portSelectorEntries(const LinkContext& link)
{
    std::vector<PortSelectorEntry> entries;
    const auto* product = link.product();
    // Without a selected product the selector stays empty.
    if (product == nullptr)
        return entries;
    const int n = link.ports();
    // These are port indices within one direction. With nbUsb 2 and nbVirtual 4, separators follow
    // ports 1 and 5.
    const int lastUsb = product->nbUsb - 1;
    const int lastCable = product->nbUsb + product->nbVirtual - 1;
    const auto addDirection = [&](bool output)
    {
        using Kind = PortSelectorEntry::Kind;
        const PortSelectorEntry separator{Kind::Separator, {}, -1, output};
        entries.push_back({Kind::Heading,
                           juce::String(product->displayName) + (output ? " Outputs" : " Inputs"), -1,
                           output});
        entries.push_back(separator);
        for (int p = 0; p < n; ++p)
        {
            // Output ports are numbered after all inputs, so output port p has in/out index n + p.
            entries.push_back({Kind::Port, {}, output ? n + p : p, output});
            if (p == lastUsb || p == lastCable)
                entries.push_back(separator);
        }
    };
    addDirection(false);
    // The output half is added only when the firmware filters outputs, matching
    // `filterDirections`.
    if (filtersOutputs(link.mainFirmware))
        addDirection(true);
    return entries;
}

PortSelectorTexts portSelectorTexts(FirmwareVersion mainFirmware)
{
    if (filtersOutputs(mainFirmware))
        return {TRANS("Select USB / MIDI input or output to filter"), TRANS("Input/Output")};
    return {TRANS("Select USB / MIDI input to filter"), TRANS("Input")};
}
} // namespace FilterRules
