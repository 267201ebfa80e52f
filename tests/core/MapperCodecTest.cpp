/*
 * Checks the mapper codec, which turns the editor state into the six 32-bit words of a mapper
 * block and reads it back, along with the status tables, the firmware-dependent message items and
 * the input bit layout it relies on. The helpers build a context from a product and a firmware,
 * take the reset block of preset 0, mapper 0, show that block as editor state, and store a state
 * back over a starting block. The tests start with table lookups and single bit positions, then
 * handwritten cases, then randomized and exhaustive round trips in which every state the enabling
 * rules allow must come back unchanged. A controller fixture then checks the sysex bytes sent for
 * one edited mapper.
 */
#include <gtest/gtest.h>

#include <random>

#include "processors/core/MapperCodec.h"
#include "processors/core/MapperInputs.h"
#include "processors/core/MapperStatus.h"
#include "support/ControllerFixture.h"

using namespace MapperStatus;
using MapperCodec::kCfg1;
using MapperCodec::kCfg2;
using MapperCodec::kCfg3;
using MapperCodec::kCfg4;
using MapperCodec::kOutVal1Val2;

namespace
{
using Block = std::array<uint32_t, SnvCapacity::kMapperWords>;

// Builds the mapper context for a connected link with the given product and firmware, keeping the
// third link value fixed so that only product and firmware vary between tests.
MapperContext context(int product, FirmwareVersion fw)
{
    return MapperContext::fromLink({product, fw, 7.005f}, true);
}

// Resets preset 0, mapper 0 of a fresh settings object for the given firmware and copies its words
// out. Because the reset words depend on the firmware, this is the baseline that later
// expectations are compared against.
Block resetBlock(FirmwareVersion fw)
{
    SnvSettings s;
    MapperCodec::resetMapperStrucToDefault(s, fw, 0, false, 0);
    Block b;
    std::copy(std::begin(s.mapper[0][0]), std::end(s.mapper[0][0]), b.begin());
    return b;
}

// The editor after showing a reset block.
MapperUiState shownReset(const MapperContext& ctx)
{
    const auto b = resetBlock(ctx.firmware);
    return MapperCodec::updateUiFromMapperStruct(b, ctx);
}

// Stores the editor into a block; `ui` becomes the state the rules leave, as the editor shows it.
Block encode(MapperUiState& ui, const MapperContext& ctx, Block start)
{
    // The codec writes into `start` in place and also rewrites `ui` with the enabling rules, so
    // words the editor does not own keep whatever the caller passed in.
    MapperCodec::updateMapperStructFromUi(ui, ctx, start);
    return start;
}
// The const overload works on a copy, so callers that reuse a base state across cases see it
// unchanged after each encode.
Block encode(const MapperUiState& ui, const MapperContext& ctx, Block start)
{
    auto copy = ui;
    return encode(copy, ctx, start);
}
} // namespace

// GoogleTest prints failing values with these overloads, so a mismatch shows the fields by name
// instead of raw object bytes.
void PrintTo(const MapperValueUi& v, std::ostream* os)
{
    *os << "{in " << v.inMin << ".." << v.inMax << " out " << v.outMin << ".." << v.outMax << " follow "
        << v.follow << " invert " << v.invert << " other " << v.useOtherInput << " ce " << v.compressExpand
        << " curve " << v.curve << "/" << v.userCurve << "}";
}

void PrintTo(const MapperUiState& u, std::ostream* os)
{
    *os << "{inputs ";
    for (size_t i = 0; i < u.inputChecked.size(); ++i)
        if (u.inputChecked[i])
            *os << i << ",";
    *os << " msg " << u.inputMessage << "->" << u.outputMessage << " ch " << u.inChannelMin << ".."
        << u.inChannelMax << " out " << u.outChannel << " follow " << u.channelFollow << " transpose "
        << u.transposeChannel << " keep " << u.keepOriginal << " skip " << u.skip << " v1 ";
    PrintTo(u.value1, os);
    *os << " v2 ";
    PrintTo(u.value2, os);
    *os << "}";
}

