/*
 * Tests the LFO page on the shared page fixture: the texts and ranges of its four-tab editor,
 * which firmware, connection and UI-mode combinations enable its controls, that the LFO category
 * never sends frames or leaves queue entries, and that the laid-out controls do not overlap. Most
 * tests reconnect through connect, which builds the UI for product 6 and applies mode 0. Any
 * setConnected or enableDisableAllUi call must come after connect, so that it overrides that mode
 * 0. The layout test also writes a PNG snapshot under screenshots in the working directory.
 */
#include "app/LookAndFeelCustom.h"
#include "processors/ui/Lfo.h"
#include "support/PageFixture.h"

using namespace testing_support;

namespace
{
class LfoPageTest : public PageTest<::Lfo>
{
protected:
    // Reconnects the fake device as product 6 at the given firmware, rebuilds the page's controls
    // for that product, then applies UI mode 0 to the rebuilt controls.
    void connect(FirmwareVersion fw)
    {
        connectMain(6, fw);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
    }

    juce::String tooltipOf(const juce::String& id)
    {
        auto* c = dynamic_cast<juce::SettableTooltipClient*>(find(id));
        return c != nullptr ? c->getTooltip() : juce::String("<none>");
    }
};
} // namespace

TEST_F(LfoPageTest, FourEditorsWithTheirTextsAndRanges)
{
    // No connect here: these checks rely on the UI the fixture's page already has.
    EXPECT_EQ(page->getName(), "Lfo");
    EXPECT_EQ(page->getWidth(), 800);
    EXPECT_EQ(page->getTabs().getNumTabs(), 4);
    EXPECT_EQ(page->getTabs().getTabBarDepth(), 24);
    EXPECT_EQ(page->getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ(page->getTabs().getTabNames(), (juce::StringArray{"1", "2", "3", "4"}));
    EXPECT_EQ(find<juce::Button>("buttonResetAll")->getButtonText(), "Reset all LFOs");
    EXPECT_EQ(tooltipOf("buttonResetCurrent"),
              "This will reset the current selected LFO to its default values");

    auto& editor = page->getLfoObject(0);
    EXPECT_EQ(editor.getName(), "LfoObject");
    // A freshly built LfoObject, not the page's own, is checked, so its default bounds of 800 by
    // 316 do not depend on where the page placed its editor.
    EXPECT_EQ(LfoObject(1).getBounds(), juce::Rectangle<int>(0, 0, 800, 316));
    auto* waveform = dynamic_cast<juce::ComboBox*>(editor.findChildWithID("comboBoxWaveform"));
    ASSERT_NE(waveform, nullptr);
    EXPECT_EQ(waveform->getNumItems(), 4);
    // Index 3 is the fourth and last of the four waveform items.
    EXPECT_EQ(waveform->getItemText(3), "Random");
    EXPECT_EQ(waveform->getTextWhenNothingSelected(), "Select...");
    auto* trigger = dynamic_cast<juce::ComboBox*>(editor.findChildWithID("comboBoxTriggerInput"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->getTextWhenNoChoicesAvailable(), "Select");
    EXPECT_EQ(trigger->getTooltip(),
              "Select which MIDI input will receive the message to start or stop the LFO\n");
    auto* channel = dynamic_cast<juce::ComboBox*>(editor.findChildWithID("comboBoxOutputChannel"));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getNumItems(), 16);
    // Index 15 is the sixteenth item, so channels are labelled from 1, not 0.
    EXPECT_EQ(channel->getItemText(15), "16");

    // All three sliders share minimum 0 and step 1, so each row holds only the ID and the maximum
    // that differs.
    const struct
    {
        const char* id;
        double maximum;
    } sliders[] = {{"sliderFrequency", 255.0}, {"sliderAmplitude", 127.0}, {"sliderOffset", 127.0}};
    for (const auto& s : sliders)
    {
        auto* slider = dynamic_cast<juce::Slider*>(editor.findChildWithID(s.id));
        // ASSERT ends the test before a missing slider is dereferenced, and the streamed ID names
        // the row that failed.
        ASSERT_NE(slider, nullptr) << s.id;
        EXPECT_EQ(slider->getMinimum(), 0.0) << s.id;
        EXPECT_EQ(slider->getMaximum(), s.maximum) << s.id;
        EXPECT_EQ(slider->getInterval(), 1.0) << s.id;
    }
    auto* forward = dynamic_cast<juce::Button*>(editor.findChildWithID("toggleForwardMessage"));
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->getButtonText(), "Forward message to MIDI/USB outputs");
    EXPECT_EQ(editor.findChildWithID("lfoDrawComponent")->getName(), "LfoDrawComponent");
}

