#include "ports/ui/FullMap.h"
#include "ports/ui/FullMapWindow.h"
#include "processors/core/MapperCodec.h"
#include "processors/ui/Filter.h"

#include "support/PageFixture.h"

using namespace testing_support;

namespace
{
// TavoMIDI Pro: 8 host slots (ports 0..7), 2 virtual cables (8, 9) and 1 jack (10).
class FullMapTest : public PageTest<Filter>
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        connectMain(2, 4.005f);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
        auto& s = mc->snvSettings;
        const int preset = mc->getCurrentPreset();
        s.filterChannels[preset][3] = 0x0005; // input of host slot 3: channels 1 and 3
        MapperCodec::resetMapperStrucToDefault(s, mc->firmwareVersion, preset, false, 0);
        s.mapper[preset][0][MapperCodec::kCfg3] = 0; // mapper 1 on virtual cable 1 only
        s.mapper[preset][0][MapperCodec::kCfg4] = 1u << 1;
        s.router[preset][9] = 1u << 0; // virtual cable 1 -> host slot 0
        window = std::make_unique<FullMapWindow>("", juce::Colours::black, 0, nullptr);
        window->getFullMap()->setSize(1120, 600);
        window->updateFullMapObjects();
    }

    void TearDown() override
    {
        window.reset();
        PageTest::TearDown();
    }

    static juce::Component* findIn(juce::Component& parent, const juce::String& id)
    {
        if (parent.getComponentID() == id)
            return &parent;
        for (auto* child : parent.getChildren())
            if (auto* found = findIn(*child, id))
                return found;
        return nullptr;
    }
    juce::String text(int port, const juce::String& id)
    {
        auto* entry = list().getObject(port);
        auto* label = entry != nullptr ? dynamic_cast<juce::Label*>(findIn(*entry, id)) : nullptr;
        return label != nullptr ? label->getText() : "<none>";
    }
    FullMapList& list() { return window->getFullMap()->getList(); }
    juce::Colour pixelAt(juce::Point<int> p)
    {
        const auto snapshot = list().createComponentSnapshot(list().getLocalBounds());
        return snapshot.getPixelAt(p.x, p.y);
    }
    // Middle of the routing line from input p to output q.
    juce::Point<int> routeMiddle(int p, int q)
    {
        const float w = (float)list().getWidth();
        const float y0 = (float)list().getObject(p)->getBounds().getCentreY();
        const float y1 = (float)(list().getObject(q)->getY() + 90);
        return {juce::roundToInt(w * (0.575f + 0.68f) / 2.0f), juce::roundToInt((y0 + y1) / 2.0f)};
    }

    std::unique_ptr<FullMapWindow> window;
};
} // namespace

TEST_F(FullMapTest, ShowsNamesFiltersMappersAndRoutingAndFollowsAnEdit)
{
    ASSERT_EQ(list().entries(), 11);
    // MIDI side first: virtual cable 0 on top, host slot 0 after the jack.
    EXPECT_EQ(list().getObject(8)->getY(), 0);
    EXPECT_EQ(list().getObject(0)->getY(), 3 * 180);
    EXPECT_EQ(text(3, "inputName"),
              mc->getPortNameAndTootipAtIdx(3, "\nIn", nullptr, true, true, true, true, true));
    EXPECT_EQ(text(3, "outputName"),
              mc->getPortNameAndTootipAtIdx(3, "\nOut", nullptr, true, true, true, true, true));

    EXPECT_EQ(text(3, "inFiltersChannels"), "1, 3");
    EXPECT_EQ(text(3, "inFiltersMessages"), "No message filtered");
    EXPECT_EQ(text(3, "outFiltersChannels"), "No channel filtered");

    // The mapper's row sits in virtual cable 1's entry only.
    EXPECT_TRUE(list().getObject(9)->isMapperActiveAtIdx(0));
    EXPECT_FALSE(list().getObject(3)->isMapperActiveAtIdx(0));
    EXPECT_EQ(text(9, "mapper0_number"), "1");
    EXPECT_EQ(text(9, "mapper0_in1"), "1-16");
    EXPECT_FALSE(findIn(*list().getObject(9), "noMapper")->isVisible());
    EXPECT_TRUE(findIn(*list().getObject(3), "noMapper")->isVisible());
    // No padlocks on virtual cables, padlocks on host slots.
    EXPECT_FALSE(findIn(*list().getObject(9), "inLock")->isVisible());
    EXPECT_TRUE(findIn(*list().getObject(0), "inLock")->isVisible());

    // The route 9 -> 0 is faint, then full orange once input 9 is highlighted; an unrouted pair
    // stays the background.
    const auto faint = pixelAt(routeMiddle(9, 0));
    EXPECT_LT(faint.getRed(), 0x90);
    dynamic_cast<juce::Button*>(findIn(*list().getObject(9), "inputHighlight"))->triggerClick();
    pumpFor(5);
    EXPECT_EQ(list().getHighlightedInput(), 9);
    const auto lit = pixelAt(routeMiddle(9, 0));
    EXPECT_GT(lit.getRed(), 0xE0);
    EXPECT_GT(lit.getGreen(), 0x80);
    EXPECT_LT(lit.getBlue(), 0x40);
    EXPECT_EQ(pixelAt(routeMiddle(10, 0)), juce::Colour(0xFF323E44));
    // Clicking an output clears the input's highlight; clicking it again removes its own.
    dynamic_cast<juce::Button*>(findIn(*list().getObject(0), "outputHighlight"))->triggerClick();
    pumpFor(5);
    EXPECT_EQ(list().getHighlightedInput(), -1);
    EXPECT_EQ(list().getHighlightedOutput(), 0);
    dynamic_cast<juce::Button*>(findIn(*list().getObject(0), "outputHighlight"))->triggerClick();
    pumpFor(5);
    EXPECT_EQ(list().getHighlightedOutput(), -1);

    // An edit on the filter page asks for a refresh, after which the summary shows it.
    dynamic_cast<juce::ComboBox*>(findIn(*page, "comboBoxInputOutput"))
        ->setSelectedItemIndex(3, juce::sendNotificationSync);
    click("buttonChannel16");
    EXPECT_EQ(pageHost.refreshes, 1);
    window->updateFullMapObjects();
    EXPECT_EQ(text(3, "inFiltersChannels"), "1, 3, 16");
}

TEST_F(FullMapTest, TitleShowsTheActivePresetFromItsFirmware)
{
    mc->firmwareVersion = 0.95f;
    window->updateWindowTitle();
    EXPECT_EQ(window->getName(), "Full settings");
    mc->firmwareVersion = 4.005f;
    mc->setCurrentPreset(1);
    window->updateWindowTitle();
    EXPECT_EQ(window->getName(), "Full settings [Active preset: 2]");
}
