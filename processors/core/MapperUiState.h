#pragma once
#include <array>

#include "device/core/SettingCategories.h"
#include "device/core/SnvSettings.h"
#include "device/protocol/FirmwareGates.h"

// Everything a mapper editor shows, as plain values: the selected item index of every box (-1 =
// nothing selected, the box is empty) and the state of every toggle. It is what the editor's
// controls hold, so the editor page reduces to copying between this struct and its controls:
//
//   - after a control changed: read the controls into a MapperUiState, call
//     `MapperCodec::updateMapperStructFromUi` (it applies the enabling rules to the state and
//     writes the block), copy the state and the returned control states back into the controls,
//     and queue the mapper when `checkMapperStructAndUi` returns 0;
//   - after a read answer or a preset load: `MapperCodec::updateUiFromMapperStruct` and copy.
//
// Item indices are those of the editor's boxes: range boxes "0".."127" give the value itself, the
// channel boxes "1".."16" the channel index, the output channel box in transpose mode its item of
// "+15".."+1", "0", "-1".."-15", the octave box "-4".."+4" the octave index 0..8, the semitone box
// "-48".."+48" the semitone index 0..96, the skip box "None", "Skip 1%".."Skip 100%" the percent,
// the curve box "User 1".."User 4" the curve 0..3.
struct MapperValueUi
{
    int inMin = 0, inMax = 127;
    // Value 1 in "Notes transpose" mode: the octave index (Min box) and the semitone index (Max box).
    int outMin = 0, outMax = 127;
    bool follow = true;
    bool invert = false;
    bool useOtherInput = false; // value 1: "Use input value 2"; value 2: "Use input value 1"
    bool compressExpand = true;
    bool curve = false;
    int userCurve = 0;

    bool operator==(const MapperValueUi&) const = default;
};

struct MapperUiState
{
    // Check marks of the input list by input index (port index: USB host slots, then the MIDI side).
    std::array<bool, SnvCapacity::kPorts> inputChecked{};
    int inputMessage = -1;  // MapperStatus items; 7 "Notes transpose", 8 "Global channel update"
    int outputMessage = -1; // 7 "Filter message"
    int inChannelMin = 0, inChannelMax = 15;
    int outChannel = -1; // channel 0..15, or item 0..30 with transposeChannel
    bool channelFollow = true;
    bool transposeChannel = false;
    MapperValueUi value1, value2;
    bool keepOriginal = false;
    int skip = 0; // 0 "None", else percent

    bool operator==(const MapperUiState&) const = default;
};

// What the mapper's rules depend on: the product's ports, the main firmware and whether a product
// is connected. The input list counts every MIDI-side port (the LUMA Core slot included), as
// every page lists them.
struct MapperContext
{
    FirmwareVersion firmware;
    int nbUsb = 0;     // USB host inputs
    int nbVirtual = 0; // USB-C virtual cables, the first MIDI-side inputs
    int nbMidi = 0;    // MIDI-side inputs: virtual cables, LUMA Core slot, MIDI jacks
    bool connected = false;

    int inputs() const { return nbUsb + nbMidi; }
    static MapperContext fromLink(const LinkContext& link, bool connected)
    {
        const auto* p = link.product();
        if (p == nullptr)
            return {link.mainFirmware, 0, 0, 0, connected};
        return {link.mainFirmware, p->nbUsb, p->nbVirtual, p->nbMidi, connected};
    }
};