TEST_F(LfoPageTest, TheFirmwareNoticeAndTheEnablingRules)
{
    // Each row gives firmware, connection and UI mode, then whether the notice shows and whether
    // the reset buttons and the tab bar are enabled. At 4.205 and connected, mode 0 enables
    // everything, mode 2 keeps only the tabs and mode 1 disables all; a lost connection disables
    // all; 0.0 behaves like 4.205 with mode 0.
    const struct
    {
        float fw;
        bool connected;
        int mode;
        bool notice, resets, tabs;
    } cases[] = {
        {4.105f, true, 0, true, false, false}, // a release before the LFOs: everything disabled
        {4.205f, true, 0, false, true, true},   {4.205f, true, 2, false, false, true},
        {4.205f, true, 1, false, false, false}, {4.205f, false, 0, false, false, false},
        {0.0f, true, 0, false, true, true}, // no release known: nothing held back
    };
    for (const auto& c : cases)
    {
        // connect applies mode 0, so the row's connection state and mode are applied on top of it
        // afterwards.
        connect(c.fw);
        mc->setConnected(c.connected);
        page->enableDisableAllUi(c.mode);
        // The row's values are attached to every failure so the failing row in the loop can be
        // identified.
        const auto where = testing::Message() << c.fw << " " << c.connected << " " << c.mode;
        EXPECT_EQ(page->isFirmwareNoticeShown(), c.notice) << where;
        EXPECT_EQ(find("buttonResetAll")->isEnabled(), c.resets) << where;
        EXPECT_EQ(find("buttonResetCurrent")->isEnabled(), c.resets) << where;
        EXPECT_EQ(page->getTabs().isEnabled(), c.tabs) << where;
    }
}

// The LFO category has no wire format: whatever the page does, nothing goes out and no LFO entry
// stays queued to hold up later exchanges.
TEST_F(LfoPageTest, NothingIsSentOrLeftPendingForTheLfoCategory)
{
    // 4.505 is past the release that adds LFOs, so the exchange is attempted. Read and write, with
    // either flag, both answer NoSuchCommand.
    connect(4.505f);
    click("buttonResetAll");
    click("buttonResetCurrent");
    EXPECT_EQ(page->readWriteCompleteLfoFromConnectedDevice(Read, false), Result::NoSuchCommand);
    EXPECT_EQ(page->readWriteCompleteLfoFromConnectedDevice(Write, true), Result::NoSuchCommand);
    page->lfoChangedAtIndex();
    page->flushPendingWrites();
    // The resets and the change notice cause two host refreshes. Still, no frame reaches the ports
    // and the LFO queue stays empty, so the controller has nothing next to read or write.
    EXPECT_TRUE(ports->sent.empty());
    EXPECT_TRUE(mc->getQueuedEntries(SettingCategory::Lfo).empty());
    EXPECT_EQ(mc->getNextSettingIndexToReadWrite(), kQueueEmpty);
    EXPECT_EQ(pageHost.refreshes, 2);

    connect(4.105f); // before the LFOs the exchange is not even asked for
    // Before that release the call answers NothingToSend instead of NoSuchCommand.
    EXPECT_EQ(page->readWriteCompleteLfoFromConnectedDevice(Write, false), Result::NothingToSend);
}

// The page laid out with its notice, and the editor in its tab: every control inside it and none
// on another (the groups frame them). The snapshot goes to the test's folder for a look.
TEST_F(LfoPageTest, TheEditorsControlsKeepApart)
{
    // The look-and-feel is installed before connect so the layout and the snapshot use it. It is
    // detached at the end because it is destroyed with the test.
    LookAndFeelCustom lookAndFeel;
    page->setLookAndFeel(&lookAndFeel);
    connect(4.105f); // with the firmware notice beside the buttons
    ASSERT_TRUE(page->isFirmwareNoticeShown());
    auto& editor = page->getLfoObject(0);
    ASSERT_GT(editor.getHeight(), 0);
    // Each pair of the page's direct children is compared once, because j starts past i: n
    // children give n(n-1)/2 checks.
    const auto topLevel = page->getChildren();
    for (int i = 0; i < topLevel.size(); ++i)
        for (int j = i + 1; j < topLevel.size(); ++j)
            EXPECT_FALSE(topLevel[i]->getBounds().intersects(topLevel[j]->getBounds()))
                << topLevel[i]->getComponentID() << " / " << topLevel[j]->getComponentID();
    std::vector<juce::Component*> controls;
    // Hidden children take no space and are skipped. Group frames are drawn around other controls,
    // so they would overlap them by design and are skipped too.
    for (auto* child : editor.getChildren())
        if (child->isVisible() && dynamic_cast<juce::GroupComponent*>(child) == nullptr)
            controls.push_back(child);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_TRUE(editor.getLocalBounds().contains(controls[i]->getBounds()))
            << controls[i]->getComponentID();
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->getBounds().intersects(controls[j]->getBounds()))
                << controls[i]->getComponentID() << " / " << controls[j]->getComponentID();
    }
    const auto image = page->createComponentSnapshot(page->getLocalBounds(), true, 1.0f);
    auto file =
        juce::File::getCurrentWorkingDirectory().getChildFile("screenshots").getChildFile("lfo-800x448.png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old snapshot is deleted first to write
    // a fresh image.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    page->setLookAndFeel(nullptr);
}
