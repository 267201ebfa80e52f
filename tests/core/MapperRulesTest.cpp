/*
 * Checks the enabling rules that force and disable editor controls depending on the chosen message
 * types, toggles and firmware, and the item texts of the channel, octave and semitone boxes. Each
 * test builds a state with most controls switched on, runs applyEnablingRules, and inspects both
 * the corrected state and the returned enabled, shown and title flags. gatedControls is checked
 * separately for which controls each firmware makes available and for the tooltip that asks for an
 * update.
 */
#include <gtest/gtest.h>

#include "processors/core/MapperRules.h"
#include "processors/core/MapperStatus.h"

using namespace MapperRules;
using namespace MapperStatus;

namespace
{
// Uses product 6 on a connected link, so only the firmware varies between tests.
MapperContext context(FirmwareVersion fw)
{
    return MapperContext::fromLink({6, fw, 7.005f}, true);
}

// Everything switched on, so the rules show what they switch off.
MapperUiState everythingOn(int in, int out, const MapperContext& ctx)
{
    // Both values get distinct ranges (10..40 and 50..80) with their toggles on and curves off, so
    // any value a rule copies or resets can be traced to its source.
    MapperUiState ui;
    ui.value1 = {10, 20, 30, 40, true, true, true, true, false, 1};
    ui.value2 = {50, 60, 70, 80, true, true, true, true, false, 2};
    selectInputMessage(ui, in, ctx);
    ui.outputMessage = out;
    ui.keepOriginal = true;
    ui.skip = 25;
    ui.channelFollow = false;
    ui.outChannel = 3;
    return ui;
}
} // namespace

TEST(MapperRules, NotesTranspose)
{
    const auto ctx = context(4.505f);
    // Starts with keep original off so that this case checks the other transpose rules.
    auto ui = everythingOn(kNotesTranspose, 2, ctx);
    ui.keepOriginal = false;
    const auto st = applyEnablingRules(ui, ctx);
    EXPECT_TRUE(st.notesTransposeMode);
    // The output box is cleared and disabled and shows the fixed "Transposed Notes" text instead
    // of an item.
    EXPECT_EQ(ui.outputMessage, -1);
    EXPECT_FALSE(st.outputMessageEnabled);
    EXPECT_EQ(st.outputMessageText, "Transposed Notes");
    // Value 1's outputs go back to octave index 4 ("0") and semitone index 48 ("0"), and its value
    // toggles are cleared and disabled.
    EXPECT_EQ(ui.value1.outMin, 4); // octave "0"
    EXPECT_EQ(ui.value1.outMax, 48);
    EXPECT_FALSE(ui.value1.useOtherInput || ui.value1.follow || ui.value1.invert || ui.value1.compressExpand);
    EXPECT_FALSE(st.value1.useOtherInputEnabled || st.value1.followEnabled || st.value1.invertEnabled ||
                 st.value1.compressExpandEnabled || st.keepOriginalEnabled);
    EXPECT_TRUE(st.skipShown);
    EXPECT_EQ(st.value1Title, "Note -> Transpose");
    EXPECT_EQ(st.value2Title, "Velocity");

    // "Keep original" is switched off with it, and no skip before 2.45.
    ui = everythingOn(kNotesTranspose, -1, context(2.405f));
    applyEnablingRules(ui, context(2.405f));
    EXPECT_FALSE(ui.keepOriginal);
    EXPECT_EQ(ui.skip, 0);
}

TEST(MapperRules, OneDataByteMessages)
{
    const auto ctx = context(4.505f);
    // Both types carry a single data byte, so the value 2 side has nothing to map.
    auto ui = everythingOn(3, 5, ctx); // Prog Change -> Chann Aftertouch
    const auto st = applyEnablingRules(ui, ctx);
    EXPECT_FALSE(st.value2.inputEnabled);
    // The disabled value 2 input is forced to the full 0..127 range, and neither value may take
    // the other input.
    EXPECT_EQ(ui.value2.inMin, 0);
    EXPECT_EQ(ui.value2.inMax, 127);
    EXPECT_FALSE(ui.value1.useOtherInput);
    EXPECT_FALSE(st.value1.useOtherInputEnabled);
    EXPECT_FALSE(ui.value2.useOtherInput);
    EXPECT_FALSE(st.value2.outputEnabled || st.value2.followEnabled || st.value2.invertEnabled ||
                 st.value2.compressExpandEnabled || st.value2.useOtherInputEnabled);
    EXPECT_FALSE(st.skipShown);
    EXPECT_EQ(st.value1Title, "Patch -> Pressure");
    EXPECT_EQ(st.value2Title, "Not used -> Not used");
}

TEST(MapperRules, FilterMessageAndGlobalChannelUpdate)
{
    const auto ctx = context(4.505f);
    // With "Filter message" as output nothing is sent, so keep original, the output channel
    // settings and the value output, curve and follow controls are all disabled.
    auto ui = everythingOn(0, kFilterMessage, ctx);
    auto st = applyEnablingRules(ui, ctx);
    EXPECT_FALSE(ui.keepOriginal);
    EXPECT_FALSE(st.keepOriginalEnabled || st.outChannelEnabled || st.channelFollowEnabled ||
                 st.transposeChannelEnabled || st.value1.outputEnabled || st.value2.curveEnabled ||
                 st.value1.followEnabled || st.value2.useOtherInputEnabled);
    EXPECT_FALSE(st.skipShown);
    EXPECT_EQ(st.value1Title, "Note"); // no output type to name

    // Global channel update keeps the output channel and transposition but drops the output type,
    // channel follow and the value controls.
    ui = everythingOn(kGlobalChannelUpdate, 2, ctx);
    ui.channelFollow = true;
    st = applyEnablingRules(ui, ctx);
    EXPECT_EQ(ui.outputMessage, -1);
    EXPECT_EQ(st.outputMessageText, "Global ch. update");
    EXPECT_FALSE(ui.channelFollow);
    EXPECT_FALSE(st.channelFollowEnabled || st.value1.inputEnabled || st.value2.outputEnabled ||
                 st.keepOriginalEnabled || st.value1.curveEnabled);
    EXPECT_TRUE(st.outChannelEnabled);
    EXPECT_TRUE(st.transposeChannelEnabled);
    EXPECT_TRUE(st.keepTitles);
}

