/*
 * Checks the helpers that turn MIDI status bytes and channels into bits of per-direction filter
 * words, the port selector built from a link's product and firmware, and the sysex frames written
 * when a filter word changes. The first tests call the helpers directly. The fixture test edits
 * filter words through the controller's accessors for the current preset, then reads back the
 * Write frame the controller prepares. Status bits follow the product's own order rather than the
 * status byte order, so the table rows serve as the reference in both directions.
 */
#include "processors/core/FilterRules.h"
#include "support/ControllerFixture.h"

using namespace FilterRules;
using namespace SettingCategory;

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies the raw bytes of a message so frames compare as plain byte vectors, including the leading
// 0xF0 and trailing 0xF7.
Bytes frameOf(const juce::MidiMessage& m)
{
    return Bytes(m.getRawData(), m.getRawData() + m.getRawDataSize());
}
} // namespace

TEST(FilterRules, StatusBitsInTheProductsOrder)
{
    // Each row pairs a filter bit with its status byte and both display texts; Program Change is
    // bit 3 and Control Change bit 4, so the bit order does not follow the status values.
    const struct
    {
        int bit, status;
        const char *toggle, *shortName;
    } rows[] = {
        {0, 0x80, "Note Off", "Note off"},
        {1, 0x90, "Note On", "Note on"},
        {2, 0xA0, "Key Pressure", "Key press"},
        {3, 0xC0, "Program Change", "Prog ch"},
        {4, 0xB0, "Control Change", "Ctrl ch"},
        {5, 0xD0, "Channel Pressure", "Chan press"},
        {6, 0xE0, "Pitch Bend", "Pitch bend"},
        {7, 0xF0, "System Exclusive", "Sysex"},
        {8, 0xF1, "Midi Time Code", "MTC"},
        {9, 0xF2, "Song Pointer Pos", "SPP"},
        {10, 0xF3, "Song Select", "Song Sel"},
        {11, 0xF6, "Tune Request", "Tune req"},
        {12, 0xF8, "Clock", "Clock"},
        {13, 0xFA, "Start", "Start"},
        {14, 0xFB, "Continue", "Continue"},
        {15, 0xFC, "Stop", "Stop"},
        {16, 0xFE, "Active Sense", "Act sense"},
        {17, 0xFF, "System Reset", "Reset"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.bit);
        EXPECT_EQ(getStatusFilterIndexFromMidiStatus(r.status), r.bit);
        // Bit 17 maps back to -1 rather than 0xFF, so the reverse lookup never yields System Reset
        // as a status, even though 0xFF finds bit 17 going forward.
        EXPECT_EQ(getMidiStatusFilterFromStatusIndex(r.bit), r.bit == 17 ? -1 : r.status);
        EXPECT_EQ(getStatusToggleTextFromStatusIndex(r.bit), r.toggle);
        EXPECT_EQ(getStatusShortNameFromStatusIndex(r.bit), r.shortName);
        uint32_t word = 0;
        // One bit in an empty word is enough for isStatusFiltered to match, so it uses the same
        // status-to-bit mapping as the forward lookup.
        setStatusBit(word, r.bit, true);
        EXPECT_TRUE(isStatusFiltered(word, r.status));
    }
    // A data byte has no status; a status byte outside the table has none of the 18 bits.
    EXPECT_EQ(getStatusFilterIndexFromMidiStatus(0x40), -1);
    EXPECT_EQ(getStatusFilterIndexFromMidiStatus(0x00), -1);
    // There are two distinct misses: data bytes give -1, while status bytes carrying a channel
    // nibble (0x91, 0xBF), undefined system bytes and 0xF7 give 255, so a caller testing for a bit
    // has to reject both values.
    for (int status : {0x91, 0x81, 0xBF, 0xF4, 0xF5, 0xF7, 0xF9, 0xFD})
        EXPECT_EQ(getStatusFilterIndexFromMidiStatus(status), 255) << status;
    // Indices outside 0..17 give no status, an empty short name and no group.
    for (int bit : {-1, 18, 31})
    {
        EXPECT_EQ(getMidiStatusFilterFromStatusIndex(bit), -1);
        EXPECT_EQ(getStatusShortNameFromStatusIndex(bit), "");
        EXPECT_EQ(groupOfStatusBit(bit), StatusGroup::None);
    }
    // Group edges: System Exclusive stays with the channel messages, bits 8 and 11 are Common, and
    // bits 12 and 17 are Realtime.
    EXPECT_EQ(groupOfStatusBit(7), StatusGroup::ChannelMessages);
    EXPECT_EQ(groupOfStatusBit(8), StatusGroup::Common);
    EXPECT_EQ(groupOfStatusBit(11), StatusGroup::Common);
    EXPECT_EQ(groupOfStatusBit(12), StatusGroup::Realtime);
    EXPECT_EQ(groupOfStatusBit(17), StatusGroup::Realtime);
}

