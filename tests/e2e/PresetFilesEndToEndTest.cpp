/*
 * Checks, against a simulated product, that a preset loaded from a file reaches the product and
 * holds through preset switches, a reconnect and the summary title. Each test builds an
 * EndToEndRig with one product whose stored preset word makes index 1 current. It connects
 * directly, waits for the full read and then drives the presets bar as the UI would. The first
 * test compares the blocks the fixture's JSON lists with what the product stores for preset 1 and
 * checks that preset 0 keeps its factory values. It then unplugs and replugs to show that the file
 * binding is dropped. The second test follows the full settings window's title as a file is loaded
 * and then saved.
 */
#include <gtest/gtest.h>

#include "options/core/PresetFileFormat.h"
#include "options/ui/Presets.h"
#include "sim/SimBlocks.h"
#include "ports/ui/FullMapWindow.h"
#include "support/EndToEndRig.h"
#include "support/TempDirectory.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Resolves a name inside the presets folder of the test data directory; whether the file exists is
// not checked here.
juce::File fixture(const char* name)
{
    return juce::File(QZ_TEST_DATA_DIR).getChildFile("presets").getChildFile(name);
}

// Turns a value from the preset file into the 32-bit word the product stores, using the file
// format's own parser, so the expectations follow the file's notation.
uint32_t hexOf(const juce::var& v)
{
    return PresetFileFormat::parseHex(v);
}

// Nothing waits for an answer and nothing is left to send.
bool linkIdle(MidiController& mc)
{
    return !mc.isWaitingForAnswer() && mc.getNextSettingIndexToReadWrite() == kQueueEmpty;
}
} // namespace

TEST(PresetFilesEndToEnd, APresetLoadedFromAFileIsWhatTheProductHoldsAfterSwitchingAwayAndBack)
{
    EndToEndRig rig(false);
    SimProductConfig config;
    config.productId = 6;
    config.mainFirmware = {4, 0};
    config.deviceFirmware = {7, 0};
    auto& product = rig.addProduct(config);
    // "Preset 2" is current when the tool connects.
    auto storage = product.getFactoryDefaults();
    // The low five bits of the preset word hold the current preset (see the mask at the
    // PresetSetting check below), so 0x4301 selects index 1, and setCurrentPreset sets the same
    // index on the product.
    storage.presetWord = 0x4301;
    ASSERT_TRUE(product.setStorage(storage));
    product.setCurrentPreset(1);

    rig.start();
    ASSERT_TRUE(rig.connectDirectly(12, product.getPortNames()[0]));
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    // Index 1 is what the UI calls "Preset 2".
    ASSERT_EQ(rig.mc->getCurrentPreset(), 1);
    auto* bar = rig.main->getPresetsClassPointer();
    ASSERT_NE(bar, nullptr);

    const auto file = fixture("all-blocks-zarn.qzp");
    // Loads into the current preset, index 1; the wait lets every resulting write reach the
    // product before any switch starts.
    bar->loadPresetFromFile(false, file.getFullPathName(), -1, true);
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 20000));

    // To preset 1 and back, as the user picks them in the list; each switch reads everything again.
    for (const int preset : {0, 1})
    {
        // Async notification goes through the message loop like a user's pick, so the pump below
        // is what delivers it.
        bar->getPresetComboBox().setSelectedItemIndex(preset, juce::sendNotificationAsync);
        ASSERT_TRUE(
            pumpUntil([&] { return rig.mc->getCurrentPreset() == preset && linkIdle(*rig.mc); }, 20000));
        // The product's own idle wait covers the gap where the tool is idle but the simulation is
        // still handling the last command.
        ASSERT_TRUE(product.waitUntilIdle());
        EXPECT_EQ(product.getCurrentPreset(), preset);
    }

    const auto doc = juce::JSON::parse(file);
    auto expectBlock = [&](int category, int index, const juce::var& value)
    {
        // Blocks are read straight from the simulation for preset 1, not from the tool, so this
        // checks what reached storage; each of these blocks is one word.
        const auto held = product.getBlock(category, index, 1);
        // The preset that was current before the switch keeps its factory values.
        SimBlocks::Values factory;
        // storage still holds the image taken before connecting, so it is the reference for preset
        // 0.
        ASSERT_TRUE(SimBlocks::get(storage, category, index, 0, false, factory));
        EXPECT_EQ(product.getBlock(category, index, 0), factory) << category << " " << index;
        ASSERT_EQ(held.size(), 1u) << category << " " << index;
        EXPECT_EQ(held[0], hexOf(value)) << category << " " << index;
    };
    for (int i = 0; i < doc["Router"].size(); ++i)
        expectBlock(Router, i, doc["Router"][i]);
    for (int i = 0; i < doc["FilterChannels"].size(); ++i)
        expectBlock(FilterChannels, i, doc["FilterChannels"][i]);
    for (int i = 0; i < doc["FilterStatus"].size(); ++i)
        expectBlock(FilterStatus, i, doc["FilterStatus"][i]);
    // Mapper entries are objects of six named words, compared in the order kMapperKeys gives them.
    for (int m = 0; m < doc["Mapper"].size(); ++m)
    {
        const auto held = product.getBlock(SettingCategory::Mapper, m, 1);
        ASSERT_EQ(held.size(), 6u);
        for (int w = 0; w < 6; ++w)
            EXPECT_EQ(held[(size_t)w], hexOf(doc["Mapper"][m][PresetFileFormat::kMapperKeys[w]]))
                << m << " " << w;
    }
    expectBlock(TrsType, 0, doc["TrsType"]);
    expectBlock(Sync24, 0, doc["Sync-24"]);
    expectBlock(PowerDown, 0, doc["Power-Down"]);
    // The low five bits of the PresetSetting word carry the current preset, so the file's bits
    // there are replaced by 1; a file word of 0x4305 would be expected as 0x4301.
    EXPECT_EQ(product.getBlock(PresetSetting, 0, 1)[0], (hexOf(doc["PresetSetting"]) & ~0x1Fu) | 1u);
    EXPECT_EQ(bar->getPresetNameStrFromSnvSetting(1), "All Blocks");
    EXPECT_EQ(bar->getPresetNameStrFromSnvSetting(0), "Preset 1");
    EXPECT_EQ(bar->getPresetComboBox().getText(), "All Blocks") << "the name the product holds";
    EXPECT_FALSE(bar->isPresetModified(1)) << "the product holds what the file says";
    EXPECT_TRUE(rig.alerts.isEmpty()) << rig.alerts.joinIntoString("|");

    // The file belongs to this connection: unplugged and plugged in again, the preset has none (the
    // exit prompt must not write another connection's preset into it).
    rig.main->connectionTimerMs = 20;
    // With detection polling every 20 ms the unplug is noticed quickly; the wait needs both the
    // link down and the disconnect finished before the paths are checked.
    rig.main->startTimerAutoDetectMidiDevice();
    product.unplug();
    ASSERT_TRUE(pumpUntil([&] { return !rig.mc->isConnected() && !rig.main->isDisconnectPending(); }, 20000));
    // Path and file name of preset 1 are both emptied by the disconnect itself, before any
    // reconnect.
    EXPECT_EQ(bar->getPresetFilePaths()[1], "");
    EXPECT_EQ(bar->getPresetFileNames()[1], "");
    product.replug();
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    // After reconnecting, the name still comes from the product's storage, while the file label
    // shows a dash because no file is bound.
    EXPECT_EQ(bar->getPresetComboBox().getText(), "All Blocks");
    EXPECT_EQ(bar->getPresetFilePaths()[1], "");
    auto* label = dynamic_cast<juce::Label*>(bar->findChildWithID("labelPresetFile"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "-");
}

