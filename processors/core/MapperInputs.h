#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

#include "processors/core/MapperUiState.h"

// The mapper's inputs and their bits: USB host input i is bit i of `cfg3`; MIDI-side input m
// (counted from the first virtual cable) is bit m of `cfg4` for a virtual cable and bit 16 + m
// from the first port after the cables on. `cfg4` has no bit for MIDI-side inputs from 16 on (the
// largest product has 20), so those inputs cannot be mapper inputs: the check list shows them as
// not selectable, with `reason` as their tooltip, and no check mark of theirs reaches any bit.
namespace MapperInputs
{
constexpr int kCfg3 = 4; // word index in the mapper block
constexpr int kCfg4 = 5;
constexpr int kUsbInputBits = 24;

enum class Kind
{
    UsbHost,
    VirtualCable,
    OtherMidi, // LUMA Core slot or MIDI jack
};

struct Input
{
    int index = 0; // input index (port index); check list item id index + 2
    Kind kind = Kind::UsbHost;
    int word = -1; // kCfg3, kCfg4, or -1 when no bit exists
    int bit = -1;  // 0..31
    bool selectable() const { return word >= 0; }
    juce::String reason; // why the input is not selectable ("" when it is)
};

// Every input of the product, in check-list order.
std::vector<Input> inputsOf(const MapperContext& ctx);
// One input; an index outside the product gives a not selectable input of kind UsbHost.
Input inputAt(const MapperContext& ctx, int index);

// The two words from the check marks: only selectable inputs of the product set bits.
void wordsFromChecks(const MapperContext& ctx, const MapperUiState& ui, uint32_t& cfg3, uint32_t& cfg4);
// The check marks from the two words; bits that name no selectable input are not shown.
void checksFromWords(const MapperContext& ctx, uint32_t cfg3, uint32_t cfg4, MapperUiState& ui);

int checkedCount(const MapperUiState& ui);
// "Disable inputs": on exactly when no input is checked (the editor draws it red when on).
bool disableInputsOn(const MapperUiState& ui);
// Text of the check list box: "%d selected input(s)", or the hint when none is checked.
juce::String checkListText(const MapperUiState& ui);
} // namespace MapperInputs
