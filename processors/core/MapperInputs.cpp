/*
 * Maps each input index of the product to the mapper word and bit that hold its check mark, and
 * converts between the check list and those two words. `inputAt` sorts an index into one of three
 * groups. USB host inputs come first and use bits 0..23 of `cfg3`. After them, virtual cables use
 * bits 0..15 of `cfg4`, and the other MIDI-side inputs use bits from 16 on. `wordsFromChecks` and
 * `checksFromWords` both walk the list built by `inputsOf`, so only selectable inputs ever set or
 * read a bit. `checkedCount` drives the "Disable inputs" state and the check list text.
 */
#include "processors/core/MapperInputs.h"

namespace MapperInputs
{
namespace
{
constexpr int kCableBits = 16;
constexpr int kMidiSideBitBase = 16;
constexpr int kWordBits = 32;
} // namespace

Input inputAt(const MapperContext& ctx, int index)
{
    Input in;
    in.index = index;
    // Indices from `SnvCapacity::kPorts` on are refused even when the product reports more inputs,
    // because `inputChecked` has only that many entries.
    if (index < 0 || index >= ctx.inputs() || index >= SnvCapacity::kPorts)
    {
        in.reason = TRANS("This product has no such input");
        return in;
    }
    if (index < ctx.nbUsb)
    {
        // A USB input at index 24 or above exists but has no bit in `cfg3`, so it keeps `word` -1
        // and gets a reason instead.
        if (index < kUsbInputBits)
        {
            in.word = kCfg3;
            in.bit = index;
        }
        else
            in.reason = TRANS("Mappers cannot use this input: the device keeps no mapper setting for it");
        return in;
    }
    const int m = index - ctx.nbUsb;
    in.kind = m < ctx.nbVirtual ? Kind::VirtualCable : Kind::OtherMidi;
    // Example: nbUsb 4, nbVirtual 2. Index 5 gives m 1, a cable on bit 1; index 6 gives m 2,
    // another MIDI input on bit 18.
    const int bit = in.kind == Kind::VirtualCable ? m : kMidiSideBitBase + m;
    // Cable bits stop at 15 so they never reach the bits from 16 on; other MIDI inputs run out at
    // bit 31, that is m 15.
    if ((in.kind == Kind::VirtualCable && bit < kCableBits) ||
        (in.kind == Kind::OtherMidi && bit < kWordBits))
    {
        in.word = kCfg4;
        in.bit = bit;
    }
    else
        in.reason = TRANS("Mappers cannot use this input: the device keeps no mapper setting for it");
    return in;
}

std::vector<Input> inputsOf(const MapperContext& ctx)
{
    std::vector<Input> inputs;
    for (int i = 0; i < ctx.inputs() && i < SnvCapacity::kPorts; ++i)
        inputs.push_back(inputAt(ctx, i));
    return inputs;
}

void wordsFromChecks(const MapperContext& ctx, const MapperUiState& ui, uint32_t& cfg3, uint32_t& cfg4)
{
    // Both words start from zero, so bits of unchecked or unselectable inputs end up cleared
    // rather than kept from earlier values.
    cfg3 = 0;
    cfg4 = 0;
    for (const auto& in : inputsOf(ctx))
        if (in.selectable() && ui.inputChecked[(size_t)in.index])
            (in.word == kCfg3 ? cfg3 : cfg4) |= 1u << in.bit;
}

void checksFromWords(const MapperContext& ctx, uint32_t cfg3, uint32_t cfg4, MapperUiState& ui)
{
    // Clearing first leaves unselectable inputs unchecked; set bits that match no selectable input
    // are simply ignored.
    ui.inputChecked.fill(false);
    for (const auto& in : inputsOf(ctx))
        if (in.selectable())
            ui.inputChecked[(size_t)in.index] = (((in.word == kCfg3 ? cfg3 : cfg4) >> in.bit) & 1u) != 0;
}

int checkedCount(const MapperUiState& ui)
{
    int n = 0;
    for (bool c : ui.inputChecked)
        n += c ? 1 : 0;
    return n;
}

bool disableInputsOn(const MapperUiState& ui)
{
    return checkedCount(ui) == 0;
}

juce::String checkListText(const MapperUiState& ui)
{
    const int n = checkedCount(ui);
    if (n == 0)
        return TRANS("Select USB / MIDI input to map");
    return juce::String::formatted(n == 1 ? TRANS("%d selected input") : TRANS("%d selected inputs"), n);
}
} // namespace MapperInputs
