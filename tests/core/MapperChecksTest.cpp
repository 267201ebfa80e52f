/*
 * Checks MapperChecks, which validates one mapper's UI state against the firmware and the current
 * slot's channel and status filters and returns a code, a text and an ok flag, together with
 * isMapperWithEffect, which decides whether a mapper changes anything. Rig decodes the firmware's
 * default mapper words into a UI state and turns it into Note On to Control Change on USB input 1.
 * Each case edits the rig, then runs the same enabling rules the editor applies before checking.
 * Refusals carry a non-zero code; warnings and a disabled mapper return code 0 with their text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "device/core/FactoryDefaults.h"
#include "processors/core/MapperChecks.h"
#include "processors/core/MapperCodec.h"
#include "processors/core/MapperStatus.h"

using namespace MapperStatus;

namespace
{
// One mapper of an editor and the current slot's filters, as the editor checks them.
struct Rig
{
    MapperContext ctx;
    MapperUiState ui;
    // Filter words indexed by input/output direction, with zero meaning nothing filtered. A
    // channel filter warns only when the filtered channel lies inside the mapper's zero-based
    // input channel range: 0x0004 is channel index 2, outside a range that starts at 3.
    uint16_t channels[SnvCapacity::kPortDirections] = {};
    uint32_t status[SnvCapacity::kPortDirections] = {};

    Rig(int product, FirmwareVersion fw)
    {
        ctx = MapperContext::fromLink({product, fw, 7.005f}, true);
        uint32_t words[SnvCapacity::kMapperWords];
        // Starts from the firmware's default words, so each case differs from a stored default
        // only by its own edit.
        FactoryDefaults::mapperDefaultWords(fw, words);
        ui = MapperCodec::updateUiFromMapperStruct(std::span<const uint32_t, 6>(words), ctx);
        // A Note On -> Ctrl Change mapper on USB input 1.
        ui.inputMessage = 0;
        ui.outputMessage = 2;
        ui.inputChecked[0] = true;
    }

    MapperChecks::CheckResult check()
    {
        // The enabling rules run on a copy, so the rig's state keeps the case's edits while the
        // check sees the boxes as the editor shows them, disabled ones included.
        auto shown = ui;
        const auto states = MapperRules::applyEnablingRules(shown, ctx);
        return MapperChecks::checkMapperStructAndUi(shown, states, ctx, {channels, status});
    }
};

constexpr uint32_t bit(int b)
{
    return 1u << b;
}
} // namespace

TEST(MapperChecks, EdgeCases)
{
    // These are exact texts: ok starts with a newline like the refusal texts, while noEffect and
    // the filter warnings do not.
    const juce::String ok = "\nMapper Ok";
    const juce::String noEffect = "This mapper has no effect (Output message will be identiqual to input)";
    const struct
    {
        const char* name;
        int product;
        float fw;
        std::function<void(Rig&)> change;
        // Non-zero codes name a refusal (1 input message, 2 to 4 and 6 to 7 reversed ranges, 5
        // output message, 8 to 11 empty boxes, 12 output channel); 0 covers success, warnings and
        // a disabled mapper.
        int code;
        // When both an input filter and an output filter apply, the output warning's text is
        // returned. Output warnings need firmware 0.6 and the keep-original warning needs 1.1.
        juce::String text;
    } cases[] = {
        {"not connected", 2, 4.505f, [](Rig& s) { s.ctx.connected = false; }, 0, "\nNo device connected"},
        {"no input message", 2, 4.505f, [](Rig& s) { s.ui.inputMessage = -1; }, 1,
         "\nSelect an input message status to map"},
        {"input value 2 min empty", 2, 4.505f, [](Rig& s) { s.ui.value2.inMin = -1; }, 8,
         "\nSelect an input minimum value"},
        {"input value 2 max empty", 2, 4.505f, [](Rig& s) { s.ui.value2.inMax = -1; }, 9,
         "\nSelect an input maximum value"},
        {"output value 2 min empty", 2, 4.505f,
         [](Rig& s) { s.ui.value2.follow = false, s.ui.value2.outMin = -1; }, 10,
         "\nSelect an output minimum value"},
        {"output value 2 max empty", 2, 4.505f,
         [](Rig& s) { s.ui.value2.follow = false, s.ui.value2.outMax = -1; }, 11,
         "\nSelect an output maximum value"},
        // A disabled box is not asked for a value: Program Change has no value 2.
        {"one data byte", 2, 4.505f, [](Rig& s) { s.ui.inputMessage = 3, s.ui.value2.inMin = -1; }, 0, ok},
        {"input value 1 min above max", 2, 4.505f,
         [](Rig& s) { s.ui.value1.inMin = 90, s.ui.value1.inMax = 10; }, 2,
         "\nInput value 1 Min is higher than input value 1 Max"},
        {"input value 2 min above max", 2, 4.505f,
         [](Rig& s) { s.ui.value2.inMin = 90, s.ui.value2.inMax = 10; }, 3,
         "\nInput value 2 Min is higher than input value 2 Max"},
        {"output value 1 min above max", 2, 4.505f,
         [](Rig& s) { s.ui.value1.follow = false, s.ui.value1.outMin = 5, s.ui.value1.outMax = 4; }, 6,
         "\nOutput value 1 Min is higher than output value 1 Max"},
        {"semitone index below octave index", 2, 4.505f,
         [](Rig& s)
         {
             // The semitone index is checked against the octave index as an output min/max pair,
             // so an outMax of 3 below it gives code 6 like any reversed output range.
             MapperRules::selectInputMessage(s.ui, kNotesTranspose, s.ctx);
             s.ui.value1.outMax = 3;
         },
         6, "\nOutput value 1 Min is higher than output value 1 Max"},
        {"output value 2 min above max", 2, 4.505f,
         [](Rig& s) { s.ui.value2.follow = false, s.ui.value2.outMin = 5, s.ui.value2.outMax = 4; }, 7,
         "\nOutput value 2 Min is higher than output value 2 Max"},
        {"channel min above max", 2, 4.505f, [](Rig& s) { s.ui.inChannelMin = 4, s.ui.inChannelMax = 3; }, 4,
         "\nInput channel Min is higher than input channel Max"},
        {"no output message", 2, 4.505f, [](Rig& s) { s.ui.outputMessage = -1; }, 5,
         "\nSelect an output message status to map to"},
        {"no output channel", 2, 4.505f, [](Rig& s) { s.ui.channelFollow = false; }, 12,
         "\nSelect an output channel to map to"},
        {"no input", 2, 4.505f, [](Rig& s) { s.ui.inputChecked[0] = false; }, 0,
         "\nMapper is disabled (No MIDI/USB input is selected)"},

        // Filters on the mapper's ports warn, and the mapper is still written.
        {"channel 3 filtered on USB input 1", 2, 4.505f, [](Rig& s) { s.channels[0] = 0x0004; }, 0,
         "Input channel 3 is filtered on USB input 1, this mapper may be affected"},
        {"filtered channel outside the range", 2, 4.505f,
         [](Rig& s) { s.channels[0] = 0x0004, s.ui.inChannelMin = 3; }, 0, ok},
        // PelvMIDI Pro has 16 USB inputs: MIDI input 1 is input 16, its output in/out index 30 + 16.
        {"MIDI input 1 after 16 USB inputs", 4, 4.505f,
         [](Rig& s) { s.ui.inputChecked = {}, s.ui.inputChecked[16] = true, s.channels[16] = 0x8000; }, 0,
         "Input channel 16 is filtered on MIDI input 1, this mapper may be affected"},
        {"Note On filtered on MIDI output 1", 4, 4.505f,
         [](Rig& s) {
             // On product 4, MIDI input 1 is input 16 and its output is direction 30 + 16 = 46;
             // status bit 1 there filters Note On, now the output message.
             s.ui.inputChecked = {}, s.ui.inputChecked[16] = true, s.ui.outputMessage = 0,
             s.status[46] = bit(1);
         },
         0, "'Note On' are filtered on MIDI output 1, this mapper may be affected"},
        {"Notes Off filtered for a transposition", 2, 4.505f,
         [](Rig& s)
         {
             MapperRules::selectInputMessage(s.ui, kNotesTranspose, s.ctx);
             // With both Note Off and Note On bits set, the text returned is the Notes Off one.
             s.status[0] = bit(0) | bit(1);
         },
         0, "Notes Off are filtered on USB input 1, transposing Notes Off will have no effect"},
        {"Notes On filtered for a transposition", 2, 4.505f,
         [](Rig& s)
         {
             MapperRules::selectInputMessage(s.ui, kNotesTranspose, s.ctx);
             s.status[0] = bit(1);
         },
         0, "Notes On are filtered on USB input 1, transposing Notes On will have no effect"},
        {"input message filtered", 2, 4.505f, [](Rig& s) { s.status[0] = bit(1); }, 0,
         "'Note On' are filtered on USB input 1, this mapper may be affected"},
        // TavoMIDI Pro has 11 inputs: the output of USB input 1 is in/out index 11.
        {"output message filtered", 2, 4.505f, [](Rig& s) { s.status[11] = bit(4); }, 0,
         "'Ctrl Change' are filtered on USB output 1, this mapper may be affected"},
        {"both filtered: the output warning is shown last", 2, 4.505f,
         [](Rig& s) { s.status[0] = bit(1), s.status[11] = bit(4); }, 0,
         "'Ctrl Change' are filtered on USB output 1, this mapper may be affected"},
        {"firmware 0.5: input warnings only", 2, 0.505f,
         [](Rig& s) { s.status[0] = bit(1), s.status[11] = bit(4); }, 0,
         "'Note On' are filtered on USB input 1, this mapper may be affected"},
        {"firmware 0.5: no output warning", 2, 0.505f, [](Rig& s) { s.status[11] = bit(4); }, 0, ok},
        {"original kept and filtered on the output", 2, 1.105f,
         [](Rig& s) { s.ui.keepOriginal = true, s.status[11] = bit(1); }, 0,
         "'Note On' are filtered on USB output 1, and original message is kept, this mapper may be affected"},
        {"firmware 1.0: no 'original message is kept' warning", 2, 1.005f,
         [](Rig& s) { s.ui.keepOriginal = true, s.status[11] = bit(1); }, 0, ok},
        // An empty message box names no message: a System Reset filter does not concern it.
        {"global channel update beside a System Reset filter", 2, 4.505f,
         [](Rig& s)
         {
             s.ui.inputMessage = kGlobalChannelUpdate;
             // Channel follow is off, so an output channel must be set, otherwise code 12 would
             // come first.
             s.ui.channelFollow = false;
             s.ui.outChannel = 3;
             s.status[0] = bit(17);
             s.status[11] = bit(17);
         },
         0, ok},

        // Ranges that do not overlap without compress/expand, and skip beside "Keep original".
        {"value 1 ranges apart", 2, 4.505f,
         [](Rig& s)
         {
             // Without compress/expand, a value 1 input of 0..50 and an output of 60..70 share no
             // value, so only a fixed output could result.
             s.ui.value1.follow = false, s.ui.value1.compressExpand = false;
             s.ui.value1.inMin = 0, s.ui.value1.inMax = 50, s.ui.value1.outMin = 60, s.ui.value1.outMax = 70;
         },
         0,
         "Value 1 Output range does not overlap with Value 1 Input range\nA fixed value 1 output will be "
         "generated if "
         "compress/expand mode is not used"},
        {"value 1 from value 2 ranges apart", 2, 4.505f,
         [](Rig& s)
         {
             // With useOtherInput, the value 1 output range is compared with value 2's input range
             // instead.
             s.ui.value1.follow = false, s.ui.value1.compressExpand = false, s.ui.value1.useOtherInput = true;
             s.ui.value2.inMin = 0, s.ui.value2.inMax = 50, s.ui.value1.outMin = 60, s.ui.value1.outMax = 70;
         },
         0,
         "Value 1 Output range does not overlap with Value 2 Input range\nA fixed value 1 output will be "
         "generated if "
         "compress/expand mode is not used"},
        {"a fixed output value is no overlap fault", 2, 4.505f,
         [](Rig& s)
         {
             s.ui.value1.follow = false, s.ui.value1.compressExpand = false;
             // outMin equal to outMax is a deliberate fixed value and raises no overlap warning.
             s.ui.value1.inMin = 0, s.ui.value1.inMax = 50, s.ui.value1.outMin = 60, s.ui.value1.outMax = 60;
         },
         0, ok},
        {"value 2 ranges apart", 2, 4.505f,
         [](Rig& s)
         {
             s.ui.value2.follow = false, s.ui.value2.compressExpand = false;
             // A value 2 input of 100..127 and an output of 0..99 share no value.
             s.ui.value2.inMin = 100, s.ui.value2.inMax = 127, s.ui.value2.outMin = 0,
             s.ui.value2.outMax = 99;
         },
         0,
         "Value 2 Output range does not overlap with Value 2 Input range\nA fixed value 2 output will be "
         "generated if "
         "compress/expand mode is not used"},
        {"skip beside keep original", 2, 4.505f, [](Rig& s) { s.ui.skip = 10, s.ui.keepOriginal = true; }, 0,
         "Both 'Keep original message' and 'skip notes' are enabled, this will result in notes not being "
         "skipped"},

        // Final verdict.
        {"Note On to Note On, all followed", 2, 4.505f, [](Rig& s) { s.ui.outputMessage = 0; }, 0, noEffect},
        {"Note On to Ctrl Change", 2, 4.505f, [](Rig&) {}, 0, ok},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig s(c.product, c.fw);
        c.change(s);
        const auto result = s.check();
        // Every case checks all three fields; ok must be true exactly when the text is the plain
        // ok text, so code 0 with a warning or a disabled mapper still reports not ok.
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.ok, c.text == ok);
    }
}

TEST(MapperChecks, AnInvalidEditStaysInTheBlockUntilFixed)
{
    // Encodes straight from the rig's state without running the enabling rules, to show that the
    // codec stores values the check refuses.
    Rig s(2, 4.505f);
    uint32_t words[SnvCapacity::kMapperWords];
    FactoryDefaults::mapperDefaultWords(s.ctx.firmware, words);
    std::span<uint32_t, 6> block(words);
    s.ui.value1.inMin = 90;
    s.ui.value1.inMax = 10;
    auto states = MapperCodec::updateMapperStructFromUi(s.ui, s.ctx, block);
    // The top half of word 0 holds both input value 1 bytes, 10 (0x0A) over 90 (0x5A), written
    // despite the reversed range.
    EXPECT_EQ(words[0] >> 16, 0x0A5Au); // the block holds the new values ...
    EXPECT_EQ(MapperChecks::checkMapperStructAndUi(s.ui, states, s.ctx, {s.channels, s.status}).code,
              2); // ... refused
    s.ui.value1.inMax = 100;
    // Raising max to 100 and encoding again makes the same check return 0.
    states = MapperCodec::updateMapperStructFromUi(s.ui, s.ctx, block);
    EXPECT_EQ(MapperChecks::checkMapperStructAndUi(s.ui, states, s.ctx, {s.channels, s.status}).code, 0);
}

TEST(MapperChecks, WhatCountsAsAnEffect)
{
    const struct
    {
        const char* name;
        float fw;
        std::function<void(MapperUiState&)> change;
        // The expected verdict. Notes transpose counts only for a net shift: indices 4 and 48 are
        // zero shift, 3 and 60 give -1 octave +12 semitones and cancel out, and 5 and 46 give +1
        // octave -2 semitones.
        bool effect;
    } cases[] = {
        {"same message, everything followed", 4.505f, [](MapperUiState&) {}, false},
        {"skip", 4.505f, [](MapperUiState& u) { u.skip = 1; }, true},
        {"another message", 4.505f, [](MapperUiState& u) { u.outputMessage = 1; }, true},
        {"channel not followed", 4.505f, [](MapperUiState& u) { u.channelFollow = false, u.outChannel = 0; },
         true},
        {"value 1 inverted", 4.505f, [](MapperUiState& u) { u.value1.invert = true; }, true},
        {"value 2 inverted", 4.505f, [](MapperUiState& u) { u.value2.invert = true; }, true},
        {"value 2 range", 4.505f, [](MapperUiState& u) { u.value2.follow = false, u.value2.outMax = 100; },
         true},
        {"curve", 3.905f, [](MapperUiState& u) { u.value2.curve = true; }, true},
        // Program Change has no value 2: a value 2 difference changes nothing.
        {"value 2 of Program Change", 4.505f,
         [](MapperUiState& u) { u.inputMessage = u.outputMessage = 3, u.value2.invert = true; }, false},
        {"no transposition", 4.505f,
         [](MapperUiState& u)
         { u.inputMessage = kNotesTranspose, u.value1.outMin = 4, u.value1.outMax = 48; },
         false},
        {"-1 octave +12 semitones", 4.505f,
         [](MapperUiState& u)
         { u.inputMessage = kNotesTranspose, u.value1.outMin = 3, u.value1.outMax = 60; },
         false},
        {"+1 octave -2 semitones", 4.505f,
         [](MapperUiState& u)
         { u.inputMessage = kNotesTranspose, u.value1.outMin = 5, u.value1.outMax = 46; },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto ctx = MapperContext::fromLink({2, c.fw, 7.005f}, true);
        MapperUiState ui;
        // Starts from a default state with Note On in and out; each case changes one thing, and
        // the enabling rules run before the verdict, so a change in a box the rules disable, such
        // as Program Change's value 2, does not count.
        ui.inputMessage = ui.outputMessage = 0;
        c.change(ui);
        MapperRules::applyEnablingRules(ui, ctx);
        EXPECT_EQ(MapperChecks::isMapperWithEffect(ui, ctx), c.effect);
    }
}
