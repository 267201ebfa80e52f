/*
 * Drives the Mapper page end to end against a simulated product. SetUp stores the factory defaults
 * with one preset word changed, makes preset 1 current, starts the tool, connects directly and
 * waits for the full read. Tests then show the Mapper tab, find its controls by component ID with
 * a recursive search, and change them with synchronous notifications so the page reacts before the
 * next line runs. One test checks that a single edit becomes one Write that changes only the
 * current preset's block. The other lays the page out at two sizes, checks that each editor holds
 * its visible children, and saves PNG snapshots.
 */
#include <gtest/gtest.h>

#include "processors/core/MapperCodec.h"
#include "processors/ui/Mapper.h"
#include "processors/ui/MapperObject.h"
#include "sim/SimBlocks.h"
#include "support/EndToEndRig.h"

using namespace testing_support;

namespace
{
constexpr uint8_t kMapperCategory = SettingCategory::Mapper;

// True once the controller awaits no reply and its read/write queue reports kQueueEmpty. Tests
// pump the message loop until this holds before they inspect the product.
bool linkIdle(MidiController& mc)
{
    return !mc.isWaitingForAnswer() && mc.getNextSettingIndexToReadWrite() == kQueueEmpty;
}

// Depth-first search of the component tree, checking the parent before its children, that returns
// the first component whose ID matches, or nullptr when none does.
juce::Component* findIn(juce::Component& parent, const juce::String& id)
{
    if (parent.getComponentID() == id)
        return &parent;
    for (auto* child : parent.getChildren())
        if (auto* found = findIn(*child, id))
            return found;
    return nullptr;
}

// ZarnMIDI Pro with firmware 4.5, "Preset 2" current, after the full read.
class MapperEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimProductConfig config;
        config.productId = 6;
        config.mainFirmware = {4, 5};
        config.deviceFirmware = {7, 0};
        product = &rig.addProduct(config);
        // The fixture keeps this copy so that tests can later compare the product's blocks with
        // what the storage started from.
        factory = product->getFactoryDefaults();
        factory.presetWord = 0x4301;
        // The product must accept the modified storage before the tool starts, so the full read
        // sees it.
        ASSERT_TRUE(product->setStorage(factory));
        // The full read must agree with the product: SetUp asserts that getCurrentPreset() is 1
        // once reading is done.
        product->setCurrentPreset(1);

        rig.start();
        ASSERT_TRUE(rig.connectDirectly(12, product->getPortNames()[0]));
        ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
        ASSERT_EQ(rig.mc->getCurrentPreset(), 1);
        mapper = rig.main->getMapperClassPointer();
        ASSERT_NE(mapper, nullptr);
    }

    // Selects whichever tab holds the Mapper component. The assertion fails the test when no tab
    // does.
    void showMapperPage()
    {
        auto& tabs = rig.main->getTabs();
        for (int t = 0; t < tabs.getNumTabs(); ++t)
            if (tabs.getTabContentComponent(t) == mapper)
                tabs.setCurrentTabIndex(t);
        ASSERT_EQ(tabs.getCurrentContentComponent(), mapper);
    }

    // Looks up a control by ID under the Mapper page and casts it to the wanted type. A missing or
    // differently typed control records a failed expectation that names the ID.
    template <typename Control> Control& control(const juce::String& id)
    {
        auto* c = dynamic_cast<Control*>(findIn(*mapper, id));
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }

    // Selects by index rather than by item ID, and fails first when the box is disabled, so the
    // test never makes a choice the page does not offer.
    void choose(const juce::String& id, int item)
    {
        auto& box = control<juce::ComboBox>(id);
        ASSERT_TRUE(box.isEnabled()) << id;
        box.setSelectedItemIndex(item, juce::sendNotificationSync);
    }

    // Reads one Mapper block for an index and preset from the factory copy. This is what every
    // block the edit must not touch should still hold.
    std::vector<uint32_t> factoryBlock(int index, int preset)
    {
        SimBlocks::Values values;
        EXPECT_TRUE(SimBlocks::get(factory, kMapperCategory, index, preset, false, values));
        return values;
    }

    EndToEndRig rig{false};
    SimulatedProduct* product = nullptr;
    SimStorage factory;
    ::Mapper* mapper = nullptr;
};
} // namespace

TEST_F(MapperEndToEnd, AnEditLandsInTheProductsCurrentPresetOnly)
{
    showMapperPage();
    // Tab 3 of the page's bar is the editor for index 3, the block checked after the write.
    mapper->getRefToTabbedButtonBar().setCurrentTabIndex(3);
    control<juce::ComboBox>("comboBoxInputs")
        .setSelectedId(24 + 8 + 2, juce::sendNotificationSync); // MIDI In 1
    choose("comboBoxInputMessage", 2);                          // "Ctrl Change"
    choose("comboBoxOutputMessage", 4);                         // "Pitch bend"
    ASSERT_TRUE(mapper->isWritePending());
    // Edits stay pending until flushed. Calling the flush here saves waiting for the page's timer,
    // and the loop below then waits for the link to settle.
    mapper->flushPendingWrites(); // the page's timer
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 10000));
    ASSERT_TRUE(product->waitUntilIdle());

    // Only preset 1, the current one, holds the edited block. Preset 0 of the same index and
    // indexes 2 and 4 of preset 1 keep their factory values, and exactly one Write of the Mapper
    // category was sent.
    EXPECT_EQ(product->getBlock(kMapperCategory, 3, 1),
              (std::vector<uint32_t>{0x7F007F00, 0x7F007F00, 0x00400F02, 0x5A000187, 0, 1u << 24}));
    EXPECT_EQ(product->getBlock(kMapperCategory, 3, 0), factoryBlock(3, 0));
    for (const int index : {2, 4})
        EXPECT_EQ(product->getBlock(kMapperCategory, index, 1), factoryBlock(index, 1));
    EXPECT_EQ(product->countCommands(Write, kMapperCategory), 1);
}

// The page as the window shows it, at the default and the largest window size; the snapshots go
// to the test's folder for a look. Every shown control of an editor lies inside it.
TEST_F(MapperEndToEnd, SnapshotsAtTheDefaultAndLargestSize)
{
    showMapperPage();
    control<juce::ComboBox>("comboBoxInputs").setSelectedId(2, juce::sendNotificationSync);
    choose("comboBoxInputMessage", 0);
    choose("comboBoxOutputMessage", 6);
    // Both sizes run the same checks; w in each failure message tells which size failed.
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1680, 1260}})
    {
        rig.main->setSize(w, h);
        auto* editor = mapper->getMapperObject(0);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(control<juce::Button>("toggleFollowValue1").getToggleState()) << w;
        for (auto* child : editor->getChildren())
        {
            if (!child->isVisible())
                continue;
            // A visible child whose bounds reach outside its editor would be clipped when the
            // editor is drawn.
            EXPECT_TRUE(editor->getLocalBounds().contains(child->getBounds()))
                << child->getComponentID() << w;
        }
        const auto image = rig.main->createComponentSnapshot(rig.main->getLocalBounds(), true, 1.0f);
        auto file = juce::File::getCurrentWorkingDirectory()
                        .getChildFile("screenshots")
                        .getChildFile("mapper-" + juce::String(w) + "x" + juce::String(h) + ".png");
        file.getParentDirectory().createDirectory();
        // Deleting first makes the stream start on an empty file, because a juce::FileOutputStream
        // opened on an existing file appends to it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
}
