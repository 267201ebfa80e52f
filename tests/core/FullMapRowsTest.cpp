/*
 * Checks the text rows shown for a preset's full port map: filter summaries, the nine mapper
 * columns, which mappers take a given port as input, the sort key of ports, routing bits, USB port
 * reservations and TRS jack types. Mapper rows come from encoded blocks: MapperCodec writes a UI
 * state into a default block and FullMapRows reads the block back, so each column case also
 * exercises the encode and decode round trip. On product 4, ports 0..15 are host slots, 16..23
 * virtual cables and 24..29 TRS jacks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ports/core/FullMapRows.h"
#include "processors/core/FilterRules.h"
#include "processors/core/MapperCodec.h"
#include "processors/core/MapperStatus.h"

namespace
{
using Block = std::array<uint32_t, SnvCapacity::kMapperWords>;

MapperContext context(FirmwareVersion fw)
{
    // Uses product 4 on a connected link; only the firmware varies between cases.
    return MapperContext::fromLink({4, fw, 7.005f}, true);
}

// The block the mapper editor stores for this state, input 0 checked.
Block encode(MapperUiState ui, const MapperContext& ctx)
{
    SnvSettings s;
    // Resets a fresh SnvSettings for this firmware and copies its mapper[0][0], so the encode
    // starts from that firmware's defaults.
    MapperCodec::resetMapperStrucToDefault(s, ctx.firmware, 0, false, 0);
    Block b;
    std::copy(std::begin(s.mapper[0][0]), std::end(s.mapper[0][0]), b.begin());
    // An unchecked input would leave the mapper disabled, so input 0 is checked before encoding.
    ui.inputChecked[0] = true;
    MapperCodec::updateMapperStructFromUi(ui, ctx, b);
    return b;
}

MapperUiState noteOnToCc()
{
    MapperUiState ui;
    ui.inputMessage = 0;  // Note On
    ui.outputMessage = 2; // Control Change
    ui.inChannelMin = 1;
    // Channel fields are zero-based while rows print them one-based, so channels 1..4 show as
    // "2-5" and output channel 9 as "10".
    ui.inChannelMax = 4;
    ui.outChannel = 9;
    ui.channelFollow = false;
    ui.value1 = {10, 20, 30, 40, false, false, false, false, false, 0};
    // Value 2 keeps the full 0..127 range on both sides and follows its input, which the row shows
    // as "= In Val2".
    ui.value2 = {0, 127, 0, 127, true, false, false, false, false, 0};
    return ui;
}
} // namespace

TEST(FullMapRows, FilterTexts)
{
    EXPECT_EQ(FullMapRows::channelsText(0), "No channel filtered");
    // 0x8003 has bits 0, 1 and 15 set, listed as channels 1, 2 and 16.
    EXPECT_EQ(FullMapRows::channelsText(0x8003), "1, 2, 16");
    EXPECT_EQ(FullMapRows::messagesText(0), "No message filtered");
    const auto two = FullMapRows::messagesText((1u << 0) | (1u << 17));
    // Message names are joined with ", " in bit order.
    EXPECT_EQ(two, FilterRules::getStatusShortNameFromStatusIndex(0) + ", " +
                       FilterRules::getStatusShortNameFromStatusIndex(17));
    // Bits above 17 name nothing.
    EXPECT_EQ(FullMapRows::messagesText(1u << 20), "No message filtered");
}

TEST(FullMapRows, MapperColumnTexts)
{
    struct Case
    {
        const char* what;
        float fw;
        std::function<void(MapperUiState&)> edit;
        std::array<const char*, 9> texts; // skip, in status/channel/v1/v2, out status/channel/v1/v2
    };
    // Names come from MapperStatus: Note On by its status byte 0x90, and Control Change through
    // mapper status index 2, the same index outputMessage holds.
    const auto onName = MapperStatus::getStatusShortStringNameFromStatus(0x90).toStdString();
    const auto ccName =
        MapperStatus::getStatusShortStringNameFromStatus(MapperStatus::getMapperMidiStatusFromStatusIndex(2))
            .toStdString();
    const std::vector<Case> cases = {
        {"plain ranges",
         3.85f,
         [](MapperUiState&) {},
         {"", onName.c_str(), "2-5", "10-20", "0-127", ccName.c_str(), "10", "30-40", "= In Val2"}},
        {"inverted, compressed, skip",
         3.85f,
         [](MapperUiState& ui)
         {
             // Inverted and compressed together show the output range reversed in brackets,
             // "[40-30]"; skip 25 becomes "Skip" and "25%" on two lines.
             ui.value1.invert = true;
             ui.value1.compressExpand = true;
             ui.skip = 25;
         },
         {"Skip\n25%", onName.c_str(), "2-5", "10-20", "0-127", ccName.c_str(), "10", "[40-30]",
          "= In Val2"}},
        {"curve and follow",
         3.85f,
         [](MapperUiState& ui)
         {
             ui.value1.curve = true;
             // User curve index 2 prints as "Curve 3" in place of the range; channel follow prints
             // "Follow", and value 2 taking the other input prints "= In Val1".
             ui.value1.userCurve = 2;
             ui.channelFollow = true;
             ui.value2.useOtherInput = true;
         },
         {"", onName.c_str(), "2-5", "10-20", "0-127", ccName.c_str(), "Follow", "Curve 3", "= In Val1"}},
        {"channel transposed down",
         3.85f,
         [](MapperUiState& ui)
         {
             ui.transposeChannel = true;
             ui.outChannel = 18; // "-3"
         },
         {"", onName.c_str(), "2-5", "10-20", "0-127", ccName.c_str(), "Trsp. -3", "30-40", "= In Val2"}},
        {"notes transpose",
         3.85f,
         [](MapperUiState& ui)
         {
             // Notes transpose prints "Notes" and "Transp.", keeps the channel columns, uses value
             // 1 for the octave and semitone indices, and blanks value 2.
             ui.inputMessage = MapperStatus::kNotesTranspose;
             ui.outputMessage = MapperStatus::kNotesTranspose;
             ui.value1.outMin = 5;  // +1 octave
             ui.value1.outMax = 46; // -2 semitones
         },
         {"", "Notes", "2-5", "10-20", "0-127", "Transp.", "10", "+1o -2s", "-"}},
        {"filter message",
         3.85f,
         [](MapperUiState& ui) { ui.outputMessage = MapperStatus::kFilterMessage; },
         {"", onName.c_str(), "2-5", "10-20", "0-127", "Filter", "-", "-", "-"}},
        {"global channel update",
         3.85f,
         [](MapperUiState& ui)
         {
             // Global channel update prints "-" for the input values and one-based output channel
             // 2 as "3".
             ui.inputMessage = MapperStatus::kGlobalChannelUpdate;
             ui.outChannel = 2;
         },
         {"", "All", "2-5", "-", "-", "All", "3", "30-40", "= In Val2"}},
        {"skip hidden before its firmware",
         2.05f,
         [](MapperUiState& ui) { ui.skip = 25; },
         {"", onName.c_str(), "2-5", "10-20", "0-127", ccName.c_str(), "10", "30-40", "= In Val2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto ctx = context(c.fw);
        auto ui = noteOnToCc();
        c.edit(ui);
        const auto block = encode(ui, ctx);
        // Row index 4 is shown as number "5".
        const auto row = FullMapRows::mapperRow(ctx, block, 4);
        EXPECT_EQ(row.number, "5");
        const juce::String got[] = {row.skip,      row.inStatus,   row.inChannel, row.inVal1, row.inVal2,
                                    row.outStatus, row.outChannel, row.outVal1,   row.outVal2};
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], juce::String(c.texts[i])) << "column " << i;
    }
}

TEST(FullMapRows, MapperInputsPortOrderRoutingLocksAndTrs)
{
    // Product 4: 16 host slots, 8 virtual cables, 6 TRS jacks.
    const LinkContext link{4, 3.85f, 7.005f};
    const auto ctx = MapperContext::fromLink(link, true);
    SnvSettings s;
    MapperCodec::resetMapperStrucToDefault(s, ctx.firmware, -1, true, -1);
    // After the reset, mapper 3 of preset 1 takes host slot 2 through kCfg3, and mapper 7 takes
    // cable 1 and jack 1 through kCfg4; the lookups below find mapper 7 from ports 17 and 25.
    s.mapper[1][3][MapperCodec::kCfg3] = 1u << 2;                // host slot 2
    s.mapper[1][7][MapperCodec::kCfg4] = (1u << 1) | (1u << 25); // cable 1, jack 1 (MIDI side 9)
    EXPECT_EQ(FullMapRows::mapperRows(s, link, 1, 2).size(), 1u);
    EXPECT_EQ(FullMapRows::mapperRows(s, link, 1, 2)[0].mapperIdx, 3);
    EXPECT_EQ(FullMapRows::mapperRows(s, link, 1, 17).size(), 1u);
    EXPECT_EQ(FullMapRows::mapperRows(s, link, 1, 25).size(), 1u);
    // Preset 0 has neither edit and preset 99 has no data, so both give no rows.
    EXPECT_TRUE(FullMapRows::mapperRows(s, link, 0, 2).empty());
    EXPECT_TRUE(FullMapRows::mapperRows(s, link, 99, 2).empty());

    // MIDI side first, host slots after it.
    EXPECT_EQ(FullMapRows::entryKey(16, 16, 14), 0);
    EXPECT_EQ(FullMapRows::entryKey(29, 16, 14), 13);
    EXPECT_EQ(FullMapRows::entryKey(0, 16, 14), 14);

    // A routing word holds one bit per target 0..31; bit 32 lies past the word and row 44 reads as
    // not routed.
    s.router[1][5] = (1u << 31) | (1u << 3);
    EXPECT_TRUE(FullMapRows::isRouted(s, 1, 5, 31));
    EXPECT_TRUE(FullMapRows::isRouted(s, 1, 5, 3));
    EXPECT_FALSE(FullMapRows::isRouted(s, 1, 5, 4));
    EXPECT_FALSE(FullMapRows::isRouted(s, 1, 5, 32));
    EXPECT_FALSE(FullMapRows::isRouted(s, 1, 44, 3));

    // A slot counts as reserved only with a device id other than 0xFFFFFFFF and a low byte other
    // than 0x7F; the high byte does not decide it, so 0x0102 is reserved and 0x017F is not. Slot
    // 48 reads false.
    s.usbPortReservation[3] = {0x12345678u, 2};
    s.usbPortReservation[4] = {0x12345678u, 127};    // no cable: not locked
    s.usbPortReservation[5] = {0xFFFFFFFFu, 2};      // no device: not locked
    s.usbPortReservation[6] = {0x12345678u, 0x017F}; // the second identical device, no cable
    s.usbPortReservation[7] = {0x12345678u, 0x0102}; // the second identical device, cable 3
    EXPECT_TRUE(FullMapRows::isReserved(s, 3));
    EXPECT_FALSE(FullMapRows::isReserved(s, 4));
    EXPECT_FALSE(FullMapRows::isReserved(s, 5));
    EXPECT_FALSE(FullMapRows::isReserved(s, 6));
    EXPECT_TRUE(FullMapRows::isReserved(s, 7));
    EXPECT_FALSE(FullMapRows::isReserved(s, 48));

    // Jack bits start at bit 16, so bit 18 marks jack 2 (port 26) as Type A and a clear bit reads
    // as Type B. Port 30 past the six jacks, cable port 20 and product 1 all give no text.
    s.trsType[1] = 1u << (16 + 2);
    EXPECT_EQ(FullMapRows::trsText(s, link, 1, 24 + 2), "TRS Type A");
    EXPECT_EQ(FullMapRows::trsText(s, link, 1, 24 + 3), "TRS Type B");
    EXPECT_EQ(FullMapRows::trsText(s, link, 1, 24 + 6), "");
    EXPECT_EQ(FullMapRows::trsText(s, link, 1, 20), "");
    EXPECT_EQ(FullMapRows::trsText(s, {1, 3.85f, 7.005f}, 1, 14), "");
}
