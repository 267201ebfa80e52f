/*
 * Tests presetDifferenceFromFile, which compares one preset slot of a device image with the
 * snapshots left by the last save of that slot to a file and names the first kind of difference it
 * finds. The Saved fixture builds a factory-default image for a catalogue product and firmware,
 * records the written values with PresetFileWriter::recordWrittenValues and sets the saved name,
 * so each case only has to change the image. The cases show that only parts the product and
 * firmware have are compared, that the name text is judged before any setting, and which
 * differences count as modified.
 */
#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"
#include "options/core/PresetFileSnapshot.h"
#include "options/core/PresetFileWriter.h"

#include <functional>

namespace
{
// Slot `slot` of a factory-default image, with snapshots as a save of it into "Saved.qzp" leaves them.
struct Saved
{
    // The image must hold factory defaults before recordWrittenValues snapshots it. The name is
    // set last so that the default comparison text "Saved" matches.
    Saved(int productId, float reportedFw, int slot = 2)
        : device(PresetDevice::fromCatalogue(productId, FirmwareVersion::fromReported(reportedFw))),
          slot(slot)
    {
        FactoryDefaults::applyAll(s, productId, device.firmware);
        PresetFileWriter::recordWrittenValues(s, slot, device, snapshots);
        snapshots.slots[(size_t)slot].name = "Saved";
    }

    // text is the name as it would be entered for the file, checked against the snapshot's name.
    PresetDifference difference(const juce::String& text = "Saved") const
    {
        return presetDifferenceFromFile(text, s, slot, snapshots, device);
    }

    PresetDevice device;
    int slot;
    SnvSettings s;
    // Holds one record per slot in slots, plus one options set that every slot is compared
    // against.
    PresetSnapshots snapshots;
};
} // namespace

TEST(PresetTracking, EachChangeIsFoundWhereTheProductHasIt)
{
    using D = PresetDifference;
    // Each case changes one part of the saved slot and names the difference expected. The result
    // is None where the product lacks that part, the firmware predates it, or another slot is
    // changed. XOR with 0x1F touches only the bits that the preset-number case expects to be
    // ignored.
    const struct
    {
        const char* what;
        int product;
        float fw;
        std::function<void(SnvSettings&, int slot)> change;
        D expected;
    } cases[] = {
        {"nothing", 6, 4.0f, [](SnvSettings&, int) {}, D::None},
        {"preset number only", 6, 4.0f, [](SnvSettings& s, int) { s.presetSetting ^= 0x1F; }, D::None},
        {"preset change enabled", 6, 4.0f, [](SnvSettings& s, int) { s.presetSetting |= 0x20; },
         D::PresetSetting},
        {"preset options on firmware without presets", 6, 1.0f,
         [](SnvSettings& s, int) { s.presetSetting = 0x4320; }, D::None},
        {"power-down on firmware without it", 4, 3.7f, [](SnvSettings& s, int c) { s.powerDown[c] = 4; },
         D::None},
        {"TRS type", 6, 4.0f, [](SnvSettings& s, int c) { s.trsType[c] = 0; }, D::TrsType},
        {"TRS type without TRS jacks", 2, 4.0f, [](SnvSettings& s, int c) { s.trsType[c] = 0; }, D::None},
        {"Sync-24", 6, 4.0f, [](SnvSettings& s, int c) { s.sync24[c] = 0x80000000; }, D::Sync24},
        {"Sync-24 without the output", 4, 4.0f, [](SnvSettings& s, int c) { s.sync24[c] = 1; }, D::None},
        {"power-down", 4, 4.0f, [](SnvSettings& s, int c) { s.powerDown[c] = 0x3C << 2; }, D::PowerDown},
        {"last router word of product 6", 6, 4.0f, [](SnvSettings& s, int c) { s.router[c][43] ^= 1; },
         D::Router},
        {"router word beyond product 2's ports", 2, 4.0f, [](SnvSettings& s, int c) { s.router[c][11] = 1; },
         D::None},
        {"router of another slot", 6, 4.0f, [](SnvSettings& s, int c) { s.router[c + 1][0] ^= 1; }, D::None},
        {"last output channel filter of product 6", 6, 4.0f,
         [](SnvSettings& s, int c) { s.filterChannels[c][87] = 1; }, D::FilterChannels},
        {"output filter on firmware without them", 6, 0.5f,
         [](SnvSettings& s, int c) { s.filterChannels[c][44] = 1; }, D::None},
        {"input filter on firmware 0.5", 6, 0.5f, [](SnvSettings& s, int c) { s.filterStatus[c][43] = 1; },
         D::FilterStatus},
        {"last mapper of product 6", 6, 4.0f, [](SnvSettings& s, int c) { s.mapper[c][23][5] = 1; },
         D::Mapper},
        {"mapper beyond product 1's 16", 1, 4.0f, [](SnvSettings& s, int c) { s.mapper[c][16][0] = 1; },
         D::None},
        {"mapper on firmware 0.5", 6, 0.5f, [](SnvSettings& s, int c) { s.mapper[c][0][0] = 1; }, D::None},
        {"router and mapper: the router is found first", 6, 4.0f,
         [](SnvSettings& s, int c)
         {
             // Both blocks change here, and Router is expected, so the router is compared before
             // the mapper.
             s.mapper[c][0][0] = 1;
             s.router[c][0] ^= 1;
         },
         D::Router},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new fixture for every case keeps one change from leaking into the next.
        Saved saved(c.product, c.fw);
        c.change(saved.s, saved.slot);
        EXPECT_EQ(saved.difference(), c.expected);
    }
}

TEST(PresetTracking, TheNameTextComesFirst)
{
    Saved saved(6, 4.0f);
    // The router differs too, yet a different valid name gives Name, and a refused or empty name
    // gives InvalidName, so the name text is judged before any block.
    saved.s.router[saved.slot][0] ^= 1;
    EXPECT_EQ(saved.difference("Saved 2"), PresetDifference::Name);
    EXPECT_EQ(saved.difference("Sa/ved"), PresetDifference::InvalidName);
    EXPECT_EQ(saved.difference(""), PresetDifference::InvalidName);
    // Only Name counts as modified here; InvalidName and None do not.
    EXPECT_FALSE(isModified(PresetDifference::InvalidName));
    EXPECT_FALSE(isModified(PresetDifference::None));
    EXPECT_TRUE(isModified(PresetDifference::Name));

    // The option words are one set shared by all slots.
    Saved other(6, 4.0f);
    // Changing only the shared options snapshot shows up as a TrsType difference on a new
    // fixture's default slot.
    other.snapshots.options.trsType = 0x1234;
    EXPECT_EQ(other.difference(), PresetDifference::TrsType);
    // Slot kPresets lies past the last slot, so even the matching name gives InvalidName.
    EXPECT_EQ(
        presetDifferenceFromFile("Saved", other.s, SnvCapacity::kPresets, other.snapshots, other.device),
        PresetDifference::InvalidName);
}
