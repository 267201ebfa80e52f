/*
 * Brings a MapperUiState into a form the mapper rules allow and reports which controls are enabled
 * and shown. `applyEnablingRules` works in a fixed order. It first removes check marks that have
 * no bit and message items this firmware lacks, then applies the firmware gates. Next come the
 * rules for Notes transpose, one-data-byte messages, Filter message, Global channel update, curves
 * and channel follow. `keepSelections` then empties any box selection that is out of range, and
 * following outputs copy their input ranges after that. The titles are set last from the final
 * message items. The item-text helpers and `gatedControls` supply box texts and firmware tooltips
 * for the same editor.
 */
#include "processors/core/MapperRules.h"

#include "processors/core/MapperInputs.h"
#include "processors/core/MapperStatus.h"

namespace MapperRules
{
namespace
{
using namespace MapperStatus;

bool inRange(int v, int items)
{
    return v >= 0 && v < items;
}

// A selection the box does not hold leaves it empty.
void dropUnknown(int& item, int items)
{
    if (!inRange(item, items))
        item = -1;
}

// transposeMode switches the value 1 output boxes to the octave (0..8) and semitone (0..96) ranges
// instead of 0..127.
void keepSelections(MapperUiState& ui, bool transposeMode)
{
    for (auto* v : {&ui.value1, &ui.value2})
    {
        dropUnknown(v->inMin, kValueItems);
        dropUnknown(v->inMax, kValueItems);
        dropUnknown(v->userCurve, kUserCurves);
        if (v->userCurve < 0)
            v->userCurve = 0; // the box always shows a curve once a block was shown
    }
    dropUnknown(ui.value1.outMin, transposeMode ? kOctaveItems : kValueItems);
    dropUnknown(ui.value1.outMax, transposeMode ? kSemitoneItems : kValueItems);
    dropUnknown(ui.value2.outMin, kValueItems);
    dropUnknown(ui.value2.outMax, kValueItems);
    dropUnknown(ui.inChannelMin, kChannelItems);
    dropUnknown(ui.inChannelMax, kChannelItems);
    dropUnknown(ui.outChannel, outputChannelItems(ui.transposeChannel));
    // An out-of-range skip falls back to 0 ("None") rather than -1, since the skip box holds a
    // percent with 0 as its first item.
    if (ui.skip < 0 || ui.skip > kMaxSkip)
        ui.skip = 0;
}

// Each gate the firmware lacks clears the toggle in the state and disables its control, so the
// state carries none of those features. Skip has no enable flag here; whether it is shown is
// decided later in `skipShown`.
void applyGates(MapperUiState& ui, ControlStates& st, FirmwareVersion fw)
{
    if (!FirmwareGates::hasMapperKeepOriginal(fw))
    {
        ui.keepOriginal = false;
        st.keepOriginalEnabled = false;
    }
    if (!FirmwareGates::hasMapperChannelTranspose(fw))
    {
        ui.transposeChannel = false;
        st.transposeChannelEnabled = false;
    }
    if (!FirmwareGates::hasMapperNoteSkip(fw))
        ui.skip = 0;
    const bool compress = FirmwareGates::hasMapperCompressExpand(fw);
    const bool curves = FirmwareGates::hasUserCurves(fw);
    for (auto [v, c] : {std::pair{&ui.value1, &st.value1}, std::pair{&ui.value2, &st.value2}})
    {
        if (!compress)
        {
            v->compressExpand = false;
            c->compressExpandEnabled = false;
        }
        if (!curves)
        {
            v->curve = false;
            c->curveEnabled = false;
        }
    }
}

// Only disables the mode controls of one value; the toggles in the state keep their values, and
// the input boxes and curve box visibility are untouched.
void disableValueModes(ValueControls& c)
{
    c.outputEnabled = false;
    c.followEnabled = false;
    c.invertEnabled = false;
    c.useOtherInputEnabled = false;
    c.compressExpandEnabled = false;
    c.curveEnabled = false;
}

void setTitles(const MapperUiState& ui, ControlStates& st)
{
    // Rows are input message items 0..7 (Notes transpose last); column 0 titles value 1 and column
    // 1 titles value 2.
    static const char* const inTitles[][2] = {
        {"Note", "Velocity"},     {"Note", "Velocity"},
        {"Control", "Amount"},    {"Patch", "Not used"},
        {"Bend LSB", "Bend MSB"}, {"Pressure", "Not used"},
        {"Note", "Pressure"},     {"Note -> Transpose", "Velocity"},
    };
    // Rows are output items 0..6; Filter message (7) has no row and adds no suffix. Example: input
    // Ctrl Change (2) and output Note On (0) give "Control -> Note" and "Amount -> Velocity".
    static const char* const outTitles[][2] = {
        {" -> Note", " -> Velocity"},  {" -> Note", " -> Velocity"},     {" -> Control", " -> Amount"},
        {" -> Patch", " -> Not used"}, {" -> Bend LSB", " -> Bend MSB"}, {" -> Pressure", " -> Not used"},
        {" -> Note", " -> Pressure"},
    };
    // Returns before touching the title strings, so the editor must honour keepTitles rather than
    // read value1Title and value2Title.
    if (ui.inputMessage == kGlobalChannelUpdate)
    {
        st.keepTitles = true;
        return;
    }
    st.value1Title = TRANS("Value 1");
    st.value2Title = TRANS("Value 2");
    // The range check covers an empty input box (-1) and item 8, both of which leave the plain
    // "Value 1" and "Value 2".
    if (inRange(ui.inputMessage, kNotesTranspose + 1))
    {
        st.value1Title = TRANS(inTitles[ui.inputMessage][0]);
        st.value2Title = TRANS(inTitles[ui.inputMessage][1]);
    }
    // The bound of kStatusTypes excludes Filter message and an empty box, which add no suffix.
    if (inRange(ui.outputMessage, kStatusTypes))
    {
        st.value1Title += TRANS(outTitles[ui.outputMessage][0]);
        st.value2Title += TRANS(outTitles[ui.outputMessage][1]);
    }
}
} // namespace

int outputChannelItems(bool transposeChannel)
{
    return transposeChannel ? kTransposeItems : kChannelItems;
}

juce::String outputChannelItemText(int item, bool transposeChannel)
{
    if (!inRange(item, outputChannelItems(transposeChannel)))
        return {};
    if (!transposeChannel)
        return juce::String(item + 1);
    // Example: item 0 gives "+15", 14 gives "+1", 15 gives "0", 16 gives "-1" and 30 gives "-15".
    if (item < 15)
        return "+" + juce::String(15 - item);
    return item == 15 ? juce::String("0") : "-" + juce::String(item - 15);
}

juce::String octaveItemText(int index)
{
    // Index 4 is zero; index 0 gives "-4" and index 8 gives "+4", with the sign added by %+d.
    return inRange(index, kOctaveItems)
               ? (index == 4 ? juce::String("0") : juce::String::formatted("%+d", index - 4))
               : juce::String();
}

juce::String semitoneItemText(int index)
{
    // Index 48 is zero; index 0 gives "-48" and index 96 gives "+48".
    return inRange(index, kSemitoneItems)
               ? (index == 48 ? juce::String("0") : juce::String::formatted("%+d", index - 48))
               : juce::String();
}

void selectInputMessage(MapperUiState& ui, int index, const MapperContext& ctx)
{
    const bool wasTranspose = ui.inputMessage == kNotesTranspose;
    // An index beyond what this firmware's box holds leaves the box empty (-1).
    ui.inputMessage = inRange(index, inputMessageItems(ctx.firmware)) ? index : -1;
    const bool isTranspose = ui.inputMessage == kNotesTranspose;
    // Resets happen only on a transition, so selecting Notes transpose again keeps the chosen
    // octave and semitone. On entry, octave 4 and semitone 48 both read "0".
    if (isTranspose && !wasTranspose)
    {
        ui.value1.outMin = kNoTransposeOctave;
        ui.value1.outMax = kNoTransposeSemitone;
    }
    else if (wasTranspose && !isTranspose)
    {
        ui.value1.outMin = 0;
        ui.value1.outMax = kValueItems - 1;
    }
}

ControlStates applyEnablingRules(MapperUiState& ui, const MapperContext& ctx)
{
    ControlStates st;
    const auto fw = ctx.firmware;

    // Check marks only on inputs that have a bit.
    for (int i = 0; i < (int)ui.inputChecked.size(); ++i)
        if (ui.inputChecked[(size_t)i] && !MapperInputs::inputAt(ctx, i).selectable())
            ui.inputChecked[(size_t)i] = false;

    // Invalid message items are cleared before the gates and rules below read them.
    if (!inRange(ui.inputMessage, inputMessageItems(fw)))
        ui.inputMessage = -1;
    if (!inRange(ui.outputMessage, outputMessageItems(fw)))
        ui.outputMessage = -1;
    // Gates run before the message rules, so the rules see gated toggles already off.
    applyGates(ui, st, fw);

    const int in = ui.inputMessage;
    const bool transpose = in == kNotesTranspose;
    // Both modes need their item selected and their firmware gate.
    const bool global = in == kGlobalChannelUpdate && FirmwareGates::hasMapperGlobalChannelUpdate(fw);
    const bool filterOut = ui.outputMessage == kFilterMessage && FirmwareGates::hasMapperFilterMessage(fw);
    st.notesTransposeMode = transpose;

    // With no input message, the value 2 input boxes are disabled.
    if (in < 0)
        st.value2.inputEnabled = false;
    // Both modes fix the output, so the output message box is emptied, disabled and shows a fixed
    // text instead.
    if (transpose || global)
    {
        ui.outputMessage = -1;
        st.outputMessageEnabled = false;
        st.outputMessageText = transpose ? TRANS("Transposed Notes") : TRANS("Global ch. update");
    }
    // In Notes transpose, value 1's outputs hold an octave and a semitone. The toggles that would
    // reshape value 1 or keep the original message are therefore cleared and disabled.
    if (transpose)
    {
        ui.value1.useOtherInput = false;
        ui.value1.follow = false;
        ui.value1.invert = false;
        ui.keepOriginal = false;
        ui.value1.compressExpand = false;
        st.value1.useOtherInputEnabled = false;
        st.value1.followEnabled = false;
        st.value1.invertEnabled = false;
        st.keepOriginalEnabled = false;
        st.value1.compressExpandEnabled = false;
    }
    // Example: Prog Change (3) has status 0xC0 and one data byte. Value 2's input is fixed to
    // 0..127 and disabled, and value 1 cannot use input value 2. Items 7 and 8 are excluded by the
    // bound.
    if (in >= 0 && in < kStatusTypes && !hasTwoDataBytes(in))
    {
        ui.value2.inMin = 0;
        ui.value2.inMax = kValueItems - 1;
        st.value2.inputEnabled = false;
        ui.value1.useOtherInput = false;
        st.value1.useOtherInputEnabled = false;
    }
    // The same applies on the output side: a one-data-byte output message pins value 2's outputs
    // to 0..127 and disables every value 2 output control.
    if (ui.outputMessage >= 0 && ui.outputMessage < kStatusTypes && !hasTwoDataBytes(ui.outputMessage))
    {
        ui.value2.outMin = 0;
        ui.value2.outMax = kValueItems - 1;
        ui.value2.useOtherInput = false;
        st.value2.outputEnabled = false;
        st.value2.useOtherInputEnabled = false;
        st.value2.followEnabled = false;
        st.value2.invertEnabled = false;
        st.value2.compressExpandEnabled = false;
    }
    // Filter message drops the matching messages, so every output-side control is disabled; apart
    // from keepOriginal, the toggles keep their values.
    if (filterOut)
    {
        ui.keepOriginal = false;
        disableValueModes(st.value1);
        disableValueModes(st.value2);
        st.keepOriginalEnabled = false;
        st.outChannelEnabled = false;
        st.channelFollowEnabled = false;
        st.transposeChannelEnabled = false;
    }
    // Global channel update uses neither value, so both values' input boxes and modes are
    // disabled, and channel follow is cleared.
    if (global)
    {
        st.value1.inputEnabled = false;
        st.value2.inputEnabled = false;
        disableValueModes(st.value1);
        disableValueModes(st.value2);
        st.keepOriginalEnabled = false;
        ui.channelFollow = false;
        st.channelFollowEnabled = false;
    }
    // A curve replaces the value's output boxes, so the value cannot follow its input.
    for (auto [v, c] : {std::pair{&ui.value1, &st.value1}, std::pair{&ui.value2, &st.value2}})
        if (v->curve)
        {
            v->follow = false;
            c->outputShown = false;
            c->curveBoxShown = true;
        }
    if (ui.value2.curve)
        st.value2.followEnabled = false;

    // The output channel box shows the input channel range while the channel follows the input.
    if (ui.channelFollow)
    {
        ui.transposeChannel = false;
        ui.outChannel = -1;
        st.outChannelEnabled = false;
    }
    // Runs after every rule above has set its values and before the follow copies. A followed
    // output therefore takes the input selection as already checked, -1 included. Value 1 in
    // transpose mode had follow cleared above, so its octave and semitone are never overwritten.
    keepSelections(ui, transpose);

    // Following outputs show the input range they follow and are not edited.
    const auto follow = [](MapperValueUi& v, const MapperValueUi& source, ValueControls& c)
    {
        if (!v.follow)
            return;
        v.outMin = source.inMin;
        v.outMax = source.inMax;
        c.outputEnabled = false;
        c.compressExpandEnabled = false;
    };
    // With "Use input value 2", value 1's outputs copy value 2's input range; otherwise they copy
    // their own input range.
    follow(ui.value1, ui.value1.useOtherInput ? ui.value2 : ui.value1, st.value1);
    follow(ui.value2, ui.value2.useOtherInput ? ui.value1 : ui.value2, st.value2);

    // The skip box is shown only for Note On (item 0) or Notes transpose, on firmware with note
    // skip, and not while the original is kept or messages are filtered.
    st.skipShown =
        (in == 0 || transpose) && FirmwareGates::hasMapperNoteSkip(fw) && !ui.keepOriginal && !filterOut;
    // Titles use the final message items; with Notes transpose or Global channel update the output
    // message is already -1 at this point.
    setTitles(ui, st);
    return st;
}

// Returns each gated control's availability and the tooltip to show for the given firmware.
GatedControls gatedControls(FirmwareVersion fw)
{
    const bool known = FirmwareGates::isKnownRelease(fw);
    const juce::String update = TRANS("\n\nYou need to update your device firmware to enable this feature");
    // When no release is known, the normal tooltip is kept even for an unavailable control, so the
    // update request appears only when a release is known.
    const auto gated = [&](bool available, const juce::String& normal, const juce::String& below) {
        return GatedControl{available, available || !known ? normal : below};
    };
    const bool keep = FirmwareGates::hasMapperKeepOriginal(fw);
    const bool transpose = FirmwareGates::hasMapperChannelTranspose(fw);
    const bool skip = FirmwareGates::hasMapperNoteSkip(fw);
    const bool compress = FirmwareGates::hasMapperCompressExpand(fw);
    const bool curves = FirmwareGates::hasUserCurves(fw);
    // "%d" is replaced after translation, so translated texts keep the placeholder.
    const auto compressText = [](int v)
    {
        return TRANS("Check to compress/expand output value %d from input range to output range")
            .replace("%d", juce::String(v));
    };
    return {
        gated(keep, TRANS("Check if the orginal message must be kept"),
              TRANS("Check if the orginal message must be kept") + update),
        gated(transpose, TRANS("Check to transpose incoming MIDI channel"),
              TRANS("Check to transpose incoming MIDI channel") + update),
        gated(skip, TRANS("Select the amount of skipped notes"),
              TRANS("Select the amount of skipped notes") + update),
        gated(curves, TRANS("Select curve to use for Output Value 1"), TRANS("Curves") + update),
        gated(curves, TRANS("Select curve to use for Output Value 2"), TRANS("Curves") + update),
        gated(compress, compressText(1), compressText(1) + update),
        gated(compress, compressText(2), compressText(2) + update),
    };
}
} // namespace MapperRules