// Each row ties a status-box index to its MIDI status byte and both names, and the test checks the
// lookup in both directions.
TEST(MapperStatus, TableNamesAndLengths)
{
    const struct
    {
        int index, status;
        const char *name, *shortName;
    } rows[] = {
        {0, 0x90, "Note On", "Note On"},       {1, 0x80, "Note Off", "Note Off"},
        {2, 0xB0, "Ctrl Change", "Ctl Ch."},   {3, 0xC0, "Prog Change", "Prg Ch."},
        {4, 0xE0, "Pitch bend", "Pitch B"},    {5, 0xD0, "Chann Aftertouch", "Chan AT"},
        {6, 0xA0, "Key Aftertouch", "Key AT"},
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ(getMapperMidiStatusFromStatusIndex(r.index), r.status);
        EXPECT_EQ(getMapperStatusIndexFromMidiStatus(r.status), r.index);
        EXPECT_EQ(getStatusStringNameFromStatus(r.status), r.name);
        EXPECT_EQ(getStatusShortStringNameFromStatus(r.status), r.shortName);
    }
    // Index 7 is expected to give Note On's status as well, while the indices below reject
    // everything outside the table with -1.
    EXPECT_EQ(getMapperMidiStatusFromStatusIndex(7), 0x90);
    for (int i : {-1, 8, 9, 255})
        EXPECT_EQ(getMapperMidiStatusFromStatusIndex(i), -1);
    // Only the channel-0 form of each status is in the table, so 0x91 (Note On on channel 2), a
    // system byte, -1 and 0 all fall through to the undefined names.
    for (int s : {0x91, 0xF0, -1, 0})
    {
        EXPECT_EQ(getMapperStatusIndexFromMidiStatus(s), -1);
        EXPECT_EQ(getStatusStringNameFromStatus(s), "Undefined");
        EXPECT_EQ(getStatusShortStringNameFromStatus(s), "Undef.");
    }
    // Channel-voice statuses use their high nibble whatever the channel: 0xBF counts as a control
    // change (2 data bytes) and 0xDF as aftertouch (1). System bytes have their own lengths, and a
    // non-status byte such as 0x40, or -1, gives 0.
    const std::pair<int, int> lengths[] = {{0x80, 2}, {0xBF, 2}, {0xC0, 1}, {0xDF, 1}, {0xE5, 2}, {0xF0, 0},
                                           {0xF1, 1}, {0xF2, 2}, {0xF3, 1}, {0xF8, 0}, {0x40, 0}, {-1, 0}};
    for (auto [status, n] : lengths)
        EXPECT_EQ(getMidiMessLenght(status), n) << status;
}

TEST(MapperStatus, MessageItemsAndCodesByFirmware)
{
    // Items: 7 types, + "Notes transpose" from 0.55 (or with no release known), + "Global channel
    // update" from 3.35; the output's "Filter message" from 3.35 (or with no release known).
    const struct
    {
        float fw;
        int inputs, outputs;
    } items[] = {{0.0f, 8, 8}, {0.505f, 7, 7}, {0.605f, 8, 7}, {3.305f, 8, 7}, {3.405f, 9, 8}};
    for (const auto& c : items)
    {
        EXPECT_EQ(inputMessageItems(c.fw), c.inputs) << c.fw;
        EXPECT_EQ(outputMessageItems(c.fw), c.outputs) << c.fw;
    }
    EXPECT_EQ(inputMessageItemText(7), "Notes transpose");
    EXPECT_EQ(inputMessageItemText(8), "Global channel update");
    EXPECT_EQ(outputMessageItemText(7), "Filter message");

    const struct
    {
        int index;
        float fw;
        int inCode, outCode;
    } codes[] = {
        {2, 4.005f, 2, 2},     {2, 3.005f, 0xB, 0xB}, {0, 3.005f, 0x9, 0x9}, {1, 3.005f, 0x8, 0x8},
        {6, 3.005f, 0xA, 0xA}, {0, 4.005f, 0, 0},     {-1, 4.005f, 15, 15},  {-1, 3.005f, 0, 0},
        {7, 4.005f, 7, 7},     {7, 3.005f, 7, 7},     {8, 4.005f, 8, 15},
    };
    for (const auto& c : codes)
    {
        SCOPED_TRACE(juce::String(c.index) + " at " + juce::String(c.fw));
        EXPECT_EQ(inputMessageCode(c.index, c.fw), c.inCode);
        EXPECT_EQ(outputMessageCode(c.index, c.fw), c.outCode);
        // Reading the input code back must give the index again, so each row is also a round trip
        // for the input box.
        EXPECT_EQ(inputMessageFromCode(c.inCode, c.fw), c.index);
    }
    // Codes that name no item of the box read as nothing selected.
    EXPECT_EQ(inputMessageFromCode(9, 4.005f), -1);
    EXPECT_EQ(inputMessageFromCode(8, 3.005f), 1); // 0x80: Note Off in the old style
    EXPECT_EQ(inputMessageFromCode(3, 3.005f), -1);
    EXPECT_EQ(outputMessageFromCode(8, 4.005f), -1);
    EXPECT_EQ(outputMessageFromCode(7, 3.005f), -1); // no "Filter message" before 3.35
    EXPECT_EQ(inputMessageFromCode(7, 0.505f), -1);  // no "Notes transpose" before 0.55
}

