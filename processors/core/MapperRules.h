#pragma once
#include <juce_core/juce_core.h>

#include "processors/core/MapperUiState.h"

// The mapper editor's enabling rules and group titles, applied after every change.
//
// `applyEnablingRules` switches off what the rules switch off (firmware gates, "Notes transpose",
// one-data-byte messages, "Filter message", "Global channel update", curves), fills what they fill
// (output boxes that follow their input, value 2 boxes of one-byte messages) and drops selections
// that the boxes of this firmware do not have. It is idempotent; a state it returns unchanged is
// one "the rules allow", and for those the block encoding is an exact inverse. It returns which
// controls are enabled and shown; the editor copies both onto its controls, ANDed with its own
// enabled flag (`MapperObject::enableDisableAllUi`).
namespace MapperRules
{
struct ValueControls
{
    bool inputEnabled = true;  // the input Min/Max boxes
    bool outputEnabled = true; // the output Min/Max boxes
    bool outputShown = true;   // hidden while the value's curve is on
    bool followEnabled = true;
    bool invertEnabled = true;
    bool useOtherInputEnabled = true;
    bool compressExpandEnabled = true;
    bool curveEnabled = true; // the "Curve" toggle and the user curve box
    bool curveBoxShown = false;
};

struct ControlStates
{
    ValueControls value1, value2;
    bool outputMessageEnabled = true;
    juce::String outputMessageText; // shown in the empty, disabled output box: "Transposed Notes" ...
    bool outChannelEnabled = true;
    bool channelFollowEnabled = true;
    bool transposeChannelEnabled = true;
    bool keepOriginalEnabled = true;
    bool skipShown = false;
    bool notesTransposeMode = false; // value 1 output boxes: "Octave" -4..+4 and "Semitone" -48..+48
    juce::String value1Title = "Value 1", value2Title = "Value 2";
    bool keepTitles = false; // "Global channel update": the editor leaves its titles as they were
};

ControlStates applyEnablingRules(MapperUiState& ui, const MapperContext& ctx);

// The page's transitions of the input message box: entering "Notes transpose" puts the octave and
// semitone boxes on 0; leaving it puts the output value 1 boxes back on 0..127.
void selectInputMessage(MapperUiState& ui, int index, const MapperContext& ctx);
// Items of the output channel box: 16 channels, or the 31 transposition amounts.
int outputChannelItems(bool transposeChannel);
juce::String outputChannelItemText(int item, bool transposeChannel);
juce::String octaveItemText(int index);   // "-4".."+4", zero as "0"
juce::String semitoneItemText(int index); // "-48".."+48"

constexpr int kOctaveItems = 9;
constexpr int kSemitoneItems = 97;
constexpr int kNoTransposeOctave = 4;
constexpr int kNoTransposeSemitone = 48;
constexpr int kValueItems = 128;
constexpr int kChannelItems = 16;
constexpr int kTransposeItems = 31;
constexpr int kMaxSkip = 100;
constexpr int kUserCurves = 4;

// Controls that need a firmware: below their gate they are off and disabled and, when a release is
// known, carry the tooltip that asks for an update.
struct GatedControl
{
    bool available = false;
    juce::String tooltip;
};
struct GatedControls
{
    GatedControl keepOriginal, transposeChannel, skip, curve1, curve2, compressExpand1, compressExpand2;
};
GatedControls gatedControls(FirmwareVersion fw);
} // namespace MapperRules
