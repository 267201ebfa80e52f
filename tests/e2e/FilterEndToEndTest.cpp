/*
 * End-to-end tests of the Filter page against a simulated product. The fixture builds one product
 * with modified factory storage, connects the controller directly, waits for the full read and
 * then drives the page's controls as a user would. The first test edits channel and status
 * entries, flushes the pending writes and checks that only the current preset's blocks changed.
 * The second resizes the main window, checks that visible controls stay inside the page without
 * overlapping, and saves a PNG snapshot for each size.
 */
#include <gtest/gtest.h>

#include "processors/ui/Filter.h"
#include "sim/SimBlocks.h"
#include "support/EndToEndRig.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// True only when no answer is awaited and the read/write queue index reports kQueueEmpty, so
// nothing more is in flight.
bool linkIdle(MidiController& mc)
{
    return !mc.isWaitingForAnswer() && mc.getNextSettingIndexToReadWrite() == kQueueEmpty;
}

// ZarnMIDI Pro (44 ports a direction) with firmware 4.5, "Preset 2" current, after the full read.
class FilterEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimProductConfig config;
        config.productId = 6;
        config.mainFirmware = {4, 5};
        config.deviceFirmware = {7, 0};
        product = &rig.addProduct(config);
        // The modified copy is kept as the baseline that factoryBlock compares against, and
        // setStorage must succeed or the fixture stops.
        factory = product->getFactoryDefaults();
        factory.presetWord = 0x4301;
        ASSERT_TRUE(product->setStorage(factory));
        // Set before start so the full read sees preset 1, which the assertion below confirms.
        product->setCurrentPreset(1);

        rig.start();
        ASSERT_TRUE(rig.connectDirectly(12, product->getPortNames()[0]));
        ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
        ASSERT_EQ(rig.mc->getCurrentPreset(), 1);
        filter = rig.main->getFilterClassPointer();
        ASSERT_NE(filter, nullptr);
    }

    // Looks a child up by component ID and casts it, and the expectation names the ID when lookup
    // or cast fails.
    template <typename Control> Control& control(const juce::String& id)
    {
        auto* c = dynamic_cast<Control*>(filter->findChildWithID(id));
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }

    // The port is selected with a synchronous notification so the page reflects it before the
    // button is found. The button must be enabled, and pumping afterwards lets the click's effects
    // run.
    void clickOn(int inOutIdx, const juce::String& id)
    {
        control<juce::ComboBox>("comboBoxInputOutput")
            .setSelectedItemIndex(inOutIdx, juce::sendNotificationSync);
        auto& button = control<juce::Button>(id);
        ASSERT_TRUE(button.isEnabled()) << id;
        button.triggerClick();
        pumpFor(5);
    }

    // Reads the expected block for a preset from the saved factory storage rather than from the
    // product.
    std::vector<uint32_t> factoryBlock(int category, int index, int preset)
    {
        SimBlocks::Values values;
        EXPECT_TRUE(SimBlocks::get(factory, category, index, preset, false, values));
        return values;
    }

    EndToEndRig rig{false};
    SimulatedProduct* product = nullptr;
    SimStorage factory;
    Filter* filter = nullptr;
};
} // namespace

TEST_F(FilterEndToEnd, EditsLandInTheProductsCurrentPresetOnly)
{
    constexpr int kOutputJack = 44 + 30; // MIDI Out 7
    clickOn(5, "buttonChannel3");
    clickOn(5, "toggleStatusBit12"); // Clock
    clickOn(kOutputJack, "buttonChannel16");
    ASSERT_TRUE(filter->isWritePending());
    filter->flushPendingWrites(); // the page's timer
    // Waits for the controller link to drain, then for the product, so the blocks below are read
    // after every write has landed.
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 10000));
    ASSERT_TRUE(product->waitUntilIdle());

    // Channel n sets bit n-1: channel 3 gives 0x4 and channel 16 gives 0x8000. Status bit 12 gives
    // 0x1000.
    EXPECT_EQ(product->getBlock(FilterChannels, 5, 1), (std::vector<uint32_t>{0x4}));
    EXPECT_EQ(product->getBlock(FilterStatus, 5, 1), (std::vector<uint32_t>{0x1000}));
    EXPECT_EQ(product->getBlock(FilterChannels, kOutputJack, 1), (std::vector<uint32_t>{0x8000}));
    // The same ports of the other preset, and the neighbours in this one, keep what they held.
    for (const int index : {5, kOutputJack})
        for (const int category : {FilterChannels, FilterStatus})
            EXPECT_EQ(product->getBlock(category, index, 0), factoryBlock(category, index, 0));
    // Adjacent indices 4, 6 and 73 show that the writes did not spill onto neighbours.
    for (const int index : {4, 6, kOutputJack - 1})
        EXPECT_EQ(product->getBlock(FilterChannels, index, 1), factoryBlock(FilterChannels, index, 1));
    // One write per edited entry.
    EXPECT_EQ(product->countCommands(Write, FilterChannels), 2);
    // Two channel edits on different ports make two writes, and the one status edit makes one.
    EXPECT_EQ(product->countCommands(Write, FilterStatus), 1);
}

// The page as the window shows it, at the default and the largest window size: every control
// inside the page, none on another. The snapshots go to the test's folder for a look.
TEST_F(FilterEndToEnd, TheLaidOutPageKeepsItsControlsApartAtEverySize)
{
    rig.mc->mainWindowSize[0] = 600.0f;
    rig.mc->mainWindowSize[1] = 800.0f;
    // Tab 0 must show the filter page, which the loop asserts at each size.
    rig.main->getTabs().setCurrentTabIndex(0);
    clickOn(44 + 2, "toggleStatusBit5");
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1680, 1260}, std::pair{654, 490}})
    {
        rig.main->setSize(w, h);
        ASSERT_EQ(rig.main->getTabs().getCurrentContentComponent(), filter);
        const auto area = filter->getLocalBounds();
        std::vector<juce::Component*> shown;
        for (auto* child : filter->getChildren())
            if (child->isVisible())
                shown.push_back(child);
        // Each visible child must fit the page, have positive width and miss every later child.
        // Starting j at i+1 checks each pair once.
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_TRUE(area.contains(shown[i]->getBounds())) << shown[i]->getComponentID() << " " << w;
            EXPECT_GT(shown[i]->getWidth(), 0) << shown[i]->getComponentID();
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->getBounds().intersects(shown[j]->getBounds()))
                    << shown[i]->getComponentID() << " / " << shown[j]->getComponentID() << " at " << w;
        }
        const auto image = rig.main->createComponentSnapshot(rig.main->getLocalBounds(), true, 1.0f);
        auto file = juce::File::getCurrentWorkingDirectory()
                        .getChildFile("screenshots")
                        .getChildFile("filter-" + juce::String(w) + "x" + juce::String(h) + ".png");
        file.getParentDirectory().createDirectory();
        // Deleted first because a JUCE FileOutputStream appends to an existing file.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
}