TEST(FilterRules, EditsTouchOnlyTheirBit)
{
    // Each bit is one shifted by its index, so bit 3 gives 0x8 and bit 17 gives 0x20000; clearing
    // one bit before setting the next keeps each expectation to a single bit.
    uint32_t status = 0;
    setStatusBit(status, 3, true);
    EXPECT_EQ(status, 0x8u); // Program Change
    setStatusBit(status, 3, false);
    setStatusBit(status, 4, true);
    EXPECT_EQ(status, 0x10u); // Control Change
    setStatusBit(status, 4, false);
    setStatusBit(status, 17, true);
    EXPECT_EQ(status, 0x20000u); // System Reset
    // No number outside 0..17 reaches bits 18..31.
    for (int bit : {-1, 18, 24, 31, 32})
        setStatusBit(status, bit, true);
    EXPECT_EQ(status, 0x20000u);
    // A message without a bit is never taken as filtered, whatever the word holds.
    EXPECT_FALSE(isStatusFiltered(0xFFFFFFFF, 0x91));
    EXPECT_FALSE(isStatusFiltered(0xFFFFFFFF, -1));

    uint16_t channels = 0;
    // Channels are numbered 1..16 and channel c is bit c-1, so channel 16 is 0x8000; toggling it a
    // second time clears it.
    toggleChannel(channels, 16);
    EXPECT_EQ(channels, 0x8000);
    toggleChannel(channels, 1);
    toggleChannel(channels, 16);
    EXPECT_EQ(channels, 0x0001);
    // Channels 0, 17 and -3 are ignored, which leaves only channel 1 set.
    for (int c : {0, 17, -3})
        toggleChannel(channels, c);
    EXPECT_EQ(channels, 0x0001);
    EXPECT_TRUE(isChannelFiltered(channels, 1));
    EXPECT_FALSE(isChannelFiltered(channels, 2));
}

namespace
{
// The selector as text: "H:<heading>" "-" "i<inOutIdx>" "o<inOutIdx>".
std::string selector(const LinkContext& link)
{
    std::string s;
    // Each entry adds one token followed by a space, so every expected string ends in a space.
    for (const auto& e : portSelectorEntries(link))
    {
        using Kind = PortSelectorEntry::Kind;
        if (e.kind == Kind::Heading)
            s += "H:" + e.heading.toStdString() + " ";
        else if (e.kind == Kind::Separator)
            s += "- ";
        else
            s += (e.output ? "o" : "i") + std::to_string(e.inOutIdx) + " ";
    }
    return s;
}
} // namespace