// The open summary names the active preset and the file it was loaded from or saved to.
TEST(PresetFilesEndToEnd, TheSummaryTitleNamesThePresetFile)
{
    EndToEndRig rig(false);
    SimProductConfig config;
    config.productId = 6;
    config.mainFirmware = {4, 0};
    config.deviceFirmware = {7, 0};
    auto& product = rig.addProduct(config);
    auto storage = product.getFactoryDefaults();
    storage.presetWord = 0x4301; // "Preset 2" is current
    ASSERT_TRUE(product.setStorage(storage));
    product.setCurrentPreset(1);
    rig.start();
    ASSERT_TRUE(rig.connectDirectly(12, product.getPortNames()[0]));
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 20000));
    // Opens the full settings window; its title shows the active preset numbered from 1, so index
    // 1 appears as 2.
    rig.main->showHideFullSettings();
    auto* summary = rig.main->getFullMapWindow();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->getName(), "Full settings [Active preset: 2]");

    auto* bar = rig.main->getPresetsClassPointer();
    // Only the file name, not its folder, is appended in brackets.
    bar->loadPresetFromFile(false, fixture("live-set-zarn.qzp").getFullPathName(), -1, true);
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 20000));
    EXPECT_EQ(summary->getName(), "Full settings [Active preset: 2][live-set-zarn.qzp]");

    // Saving binds the preset to the new file; the title follows.
    TempDirectory folder;
    const auto saved = folder.file("encore.qzp");
    // An empty returned string is what the test takes as a successful save of preset 1 to the new
    // path.
    EXPECT_EQ(bar->fileSavePresetSelected(saved.getFullPathName(), 1, true), "");
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 20000));
    EXPECT_EQ(summary->getName(), "Full settings [Active preset: 2][encore.qzp]");
}