TEST(MapperCodec, ResetWordsAndWhatTheyShow)
{
    // The two firmwares differ only in cfg1: at 4.0 "nothing selected" is stored as code 15 for
    // both the input and output nibbles (0x00F00F0F), and at 3.3 as code 0 (0x00000F00). In both,
    // input channels run 0..15 (0xF in bits 8..11), and both range words hold 0..127 for each
    // value.
    EXPECT_EQ(resetBlock(4.005f), (Block{0x7F007F00, 0x7F007F00, 0x00F00F0F, 0x5A000187, 0, 0}));
    EXPECT_EQ(resetBlock(3.305f), (Block{0x7F007F00, 0x7F007F00, 0x00000F00, 0x5A000187, 0, 0}));

    // Both show an editor with nothing selected, channels 1..16 followed, values followed.
    for (float fw : {4.005f, 3.305f})
    {
        const auto ctx = context(6, fw);
        const auto ui = shownReset(ctx);
        MapperUiState expected;
        EXPECT_EQ(ui, expected) << fw;
        EXPECT_TRUE(MapperInputs::disableInputsOn(ui));
        // No input bit is set in a reset block, so the mapper counts as inactive.
        EXPECT_FALSE(MapperCodec::isMapperActive(resetBlock(fw)));
    }

    // Current mapper of the current slot, or every mapper of every slot.
    SnvSettings s;
    // Every word is filled with a marker first, so any word still holding 0xABCD afterwards was
    // left alone by the reset.
    for (auto& slot : s.mapper)
        for (auto& m : slot)
            std::fill(std::begin(m), std::end(m), 0xABCDu);
    // With the all flag off, only preset 2, mapper 5 gets the reset cfg2 word; every other mapper
    // keeps the marker.
    MapperCodec::resetMapperStrucToDefault(s, 4.005f, 2, false, 5);
    for (int p = 0; p < SnvCapacity::kPresets; ++p)
        for (int m = 0; m < SnvCapacity::kMappers; ++m)
            EXPECT_EQ(s.mapper[p][m][3], p == 2 && m == 5 ? 0x5A000187u : 0xABCDu) << p << " " << m;
    // With the all flag on, the mapper index -1 is ignored and even the last mapper of the last
    // preset is reset.
    MapperCodec::resetMapperStrucToDefault(s, 4.005f, 2, true, -1);
    EXPECT_EQ(s.mapper[15][23][2], 0x00F00F0Fu);

    EXPECT_TRUE(MapperCodec::mapperResetResetsCurves(3.905f));
    EXPECT_FALSE(MapperCodec::mapperResetResetsCurves(3.805f));
}