TEST(FilterRules, OutputsAreFilteredFromFirmware055)
{
    // TavoMIDI Pro: 8 host slots, 2 virtual cables, 1 jack (N = 11).
    const LinkContext old{2, 0.505f, 7.005f};
    // With firmware 0.5 only the 8 + 2 + 1 = 11 inputs count as directions, indexed 0..10, with a
    // separator between the port groups.
    EXPECT_EQ(filterDirections(old), 11);
    EXPECT_EQ(selector(old), "H:TavoMIDI Pro Inputs - i0 i1 i2 i3 i4 i5 i6 i7 - i8 i9 - i10 ");
    // The label and prompt take only the firmware, not the product, and switch at the same release
    // as the output directions.
    EXPECT_EQ(portSelectorTexts(old.mainFirmware).portLabel, "Input");
    EXPECT_EQ(portSelectorTexts(old.mainFirmware).nothingSelected, "Select USB / MIDI input to filter");

    const LinkContext current{2, 0.605f, 7.005f};
    // From firmware 0.6 each input gains an output, giving 22 directions; outputs are numbered
    // after all inputs, so output k is index 11 + k.
    EXPECT_EQ(filterDirections(current), 22);
    EXPECT_EQ(selector(current), "H:TavoMIDI Pro Inputs - i0 i1 i2 i3 i4 i5 i6 i7 - i8 i9 - i10 "
                                 "H:TavoMIDI Pro Outputs - o11 o12 o13 o14 o15 o16 o17 o18 - o19 o20 - o21 ");
    EXPECT_EQ(portSelectorTexts(current.mainFirmware).portLabel, "Input/Output");
    EXPECT_EQ(portSelectorTexts(current.mainFirmware).nothingSelected,
              "Select USB / MIDI input or output to filter");

    // The largest product's 88 directions all fit the image; no product, no ports.
    EXPECT_EQ(filterDirections({6, 4.505f, 7.005f}), 88);
    // With no product the selector is empty and no direction counts, whatever the firmware.
    EXPECT_TRUE(portSelectorEntries({ProductCatalogue::kNone, 4.505f, 7.005f}).empty());
    EXPECT_EQ(filterDirections({ProductCatalogue::kNone, 4.505f, 7.005f}), 0);
}

namespace
{
class FilterOnTheWire : public testing_support::ControllerTest
{
protected:
    // Connects product 6 at firmware 4.5 and selects preset 3, so the accessor edits below land in
    // row 3 of the stored filter tables.
    void SetUp() override
    {
        ControllerTest::SetUp();
        connectMain(6, 4.505f, 7.005f);
        mc->setCurrentPreset(3);
    }
    // Queues one direction of a category, has the controller prepare a Write frame for it, expects
    // 0 back, then returns the frame's bytes.
    Bytes writeOf(uint8_t category, uint8_t index)
    {
        mc->queueSettingIndex(category, index);
        EXPECT_EQ(mc->prepareMidiSysexWithCommandId(Write, category), 0);
        return frameOf(mc->getOutgoingMessage());
    }
};
} // namespace

TEST_F(FilterOnTheWire, Channel16AndSystemResetAsSent)
{
    // currentFilterChannels returns a reference into the current preset's row, so toggling through
    // it edits snvSettings directly, as the next line checks.
    toggleChannel(mc->currentFilterChannels(5), 16);
    EXPECT_EQ(mc->snvSettings.filterChannels[3][5], 0x8000);
    // The checksum is the low seven bits of the sum of the bytes from the preset number through
    // the value: 3 + 1 + 1 + 5 + 0x40 = 74 (0x4A). The zero bytes add nothing.
    EXPECT_EQ(writeOf(FilterChannels, 5),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x01, 0x01, 0x05, 0x00, 0x00, 0x40,
                     (uint8_t)((0x03 + 0x01 + 0x01 + 0x05 + 0x40) & 0x7F), 0xF7}));

    setStatusBit(mc->currentFilterStatus(50), 17, true);
    EXPECT_EQ(mc->snvSettings.filterStatus[3][50], 0x20000u);
    // The status word takes five value bytes against the channel word's three; direction 50
    // appears as 0x32 and the checksum sum is 3 + 2 + 1 + 50 + 64 = 120.
    EXPECT_EQ(writeOf(FilterStatus, 50),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x02, 0x01, 0x32, 0x00, 0x00, 0x40, 0x00, 0x00,
                     (uint8_t)((0x03 + 0x02 + 0x01 + 0x32 + 0x40) & 0x7F), 0xF7}));

    // Only that direction of that preset changed.
    for (int p = 0; p < SnvCapacity::kPresets; ++p)
        for (int d = 0; d < SnvCapacity::kPortDirections; ++d)
        {
            // Every other preset and direction is still zero, so each accessor touches exactly one
            // cell.
            EXPECT_EQ(mc->snvSettings.filterChannels[p][d], p == 3 && d == 5 ? 0x8000 : 0);
            EXPECT_EQ(mc->snvSettings.filterStatus[p][d], p == 3 && d == 50 ? 0x20000u : 0u);
        }
}