TEST(MapperRules, FollowCurvesAndChannel)
{
    const auto ctx = context(4.505f);
    // Value 1 takes the other input while value 2 follows its own input, so the follow results can
    // be told apart by the 10..20 versus 50..60 ranges.
    auto ui = everythingOn(0, 2, ctx);
    ui.value1.invert = ui.value2.invert = false;
    ui.value2.useOtherInput = false;
    ui.channelFollow = true;
    auto st = applyEnablingRules(ui, ctx);
    // Value 1 follows input value 2, value 2 its own input; both outputs show what they follow.
    EXPECT_EQ(ui.value1.outMin, 50);
    EXPECT_EQ(ui.value1.outMax, 60);
    EXPECT_EQ(ui.value2.outMin, 50);
    EXPECT_FALSE(st.value1.outputEnabled || st.value1.compressExpandEnabled);
    EXPECT_EQ(ui.outChannel, -1); // the box shows the input channel range instead
    EXPECT_FALSE(st.outChannelEnabled);
    EXPECT_EQ(st.value1Title, "Note -> Control");
    EXPECT_EQ(st.value2Title, "Velocity -> Amount");

    // Turning value 2's curve on clears and disables its follow and swaps the output range for the
    // curve box.
    ui.value2.curve = true;
    st = applyEnablingRules(ui, ctx);
    EXPECT_FALSE(ui.value2.follow);
    EXPECT_FALSE(st.value2.followEnabled);
    EXPECT_FALSE(st.value2.outputShown);
    EXPECT_TRUE(st.value2.curveBoxShown);

    // Curves need 3.85: below, the toggle is off and disabled.
    const auto old = context(3.805f);
    ui.value2.curve = true;
    st = applyEnablingRules(ui, old);
    EXPECT_FALSE(ui.value2.curve);
    EXPECT_FALSE(st.value2.curveEnabled);
}

TEST(MapperRules, FirmwareGatesAndTheirTooltips)
{
    // At 1.0 the gated controls are switched off in the state as well as disabled, and skip falls
    // back to 0.
    const auto ctx = context(1.005f);
    auto ui = everythingOn(0, 2, ctx);
    ui.transposeChannel = true;
    const auto st = applyEnablingRules(ui, ctx);
    EXPECT_FALSE(ui.keepOriginal || ui.transposeChannel || ui.value1.compressExpand ||
                 ui.value2.compressExpand);
    EXPECT_EQ(ui.skip, 0);
    EXPECT_FALSE(st.keepOriginalEnabled || st.transposeChannelEnabled || st.value1.compressExpandEnabled);

    // The suffix that unavailable controls add to their tooltips on a known older firmware.
    const juce::String update = "\n\nYou need to update your device firmware to enable this feature";
    const auto at10 = gatedControls(1.005f);
    EXPECT_FALSE(at10.keepOriginal.available);
    EXPECT_EQ(at10.keepOriginal.tooltip, "Check if the orginal message must be kept" + update);
    EXPECT_EQ(at10.curve1.tooltip, "Curves" + update);
    EXPECT_EQ(at10.compressExpand2.tooltip,
              "Check to compress/expand output value 2 from input range to output range" + update);
    // At 1.1 keep original and transposition become available and lose the suffix, while skip is
    // still unavailable.
    const auto at11 = gatedControls(1.105f);
    EXPECT_TRUE(at11.keepOriginal.available);
    EXPECT_TRUE(at11.transposeChannel.available);
    EXPECT_EQ(at11.transposeChannel.tooltip, "Check to transpose incoming MIDI channel");
    EXPECT_FALSE(at11.skip.available);
    const auto at39 = gatedControls(3.905f);
    EXPECT_TRUE(at39.curve2.available);
    EXPECT_EQ(at39.curve2.tooltip, "Select curve to use for Output Value 2");
    // Without a known release the controls are off, but no update is asked for.
    EXPECT_EQ(gatedControls({}).skip.tooltip, "Select the amount of skipped notes");
    EXPECT_FALSE(gatedControls({}).skip.available);
}

TEST(MapperRules, ItemTexts)
{
    // With transposition, item i reads 15 - i (0 gives "+15", 15 gives "0", 30 gives "-15").
    // Without it, item i reads channel i + 1, and items past the box give an empty text.
    EXPECT_EQ(outputChannelItemText(0, true), "+15");
    EXPECT_EQ(outputChannelItemText(15, true), "0");
    EXPECT_EQ(outputChannelItemText(30, true), "-15");
    EXPECT_EQ(outputChannelItemText(15, false), "16");
    EXPECT_EQ(outputChannelItemText(16, false), "");
    // Octave item i reads i - 4 and semitone item i reads i - 48; 97 is past the semitone box and
    // gives an empty text.
    EXPECT_EQ(octaveItemText(0), "-4");
    EXPECT_EQ(octaveItemText(4), "0");
    EXPECT_EQ(octaveItemText(8), "+4");
    EXPECT_EQ(semitoneItemText(96), "+48");
    EXPECT_EQ(semitoneItemText(97), "");
}