TEST(MapperCodec, MapperCountsAndTransfers)
{
    // Product 4 goes from 16 to 24 mappers between firmware 4.4 and 4.5, while products 7 and
    // kNone report none.
    const struct
    {
        int product;
        float fw;
        int count;
    } cases[] = {{1, 4.505f, 16}, {2, 4.505f, 16}, {3, 4.505f, 16},
                 {4, 4.405f, 16}, {4, 4.505f, 24}, {5, 1.005f, 24},
                 {6, 1.005f, 24}, {7, 4.505f, 0},  {ProductCatalogue::kNone, 4.505f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MapperCodec::getNbRemappersOfConnectedDevice({c.product, c.fw, 7.005f}), c.count)
            << c.product << " " << c.fw;

    const LinkContext pelv44{4, 4.405f, 7.005f};
    // A single-mapper transfer returns only that index if it is below the device's count. Index 20
    // is past product 4's 16 mappers at 4.4, so the list is empty.
    EXPECT_EQ(MapperCodec::mapperIndicesToTransfer(pelv44, true, 3), std::vector<int>{3});
    EXPECT_TRUE(MapperCodec::mapperIndicesToTransfer(pelv44, true, 20).empty()); // no tab 21 on 4.4
    EXPECT_EQ(MapperCodec::mapperIndicesToTransfer(pelv44, false, 3).size(), 16u);
    // A full transfer lists every mapper (16 at 4.4), and at 0.505 the list is empty.
    EXPECT_TRUE(MapperCodec::mapperIndicesToTransfer({4, 0.505f, 7.005f}, false, 0).empty());
}

TEST(MapperCodec, IssueCases)
{
    // "Ctrl Change" input: code 2 on 4.0, 0xB on 3.0, and a 3.0 block with 0xB shows it again.
    for (auto [fw, code] : {std::pair{4.005f, 2u}, std::pair{3.005f, 0xBu}})
    {
        const auto ctx = context(2, fw);
        auto ui = shownReset(ctx);
        ui.inputMessage = 2;
        const auto b = encode(ui, ctx, resetBlock(fw));
        EXPECT_EQ(b[kCfg1] & 0xF, code);
        EXPECT_EQ(MapperCodec::updateUiFromMapperStruct(b, ctx).inputMessage, 2);
    }

    const auto ctx = context(6, 4.505f);
    // Channel transposition: "+3" is item 12, "-3" item 18.
    for (auto [item, up] : {std::pair{12, true}, std::pair{18, false}})
    {
        auto ui = shownReset(ctx);
        ui.inputMessage = 0;
        ui.outputMessage = 0;
        ui.channelFollow = false;
        ui.transposeChannel = true;
        ui.outChannel = item;
        const auto b = encode(ui, ctx, resetBlock(ctx.firmware));
        EXPECT_EQ((b[kCfg1] >> 24) & 0xF, 3u);
        EXPECT_EQ(((b[kCfg1] >> 29) & 1) != 0, true);
        EXPECT_EQ(((b[kCfg1] >> 30) & 1) != 0, up);
        // Channel follow is cleared here, so cfg2 bit 0 must stay 0.
        EXPECT_EQ(b[kCfg2] & 1, 0u);
        const auto back = MapperCodec::updateUiFromMapperStruct(b, ctx);
        EXPECT_EQ(back.outChannel, item);
        EXPECT_EQ(MapperRules::outputChannelItemText(back.outChannel, true), up ? "+3" : "-3");
    }

    // Notes transpose, octave "+1" and semitone "-2": octave index 5, semitone index 46.
    {
        auto ui = shownReset(ctx);
        // Choosing "Notes transpose" resets value 1's outputs to the neutral items: octave index 4
        // is "0" (index 0 is "-4") and semitone index 48 is "0" (index 96 is "+48").
        MapperRules::selectInputMessage(ui, kNotesTranspose, ctx);
        EXPECT_EQ(ui.value1.outMin, 4); // "0"
        EXPECT_EQ(ui.value1.outMax, 48);
        ui.value1.outMin = 5;
        ui.value1.outMax = 46;
        EXPECT_EQ(MapperRules::octaveItemText(5), "+1");
        EXPECT_EQ(MapperRules::semitoneItemText(46), "-2");
        const auto b = encode(ui, ctx, resetBlock(ctx.firmware));
        // The octave index goes into the third byte of the output word and the semitone index into
        // its top byte.
        EXPECT_EQ((b[kOutVal1Val2] >> 16) & 0xFF, 5u);
        EXPECT_EQ(b[kOutVal1Val2] >> 24, 46u);
        EXPECT_EQ((b[kCfg1] >> 20) & 0xF, 0u); // no output code with "Notes transpose"
        EXPECT_EQ(MapperCodec::updateUiFromMapperStruct(b, ctx), ui);
    }

    // The product's top byte of cfg2 and the unused bits of cfg1 survive every edit.
    {
        auto start = resetBlock(ctx.firmware);
        // Keeps the low 24 bits of cfg2 and puts 0xA5 in its top byte; the next line sets bit 31
        // and bits 12..19 of cfg1. The encoder must carry both over from the starting block.
        start[kCfg2] = (start[kCfg2] & 0x00FFFFFF) | 0xA5000000;
        start[kCfg1] |= 0x800FF000;
        auto ui = MapperCodec::updateUiFromMapperStruct(start, ctx);
        ui.inputMessage = 3;
        ui.inputChecked[2] = true;
        const auto b = encode(ui, ctx, start);
        EXPECT_EQ(b[kCfg2] >> 24, 0xA5u);
        EXPECT_EQ(b[kCfg1] & 0x800FF000, 0x800FF000u);
        // Checking input 2 on this product sets bit 2 of cfg3, and with one input set the mapper
        // becomes active.
        EXPECT_EQ(b[kCfg3], 0x4u);
        EXPECT_TRUE(MapperCodec::isMapperActive(b));
    }
}

TEST(MapperCodec, EachControlLandsInItsBits)
{
    // Note On -> Note Off, channel 1, nothing followed; then one control at a time.
    const auto ctx = context(6, 4.505f);
    auto base = shownReset(ctx);
    base.inputMessage = 0;
    base.outputMessage = 1;
    base.channelFollow = false;
    base.outChannel = 0;
    base.value1.follow = base.value2.follow = false;
    const auto baseBlock = encode(base, ctx, resetBlock(ctx.firmware));
    // Compared with the reset block, cfg1 now holds input code 0 and output code 1 (0x00100F00),
    // and cfg2 loses its three follow bits 0..2 (0x187 becomes 0x180). The compress/expand bits 7
    // and 8 stay on.
    EXPECT_EQ(baseBlock, (Block{0x7F007F00, 0x7F007F00, 0x00100F00, 0x5A000180, 0, 0}));

    using Set = void (*)(MapperUiState&);
    const struct
    {
        const char* control;
        Set set;
        int word, shift, width;
        uint32_t value;
    } cases[] = {
        {"input message", [](MapperUiState& u) { u.inputMessage = 4; }, kCfg1, 0, 4, 4},
        {"input channel min", [](MapperUiState& u) { u.inChannelMin = 5; }, kCfg1, 4, 4, 5},
        {"input channel max", [](MapperUiState& u) { u.inChannelMax = 9; }, kCfg1, 8, 4, 9},
        {"output message", [](MapperUiState& u) { u.outputMessage = 6; }, kCfg1, 20, 4, 6},
        {"output channel", [](MapperUiState& u) { u.outChannel = 7; }, kCfg1, 24, 4, 7},
        {"keep original", [](MapperUiState& u) { u.keepOriginal = true; }, kCfg1, 28, 1, 1},
        {"channel follow", [](MapperUiState& u) { u.channelFollow = true; }, kCfg2, 0, 1, 1},
        {"value 1 follow", [](MapperUiState& u) { u.value1.follow = true; }, kCfg2, 1, 1, 1},
        {"value 2 follow", [](MapperUiState& u) { u.value2.follow = true; }, kCfg2, 2, 1, 1},
        {"use input value 2", [](MapperUiState& u) { u.value1.useOtherInput = true; }, kCfg2, 3, 1, 1},
        {"use input value 1", [](MapperUiState& u) { u.value2.useOtherInput = true; }, kCfg2, 4, 1, 1},
        {"invert 1", [](MapperUiState& u) { u.value1.invert = true; }, kCfg2, 5, 1, 1},
        {"invert 2", [](MapperUiState& u) { u.value2.invert = true; }, kCfg2, 6, 1, 1},
        {"compress 1 off", [](MapperUiState& u) { u.value1.compressExpand = false; }, kCfg2, 7, 1, 0},
        {"compress 2 off", [](MapperUiState& u) { u.value2.compressExpand = false; }, kCfg2, 8, 1, 0},
        {"skip", [](MapperUiState& u) { u.skip = 37; }, kCfg2, 9, 7, 37},
        {"curve 1", [](MapperUiState& u) { u.value1.curve = true, u.value1.userCurve = 3; }, kCfg2, 16, 3, 7},
        {"curve 2", [](MapperUiState& u) { u.value2.curve = true, u.value2.userCurve = 2; }, kCfg2, 20, 3, 5},
        {"input value 2 min", [](MapperUiState& u) { u.value2.inMin = 4; }, 0, 0, 8, 4},
        {"input value 2 max", [](MapperUiState& u) { u.value2.inMax = 90; }, 0, 8, 8, 90},
        {"input value 1 min", [](MapperUiState& u) { u.value1.inMin = 3; }, 0, 16, 8, 3},
        {"input value 1 max", [](MapperUiState& u) { u.value1.inMax = 100; }, 0, 24, 8, 100},
        {"output value 2 min", [](MapperUiState& u) { u.value2.outMin = 7; }, kOutVal1Val2, 0, 8, 7},
        {"output value 2 max", [](MapperUiState& u) { u.value2.outMax = 88; }, kOutVal1Val2, 8, 8, 88},
        {"output value 1 min", [](MapperUiState& u) { u.value1.outMin = 6; }, kOutVal1Val2, 16, 8, 6},
        {"output value 1 max", [](MapperUiState& u) { u.value1.outMax = 99; }, kOutVal1Val2, 24, 8, 99},
        {"USB input 6", [](MapperUiState& u) { u.inputChecked[5] = true; }, kCfg3, 5, 1, 1},
        {"virtual cable 7", [](MapperUiState& u) { u.inputChecked[30] = true; }, kCfg4, 6, 1, 1},
        {"MIDI In 1", [](MapperUiState& u) { u.inputChecked[32] = true; }, kCfg4, 24, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        auto ui = base;
        c.set(ui);
        auto expected = baseBlock;
        // The expected block is the base block with only this field replaced. For "skip" the mask
        // is 0x7F << 9 = 0xFE00 and the value 37 << 9 = 0x4A00, so any change outside those bits
        // fails the comparison.
        const uint32_t mask = ((1u << c.width) - 1u) << c.shift;
        expected[(size_t)c.word] = (expected[(size_t)c.word] & ~mask) | (c.value << c.shift);
        EXPECT_EQ(encode(ui, ctx, baseBlock), expected);
    }
}

TEST(MapperInputs, BitsOfEveryInput)
{
    // JuvoMIDI Pro: 24 host slots, 8 cables, 8 jacks; its last jack is MIDI-side input 15 -> bit 31.
    const auto juvo = context(5, 4.505f);
    auto ui = shownReset(juvo);
    ui.inputChecked[39] = true;
    auto b = encode(ui, juvo, resetBlock(juvo.firmware));
    // Only input 39 is checked, and it sits in cfg4 bit 31, so cfg4 is exactly 0x80000000 and cfg3
    // stays empty.
    EXPECT_EQ(b[kCfg4], 0x80000000u);
    EXPECT_EQ(b[kCfg3], 0u);

    // RilkMIDI WC: cables are bits 0..3, then the LUMA Core slot (MIDI-side 4) bit 20, jacks 21, 22.
    const auto rilk = context(1, 4.505f);
    const struct
    {
        int index, word, bit;
    } rilkBits[] = {{0, kCfg3, 0},  {7, kCfg3, 7},   {8, kCfg4, 0},
                    {11, kCfg4, 3}, {12, kCfg4, 20}, {14, kCfg4, 22}};
    for (const auto& c : rilkBits)
    {
        const auto in = MapperInputs::inputAt(rilk, c.index);
        EXPECT_EQ(in.word, c.word) << c.index;
        EXPECT_EQ(in.bit, c.bit) << c.index;
    }
    EXPECT_EQ(MapperInputs::inputAt(rilk, 12).kind, MapperInputs::Kind::OtherMidi);
    EXPECT_EQ(MapperInputs::inputAt(rilk, 9).kind, MapperInputs::Kind::VirtualCable);

    // ZarnMIDI Pro: MIDI-side inputs 16..19 (its last four jacks) have no bit. They are listed, not
    // selectable, with the reason, and a check mark on them reaches no bit.
    const auto zarn = context(6, 4.505f);
    const auto inputs = MapperInputs::inputsOf(zarn);
    ASSERT_EQ(inputs.size(), 44u);
    for (const auto& in : inputs)
    {
        // Indices 0..39 have a bit; 40..43 are listed without one and must carry a non-empty
        // reason.
        const bool hasBit = in.index < 40;
        EXPECT_EQ(in.selectable(), hasBit) << in.index;
        EXPECT_EQ(in.reason.isEmpty(), hasBit) << in.index;
    }
    EXPECT_EQ(inputs[39].bit, 31);
    ui = shownReset(zarn);
    for (int i = 39; i < 44; ++i)
        ui.inputChecked[(size_t)i] = true;
    // Marks on 39..43 leave only bit 31 of cfg4 set, because the inputs without a bit write
    // nothing.
    b = encode(ui, zarn, resetBlock(zarn.firmware));
    EXPECT_EQ(b[kCfg4], 0x80000000u);
    EXPECT_EQ(b[kCfg3], 0u);
    EXPECT_EQ(MapperInputs::checkedCount(ui), 1); // the rules took the marks off inputs 40..43
    EXPECT_EQ(MapperInputs::checkListText(ui), "1 selected input");

    // Unchecking every input switches "Disable inputs" on and empties both words.
    ui.inputChecked[39] = false;
    // Encodes over the previous block, so the bit set earlier must actually be cleared rather than
    // merely left unwritten.
    b = encode(ui, zarn, b);
    EXPECT_TRUE(MapperInputs::disableInputsOn(ui));
    EXPECT_EQ(MapperInputs::checkListText(ui), "Select USB / MIDI input to map");
    EXPECT_FALSE(MapperCodec::isMapperActive(b));

    // Bits that name no input of the product are not shown, and a rebuild drops them.
    const Block stray{0x7F007F00, 0x7F007F00, 0x00F00F0F, 0x5A000187, 0xFF000001, 0x0000FF00};
    ui = MapperCodec::updateUiFromMapperStruct(stray, rilk);
    EXPECT_EQ(MapperInputs::checkedCount(ui), 1);
    b = encode(ui, rilk, stray);
    EXPECT_EQ(b[kCfg3], 1u);
    EXPECT_EQ(b[kCfg4], 0u);
}

TEST(MapperCodec, BlockValuesOutsideTheBoxesLeaveThemEmptyAndStayInTheBlock)
{
    const auto ctx = context(6, 4.505f);
    Block b = resetBlock(ctx.firmware);
    // Clears the input code to 0 (Note On) so the block has an input type to show.
    b[kCfg1] = (b[kCfg1] & ~0xFu) | 0u; // Note On
    // Value 1's input maximum sits in the top byte, and 0xC8 = 200 is beyond the 0..127 box, so
    // the box reads as empty (-1).
    b[0] = 0xC8007F00;                  // input value 1 maximum 200
    // Puts 127 into the 7-bit skip field. The editor shows it as 100 and encoding writes 100 back,
    // while the out-of-range 200 stays in the block because an empty box writes nothing.
    b[kCfg2] |= 0x7Fu << 9;             // skip 127 %
    auto ui = MapperCodec::updateUiFromMapperStruct(b, ctx);
    EXPECT_EQ(ui.value1.inMax, -1);
    EXPECT_EQ(ui.skip, 100);
    ui.outputMessage = 2;
    const auto after = encode(ui, ctx, b);
    EXPECT_EQ(after[0] >> 24, 200u);
    EXPECT_EQ((after[kCfg2] >> 9) & 0x7F, 100u);
}

namespace
{
// One editor state from a random source: every control takes a value of its own domain (never an
// empty box); the enabling rules then make it a state the editor can hold.
MapperUiState randomState(std::mt19937& rng, const MapperContext& ctx)
{
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto flip = [&] { return pick(0, 1) == 1; };
    MapperUiState ui;
    for (int i = 0; i < ctx.inputs(); ++i)
        ui.inputChecked[(size_t)i] = pick(0, 3) == 0;
    // The input type goes through selectInputMessage rather than a plain assignment, so choosing
    // "Notes transpose" sets its related fields as the editor would.
    MapperRules::selectInputMessage(ui, pick(0, inputMessageItems(ctx.firmware) - 1), ctx);
    ui.outputMessage = pick(0, outputMessageItems(ctx.firmware) - 1);
    ui.inChannelMin = pick(0, 15);
    ui.inChannelMax = pick(0, 15);
    ui.channelFollow = flip();
    // Channel transposition is only drawn where the firmware offers it, and the output channel
    // range follows: 31 items when transposing, 16 otherwise.
    ui.transposeChannel = FirmwareGates::hasMapperChannelTranspose(ctx.firmware) && flip();
    ui.outChannel = pick(0, MapperRules::outputChannelItems(ui.transposeChannel) - 1);
    for (auto* v : {&ui.value1, &ui.value2})
    {
        v->inMin = pick(0, 127);
        v->inMax = pick(0, 127);
        v->outMin = pick(0, 127);
        v->outMax = pick(0, 127);
        v->follow = flip();
        v->invert = flip();
        v->useOtherInput = flip();
        v->compressExpand = flip();
        v->curve = flip();
        v->userCurve = pick(0, 3);
    }
    // With "Notes transpose", value 1's outputs are octave (0..8) and semitone (0..96) items
    // instead of 0..127 values.
    if (ui.inputMessage == kNotesTranspose)
    {
        ui.value1.outMin = pick(0, 8);
        ui.value1.outMax = pick(0, 96);
    }
    ui.keepOriginal = flip();
    // Half the samples keep skip at 0; the rest draw 1..100.
    ui.skip = pick(0, 1) == 0 ? 0 : pick(1, 100);
    return ui;
}

// Fills every word with random bits, including bits the editor does not own, to test that encoding
// leaves them as they were.
Block randomBlock(std::mt19937& rng)
{
    Block b;
    for (auto& w : b)
        w = (uint32_t)rng();
    return b;
}
} // namespace

TEST(MapperCodec, EveryAllowedStateRoundTripsThroughTheWords)
{
    // Every firmware step that changes the editor, on a product with every kind of input.
    const float firmwares[] = {0.0f,   0.505f, 0.605f, 1.005f, 2.405f, 2.505f,
                               3.305f, 3.405f, 3.805f, 3.905f, 4.505f};
    // A fixed seed makes every run draw the same samples, so a failure can be reproduced with its
    // sample number.
    std::mt19937 rng(20261213);
    int changedByRules = 0;
    for (float fw : firmwares)
        for (int product : {1, 6})
        {
            const auto ctx = context(product, fw);
            for (int n = 0; n < 4000; ++n)
            {
                auto ui = randomState(rng, ctx);
                const auto raw = ui;
                MapperRules::applyEnablingRules(ui, ctx);
                // Counts the samples the rules altered; the final check needs at least one,
                // otherwise only states that were already valid would have been tested.
                changedByRules += raw == ui ? 0 : 1;
                auto again = ui;
                // Applying the rules a second time must change nothing. The round trip below
                // relies on this, since encoding applies them again.
                MapperRules::applyEnablingRules(again, ctx);
                ASSERT_EQ(again, ui) << "rules not idempotent at " << fw;

                // From any previous block: UI -> words -> UI is the identity ...
                const auto b = encode(ui, ctx, randomBlock(rng));
                const auto back = MapperCodec::updateUiFromMapperStruct(b, ctx);
                ASSERT_EQ(back, ui) << "firmware " << fw << " product " << product << " sample " << n;
                // ... and showing the block and storing it again changes no bit.
                ASSERT_EQ(encode(back, ctx, b), b);
            }
        }
    EXPECT_GT(changedByRules, 0);
}

TEST(MapperCodec, EachFieldOverItsWholeDomain)
{
    // From a few editor states, each control alone through all its values.
    const auto ctx = context(6, 4.505f);
    // Sets one control to each value in turn, lets the rules settle the state, and expects the
    // read-back to match exactly. Values the rules change are therefore still checked in the form
    // the editor would hold.
    const auto check = [&](const MapperUiState& start, auto&& set, int from, int to)
    {
        for (int v = from; v <= to; ++v)
        {
            auto ui = start;
            set(ui, v);
            MapperRules::applyEnablingRules(ui, ctx);
            const auto b = encode(ui, ctx, resetBlock(ctx.firmware));
            ASSERT_EQ(MapperCodec::updateUiFromMapperStruct(b, ctx), ui) << v;
        }
    };
    // Index -1 covers the empty box on both sides, so every pairing of input and output type,
    // including none, gets the same sweeps.
    for (int in = -1; in < inputMessageItems(ctx.firmware); ++in)
        for (int out = -1; out < outputMessageItems(ctx.firmware); ++out)
        {
            SCOPED_TRACE(juce::String(in) + " -> " + juce::String(out));
            auto base = shownReset(ctx);
            MapperRules::selectInputMessage(base, in, ctx);
            base.outputMessage = out;
            base.value1.follow = base.value2.follow = false;
            base.channelFollow = false;
            base.outChannel = 0;
            base.keepOriginal = true;
            if (in == kNotesTranspose)
                check(
                    base, [](auto& u, int v) { u.value1.outMin = v / 97, u.value1.outMax = v % 97; }, 0,
                    9 * 97 - 1);
            else
            {
                check(
                    base, [](auto& u, int v) { u.value1.outMin = v; }, 0, 127);
                check(
                    base, [](auto& u, int v) { u.value1.outMax = v; }, 0, 127);
            }
            check(
                base, [](auto& u, int v) { u.value2.outMin = v; }, 0, 127);
            check(
                base, [](auto& u, int v) { u.value2.inMax = v; }, 0, 127);
            check(
                base, [](auto& u, int v) { u.value1.inMin = v; }, 0, 127);
            check(
                base, [](auto& u, int v) { u.inChannelMin = v; }, 0, 15);
            check(
                base, [](auto& u, int v) { u.outChannel = v; }, 0, 15);
            check(
                base, [](auto& u, int v) { u.transposeChannel = true, u.outChannel = v; }, 0, 30);
            check(
                base, [](auto& u, int v) { u.skip = v, u.keepOriginal = false; }, 0, 100);
            check(
                base, [](auto& u, int v) { u.value1.curve = true, u.value1.userCurve = v; }, 0, 3);
            check(
                base, [](auto& u, int v) { u.value2.curve = true, u.value2.userCurve = v; }, 0, 3);
            check(
                base, [](auto& u, int v) { u.inputChecked[(size_t)v] = true; }, 0, 39);
            // Every combination of the toggles.
            check(
                base,
                [](auto& u, int bits)
                {
                    bool* toggles[] = {
                        &u.value1.follow,         &u.value2.follow,         &u.value1.invert,
                        &u.value2.invert,         &u.value1.useOtherInput,  &u.value2.useOtherInput,
                        &u.value1.compressExpand, &u.value2.compressExpand, &u.value1.curve,
                        &u.value2.curve,          &u.channelFollow,         &u.transposeChannel,
                        &u.keepOriginal};
                    // Bit t of the sweep number sets toggle t, so 0..8191 covers all 2^13
                    // combinations of the 13 toggles.
                    for (int t = 0; t < 13; ++t)
                        *toggles[t] = ((bits >> t) & 1) != 0;
                },
                0, (1 << 13) - 1);
        }
}

namespace
{
class MapperOnTheWire : public testing_support::ControllerTest
{
};
} // namespace

TEST_F(MapperOnTheWire, AnEditedMapperOfTheCurrentPresetAsSent)
{
    // JuvoMIDI Pro, preset 2, mapper 3: reset, then its last MIDI input checked.
    connectMain(5, 4.505f, 7.005f);
    // Presets and mappers are zero-based here, so preset 1 and mapper 2 are the second preset and
    // third mapper. Every call below uses the current preset through mc.
    mc->setCurrentPreset(1);
    const auto ctx = MapperContext::fromLink(mc->getLinkContext(), mc->isConnected());
    MapperCodec::resetMapperStrucToDefault(mc->snvSettings, ctx.firmware, mc->getCurrentPreset(), false, 2);
    auto ui = MapperCodec::updateUiFromMapperStruct(mc->currentMapper(2), ctx);
    ui.inputChecked[39] = true;
    // Writes straight into the controller's stored mapper, so the message built next carries the
    // edited words.
    MapperCodec::updateMapperStructFromUi(ui, ctx, mc->currentMapper(2));

    mc->queueSettingIndex(SettingCategory::Mapper, 2);
    // Zero is the success result here; the fixture's last outgoing message is then the write for
    // the queued mapper.
    ASSERT_EQ(mc->prepareMidiSysexWithCommandId(Write, SettingCategory::Mapper), 0);
    const auto& m = mc->getOutgoingMessage();
    // The comments pair each five-byte group with the word it carries, in block order, after the
    // header, count and index. Only cfg4 changes from the reset block, through bit 31 from input
    // 39.
    EXPECT_EQ(std::vector<uint8_t>(m.getRawData(), m.getRawData() + m.getRawDataSize()),
              (std::vector<uint8_t>{0xF0, 0x00, 0x21, 0x45, 0x0F,
                                    0x28, 0x03, 0x03, 0x06, 0x02, // header, count, index
                                    0x00, 0x70, 0x0F, 0x40, 0x3F, // 0x7F007F00
                                    0x00, 0x70, 0x0F, 0x40, 0x3F, // 0x7F007F00
                                    0x0F, 0x70, 0x01, 0x3C, 0x00, // 0x00F00F0F
                                    0x07, 0x18, 0x00, 0x00, 0x2D, // 0x5A000187
                                    0x00, 0x00, 0x00, 0x00, 0x00, // cfg3
                                    0x00, 0x00, 0x00, 0x00, 0x40, // cfg4 bit 31
                                    0x52, 0xF7}));
    // Only that mapper of that preset changed.
    EXPECT_EQ(mc->snvSettings.mapper[1][2][5], 0x80000000u);
    EXPECT_EQ(mc->snvSettings.mapper[0][2][5], 0u);
    // Both other mappers still hold 0 in their words, not the reset values, so the reset and the
    // edit touched no other preset or mapper.
    EXPECT_EQ(mc->snvSettings.mapper[1][1][3], 0u);
}
