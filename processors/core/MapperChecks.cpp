/*
 * Validates an edited mapper against its own fields, the current preset's filter words and its
 * range settings, and returns the first problem found. The order is fixed: device presence, field
 * checks (the only source of codes 1..12), whether any input is enabled, filter warnings per
 * checked input, range warnings, and finally whether the mapper has any effect. Every result after
 * the field checks carries code 0, so a mapper that produces only warnings is still writable.
 * `isMapperWithEffect` is also exported on its own.
 */
#include "processors/core/MapperChecks.h"

#include <algorithm>

#include "processors/core/FilterRules.h"
#include "processors/core/MapperInputs.h"
#include "processors/core/MapperStatus.h"

namespace MapperChecks
{
namespace
{
using namespace MapperStatus;

// Whether the message of a mapper item is dropped by these filter words. An empty box names no
// message, so it is never filtered (0xFF would otherwise read as System Reset).
bool filtered(uint32_t filterStatus, int item)
{
    const int status = getMapperMidiStatusFromStatusIndex(item);
    return status >= 0 && FilterRules::isStatusFiltered(filterStatus, status);
}

uint16_t channelsAt(const FilterRow& f, int inOutIdx)
{
    // An index past the span reads as 0, that is, nothing filtered, so a short filter row never
    // produces a warning.
    return inOutIdx >= 0 && inOutIdx < (int)f.channels.size() ? f.channels[(size_t)inOutIdx] : (uint16_t)0;
}

uint32_t statusAt(const FilterRow& f, int inOutIdx)
{
    return inOutIdx >= 0 && inOutIdx < (int)f.status.size() ? f.status[(size_t)inOutIdx] : 0u;
}

juce::String quotedName(int item)
{
    // Only the opening quote is added here. Each warning text starts with "'", which closes the
    // quoted name.
    return "'" + getStatusStringNameFromStatus(getMapperMidiStatusFromStatusIndex(item));
}

juce::String withPort(const juce::String& text, int port)
{
    // Replaces every "%d", so it is applied after any placeholder meant for another number has
    // been filled.
    return text.replace("%d", juce::String(port));
}

bool carriesTwoDataBytes(int item)
{
    // Value 2 matters only for messages whose length is 2.
    return getMidiMessLenght(getMapperMidiStatusFromStatusIndex(item)) == 2;
}

CheckResult fieldChecks(const MapperUiState& ui, const MapperRules::ControlStates& st)
{
    const auto& v1 = ui.value1;
    const auto& v2 = ui.value2;
    const int in = ui.inputMessage;
    // Checks run in this table's order and the first failure wins, so codes are not reported in
    // numeric order. An empty value 2 input minimum (8) is reported before value 1 min > max (2).
    const struct
    {
        bool failed;
        const char* text;
        int code;
    } checks[] = {
        {in < 0, "\nSelect an input message status to map", 1},
        {st.value2.inputEnabled && v2.inMin < 0, "\nSelect an input minimum value", 8},
        {st.value2.inputEnabled && v2.inMax < 0, "\nSelect an input maximum value", 9},
        {st.value2.outputEnabled && v2.outMin < 0, "\nSelect an output minimum value", 10},
        {st.value2.outputEnabled && v2.outMax < 0, "\nSelect an output maximum value", 11},
        {v1.inMax < v1.inMin, "\nInput value 1 Min is higher than input value 1 Max", 2},
        {v2.inMax < v2.inMin, "\nInput value 2 Min is higher than input value 2 Max", 3},
        // In "Notes transpose" mode these are the octave and semitone indices.
        {v1.outMax < v1.outMin, "\nOutput value 1 Min is higher than output value 1 Max", 6},
        {v2.outMax < v2.outMin, "\nOutput value 2 Min is higher than output value 2 Max", 7},
        {ui.inChannelMax < ui.inChannelMin, "\nInput channel Min is higher than input channel Max", 4},
        {in != kNotesTranspose && in != kGlobalChannelUpdate && ui.outputMessage < 0,
         "\nSelect an output message status to map to", 5},
        {!ui.channelFollow && ui.outChannel < 0, "\nSelect an output channel to map to", 12},
    };
    // A passing state returns the default result: code 0, empty text, ok false.
    for (const auto& c : checks)
        if (c.failed)
            return {c.code, TRANS(c.text)};
    return {};
}

// The warnings of one selected input; false when it has none.
bool filterWarning(const MapperUiState& ui, const MapperContext& ctx, const FilterRow& f, int input,
                   juce::String& text)
{
    const auto fw = ctx.firmware;
    // Inputs below nbUsb are USB ports. `number` is 1-based within its own kind: with nbUsb 4,
    // input 5 is MIDI input 2.
    const bool usb = input < ctx.nbUsb;
    const int number = usb ? input + 1 : input - ctx.nbUsb + 1;
    const int p = input;
    // The output direction of the same port sits after all inputs, matching the in/out numbering
    // of the filter row.
    const int q = ctx.inputs() + input;

    const uint16_t channels = channelsAt(f, p);
    // An empty minimum (-1) starts at channel 0. An empty maximum (-1) means the loop does not
    // run. Bit c is channel c + 1.
    for (int c = std::max(ui.inChannelMin, 0); c <= ui.inChannelMax && c < FilterRules::kChannels; ++c)
        if ((channels >> c) & 1u)
        {
            // The channel fills the first "%d" before `withPort` fills the remaining one with the
            // port number.
            text =
                juce::String(
                    usb ? TRANS("Input channel %d is filtered on USB input %d, this mapper may be affected")
                        : TRANS("Input channel %d is filtered on MIDI input %d, this mapper may be affected"))
                    .replaceFirstOccurrenceOf("%d", juce::String(c + 1));
            text = withPort(text, number);
            return true;
        }

    const uint32_t inStatus = statusAt(f, p);
    // In transpose mode only Note Off (bit 0) and Note On (bit 1) of the input word are tested,
    // each with its own message.
    if (ui.inputMessage == kNotesTranspose)
    {
        if (FilterRules::isStatusBitSet(inStatus, 0))
        {
            text = withPort(
                usb ? TRANS(
                          "Notes Off are filtered on USB input %d, transposing Notes Off will have no effect")
                    : TRANS("Notes Off are filtered on MIDI input %d, transposing Notes Off will have no "
                            "effect"),
                number);
            return true;
        }
        if (FilterRules::isStatusBitSet(inStatus, 1))
        {
            text = withPort(
                usb ? TRANS("Notes On are filtered on USB input %d, transposing Notes On will have no effect")
                    : TRANS(
                          "Notes On are filtered on MIDI input %d, transposing Notes On will have no effect"),
                number);
            return true;
        }
    }

    // Records that an input warning was written, because the output checks below may replace the
    // text and still need to return true.
    bool warned = false;
    if (filtered(inStatus, ui.inputMessage))
    {
        text = quotedName(ui.inputMessage) +
               withPort(usb ? TRANS("' are filtered on USB input %d, this mapper may be affected")
                            : TRANS("' are filtered on MIDI input %d, this mapper may be affected"),
                        number);
        // Without output filters, an input warning is final.
        if (!FirmwareGates::hasOutputFilters(fw))
            return true;
        warned = true;
    }
    // From here on, only the output word of the same port is checked.
    if (!FirmwareGates::hasOutputFilters(fw))
        return warned;

    const uint32_t outStatus = statusAt(f, q);
    // The original message is considered kept only on firmware that supports it.
    const bool keepsOriginal = FirmwareGates::hasMapperKeepOriginal(fw) && ui.keepOriginal;
    if (filtered(outStatus, ui.outputMessage))
    {
        text = quotedName(ui.outputMessage) +
               withPort(usb ? TRANS("' are filtered on USB output %d, this mapper may be affected")
                            : TRANS("' are filtered on MIDI output %d, this mapper may be affected"),
                        number);
        // When the original is kept, the check continues so the input message's own filtering on
        // the output can take over the text.
        if (!keepsOriginal)
            return true;
        warned = true;
    }
    // A kept original message leaves through the output too, so the input message's status is
    // checked against the output word.
    if (keepsOriginal && filtered(outStatus, ui.inputMessage))
    {
        text = quotedName(ui.inputMessage) +
               withPort(usb ? TRANS("' are filtered on USB output %d, and original message is kept, this "
                                    "mapper may be affected")
                            : TRANS("' are filtered on MIDI output %d, and original message is kept, this "
                                    "mapper may be affected"),
                        number);
        return true;
    }
    return warned;
}

// Output and input ranges that do not overlap give a fixed output unless compress/expand is on.
bool rangesApart(const MapperValueUi& out, const MapperValueUi& source)
{
    // Example: output 0..10 and source input 20..127 gives 20 >= 10, so true. When outMin equals
    // outMax, the output is fixed on purpose and no warning is given.
    return (out.outMin >= source.inMax || source.inMin >= out.outMax) && out.outMin != out.outMax;
}

juce::String rangeWarning(const MapperUiState& ui)
{
    const bool transpose = ui.inputMessage == kNotesTranspose;
    // In transpose mode value 1's outputs are octave and semitone indices, not a range, so its
    // overlap test is skipped.
    if (!ui.value1.compressExpand && !transpose)
    {
        const bool fromValue2 = ui.value1.useOtherInput;
        // With use-other-input set, value 1's output is compared with value 2's input range.
        if (rangesApart(ui.value1, fromValue2 ? ui.value2 : ui.value1))
            return fromValue2 ? TRANS("Value 1 Output range does not overlap with Value 2 Input range\nA "
                                      "fixed value 1 "
                                      "output will be generated if compress/expand mode is not used")
                              : TRANS("Value 1 Output range does not overlap with Value 1 Input range\nA "
                                      "fixed value 1 "
                                      "output will be generated if compress/expand mode is not used");
    }
    if (!ui.value2.compressExpand)
    {
        const bool fromValue1 = ui.value2.useOtherInput;
        if (rangesApart(ui.value2, fromValue1 ? ui.value1 : ui.value2))
            return fromValue1 ? TRANS("Value 2 Output range does not overlap with Value 1 Input range\nA "
                                      "fixed value 2 "
                                      "output will be generated if compress/expand mode is not used")
                              : TRANS("Value 2 Output range does not overlap with Value 2 Input range\nA "
                                      "fixed value 2 "
                                      "output will be generated if compress/expand mode is not used");
    }
    // Checked last, so range warnings take precedence over this one.
    if (ui.skip > 0 && ui.keepOriginal)
        return TRANS(
            "Both 'Keep original message' and 'skip notes' are enabled, this will result in notes not "
            "being skipped");
    return {};
}
} // namespace

CheckResult checkMapperStructAndUi(const MapperUiState& ui, const MapperRules::ControlStates& states,
                                   const MapperContext& ctx, const FilterRow& filters)
{
    // A missing port count counts as no device. The result has code 0 and ok false.
    if (ctx.nbUsb <= 0 || ctx.nbMidi <= 0 || !ctx.connected)
        return {0, TRANS("\nNo device connected")};

    // Only this step can return a non-zero code.
    if (auto failed = fieldChecks(ui, states); failed.code != 0)
        return failed;

    if (MapperInputs::disableInputsOn(ui))
        return {0, TRANS("\nMapper is disabled (No MIDI/USB input is selected)")};
    // USB inputs first, then the MIDI side: the check list's order.
    for (int input = 0; input < ctx.inputs() && input < (int)ui.inputChecked.size(); ++input)
    {
        juce::String warning;
        // Only checked inputs are tested. The first input with a warning ends the loop.
        if (ui.inputChecked[(size_t)input] && filterWarning(ui, ctx, filters, input, warning))
            return {0, warning};
    }

    if (auto warning = rangeWarning(ui); warning.isNotEmpty())
        return {0, warning};

    // The only result with ok set.
    if (isMapperWithEffect(ui, ctx))
        return {0, TRANS("\nMapper Ok"), true};
    return {0, TRANS("This mapper has no effect (Output message will be identiqual to input)")};
}

bool isMapperWithEffect(const MapperUiState& ui, const MapperContext& ctx)
{
    const auto fw = ctx.firmware;
    const auto& v1 = ui.value1;
    const auto& v2 = ui.value2;
    const bool transpose = ui.inputMessage == kNotesTranspose;
    // Each test below returns as soon as something changes the message. The order lets later tests
    // assume earlier ones failed, for example that the channel follows the input.
    if (ui.skip > 0)
        return true;
    if (!transpose && ui.inputMessage != ui.outputMessage)
        return true;
    if (!ui.channelFollow || v1.invert || v1.useOtherInput)
        return true;
    if (!transpose && (v1.inMin != v1.outMin || v1.inMax != v1.outMax))
        return true;
    if (FirmwareGates::hasUserCurves(fw) && (v1.curve || v2.curve))
        return true;
    // When neither message carries two data bytes, value 2 differences are ignored and the mapper
    // has no effect.
    if (!transpose && !carriesTwoDataBytes(ui.inputMessage) && !carriesTwoDataBytes(ui.outputMessage))
        return false;
    if (v2.invert || v2.useOtherInput || v2.inMin != v2.outMin || v2.inMax != v2.outMax)
        return true;
    // Octave and semitone indices are combined as octave * 12 + semitone. Any pair other than the
    // no-transpose pair shifts the notes.
    if (transpose && v1.outMin * 12 + v1.outMax !=
                         MapperRules::kNoTransposeOctave * 12 + MapperRules::kNoTransposeSemitone)
        return true;
    // On firmware with global channel update, this input message counts as an effect while channel
    // follow is on.
    if (ui.inputMessage == kGlobalChannelUpdate && FirmwareGates::hasMapperGlobalChannelUpdate(fw))
        return ui.channelFollow;
    return false;
}
} // namespace MapperChecks
