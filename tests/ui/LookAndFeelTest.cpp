/*
 * Tests the custom look-and-feel in four groups. The first is the static scaling helpers, which
 * turn a base height and the initial and current window heights into a clamped text height. The
 * others are the label font and colour read from a live component tree, the decoding of every
 * embedded image, and the colours painted for combo boxes, toggles and tabs. Painting checks take
 * a new snapshot for each sample through pixelAt and compare RGB within a tolerance. The initial
 * window height lives in the controller singleton, so InitialWindowHeight sets it for one test and
 * restores it afterwards. Each component given the look-and-feel drops it before the test ends.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "app/LookAndFeelCustom.h"
#include "device/core/MidiController.h"

namespace
{
using LaF = LookAndFeelCustom;

// Stores an initial window height in the controller for one test and restores the old one.
struct InitialWindowHeight
{
    // Saves the singleton's first window-size entry in previous before overwriting it, so the
    // destructor can put it back even when an assertion ends the test early.
    explicit InitialWindowHeight(float height) : previous(MidiController::getInstance()->mainWindowSize[0])
    {
        MidiController::getInstance()->mainWindowSize[0] = height;
    }
    ~InitialWindowHeight() { MidiController::getInstance()->mainWindowSize[0] = previous; }
    float previous;
};

// Compares red, green and blue only, ignoring alpha, each within the tolerance. With the default
// 8, an expected red of 200 accepts 192 to 208.
bool isNear(juce::Colour actual, juce::uint32 expectedArgb, int tolerance = 8)
{
    const juce::Colour expected(expectedArgb);
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Renders the whole component into a new image at scale 1 on every call, so coordinates are the
// component's own and each sample reflects its current state.
juce::Colour pixelAt(juce::Component& component, int x, int y)
{
    const juce::Image snapshot = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    return snapshot.getPixelAt(x, y);
}
} // namespace

TEST(LookAndFeelFontScaling, LabelHeightFollowsWindowWithinLimits)
{
    struct Case
    {
        float labelHeight, initial, current, expected;
    };
    // Rows are base label height, initial height, current height and expected result. The base is
    // scaled by current/initial, then clamped to 11..14.5: 12 x 660/600 = 13.2 is kept, 12 x 1.5 =
    // 18 becomes 14.5. A zero current height gives 0, which clamps to 11.
    const Case cases[] = {
        {12.0f, 600.0f, 600.0f, 12.0f}, // initial height: unchanged
        {12.0f, 600.0f, 900.0f, 14.5f}, // 1.5x would be 18: upper limit
        {12.0f, 600.0f, 300.0f, 11.0f}, // half would be 6: lower limit
        {12.0f, 600.0f, 660.0f, 13.2f}, // inside the limits: proportional
        {20.0f, 600.0f, 600.0f, 14.5f}, // large fonts are capped even unscaled
        {12.0f, 0.0f, 900.0f, 12.0f},   // no initial height known: own font
        {12.0f, 600.0f, 0.0f, 11.0f},   // not on a window yet
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(LaF::scaledLabelHeight(c.labelHeight, c.initial, c.current), c.expected)
            << c.labelHeight << " at " << c.current << "/" << c.initial;
}

TEST(LookAndFeelFontScaling, GroupTitleAndToggleLimits)
{
    // Group titles scale from a base of 13 into the same 11 to 14.5 range: 26 clamps to 14.5 and
    // 6.5 clamps to 11. With no initial height, 13 is returned unscaled.
    EXPECT_FLOAT_EQ(LaF::scaledGroupTitleHeight(600.0f, 600.0f), 13.0f);
    EXPECT_FLOAT_EQ(LaF::scaledGroupTitleHeight(600.0f, 1200.0f), 14.5f);
    EXPECT_FLOAT_EQ(LaF::scaledGroupTitleHeight(600.0f, 300.0f), 11.0f);
    EXPECT_FLOAT_EQ(LaF::scaledGroupTitleHeight(0.0f, 300.0f), 13.0f);

    // Box side 18 (a 24-pixel button): 0.8 x 18 = 14.4 at the initial height.
    EXPECT_EQ(LaF::toggleBoxSide(24), 18);
    // A 24-pixel button gives a box side of 18, and a 10-pixel button gives 8.
    EXPECT_EQ(LaF::toggleBoxSide(10), 8);
    EXPECT_FLOAT_EQ(LaF::scaledToggleTextHeight(18.0f, 600.0f, 600.0f), 14.4f);
    // Toggle text scales 0.8 x side by the window ratio and clamps to 12..14.5: 14.4 x 1.5 = 21.6
    // gives 14.5, and 14.4 x 0.5 = 7.2 gives 12.
    EXPECT_FLOAT_EQ(LaF::scaledToggleTextHeight(18.0f, 600.0f, 900.0f), 14.5f);
    EXPECT_FLOAT_EQ(LaF::scaledToggleTextHeight(18.0f, 600.0f, 300.0f), 12.0f);
    EXPECT_FLOAT_EQ(LaF::scaledToggleTextHeight(8.0f, 0.0f, 300.0f), 14.5f);
}

TEST(LookAndFeelFontScaling, LabelFontUsesTopLevelHeightAndDefaultsTextToWhite)
{
    // Declared first, the guard is destroyed last, after the look-and-feel and the window that
    // read the stored height.
    InitialWindowHeight initial(600.0f);
    LaF laf;
    juce::Component window;
    // A 900-high window against an initial height of 600 scales the 12 font to 18, which clamps to
    // 14.5.
    window.setSize(800, 900);
    juce::Label plain, coloured;
    for (auto* label : {&plain, &coloured})
    {
        label->setFont(juce::Font(12.0f));
        label->setBounds(0, 0, 100, 20);
        // addChildComponent leaves the labels hidden, which does not matter here because the font
        // follows the top-level component's height.
        window.addChildComponent(label);
    }
    coloured.setColour(juce::Label::textColourId, juce::Colours::red);

    EXPECT_FLOAT_EQ(laf.getLabelFont(plain).getHeight(), 14.5f);
    // getLabelFont also gives a label that has no text colour of its own the colour white. The
    // coloured label goes through the same call first, to show that its red survives.
    EXPECT_EQ(plain.findColour(juce::Label::textColourId), juce::Colours::white);
    laf.getLabelFont(coloured);
    EXPECT_EQ(laf.getLabelColour(coloured), juce::Colours::red);

    window.setSize(800, 600);
    // At the initial height the ratio is 1, so the 12 font is kept.
    EXPECT_FLOAT_EQ(laf.getLabelFont(plain).getHeight(), 12.0f);
}

TEST(LookAndFeelImages, EveryEmbeddedImageDecodes)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"audioconn_png", 128, 128},
        {"pencilGrey_png", 128, 128},
        {"locked_png", 128, 128},
        {"unlocked_png", 128, 128},
        {"arrowDown_png", 128, 128},
        {"bluetooth_png", 128, 128},
        {"orvLogo_png", 360, 192},
        {"copyClipboard_png", 128, 128},
        {"ItunesArtworkQz_png", 512, 512},
        {"ItunesArtworkQz2x_png", 1024, 1024},
        {"ItunesArtworkWy_png", 512, 512},
        {"ItunesArtworkWy2x_png", 1024, 1024},
        {"mididin_png", 128, 128},
        {"usba_png", 128, 128},
        {"usbc_png", 128, 128},
        {"pencil_png", 128, 128},
    };
    for (const auto& c : cases)
    {
        int size = 0;
        // The size out-parameter comes back with the resource's byte count, and the decoder is
        // given exactly that many bytes.
        const char* data = BinaryData::getNamedResource(c.name, size);
        ASSERT_NE(data, nullptr) << c.name;
        const juce::Image image = juce::ImageCache::getFromMemory(data, size);
        ASSERT_TRUE(image.isValid()) << c.name;
        EXPECT_EQ(image.getWidth(), c.width) << c.name;
        EXPECT_EQ(image.getHeight(), c.height) << c.name;
    }
}

TEST(LookAndFeelPainting, ComboBoxBodyLightGreyArrowDarkGrey)
{
    LaF laf;
    juce::ComboBox box;
    box.setLookAndFeel(&laf);
    // For a 160 by 30 box, x 20 lies in the body, and (145, 12) lies near the centre of the arrow
    // in the right-hand square.
    box.setBounds(0, 0, 160, 30);

    // Arrow button area is the right-hand square of the box; its triangle's centre is dark grey.
    EXPECT_TRUE(isNear(pixelAt(box, 20, 15), LaF::lightGreyArgb));
    EXPECT_TRUE(isNear(pixelAt(box, 160 - 15, 12), LaF::darkGreyArgb));

    box.setEnabled(false);
    // The disabled body uses the wider tolerance of 40. It must also fail the light-grey check at
    // 8, so some channel has to move by more than 8.
    EXPECT_TRUE(isNear(pixelAt(box, 20, 15), LaF::disabledArgb, 40));
    EXPECT_FALSE(isNear(pixelAt(box, 20, 15), LaF::lightGreyArgb));
    box.setLookAndFeel(nullptr);
}

TEST(LookAndFeelPainting, ToggleBoxLightGreyOffAccentOn)
{
    LaF laf;
    juce::ToggleButton toggle("Keep original");
    toggle.setLookAndFeel(&laf);
    toggle.setBounds(0, 0, 140, 24);
    const int insideX = 9, insideY = 11; // centre of the 18-pixel box at (0, 2)

    EXPECT_TRUE(isNear(pixelAt(toggle, insideX, insideY), LaF::lightGreyArgb));
    // dontSendNotification changes only the painted state; the next snapshot shows the accent
    // fill.
    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(isNear(pixelAt(toggle, insideX, insideY), LaF::accentArgb));
    toggle.setLookAndFeel(nullptr);
}

TEST(LookAndFeelPainting, TabStylesAndActiveMapperMarker)
{
    LaF laf;
    juce::TabbedComponent tabs(juce::TabbedButtonBar::TabsAtTop);
    tabs.setLookAndFeel(&laf);
    // With tabs at the top, each button is as tall as the 54-pixel bar, so y 48 lies near its
    // bottom edge.
    tabs.setTabBarDepth(54);
    tabs.addTab("1", juce::Colours::black, new juce::Component(), true);
    tabs.addTab("2", juce::Colours::black, new juce::Component(), true);
    tabs.setBounds(0, 0, 400, 200);
    tabs.setCurrentTabIndex(0);
    auto& bar = tabs.getTabbedButtonBar();
    // With equal widths, the same marker coordinates apply to either tab.
    ASSERT_EQ(bar.getTabButton(0)->getWidth(), bar.getTabButton(1)->getWidth());

    // Front tab dark grey, the other light grey (sampled near the bottom-left, away from text).
    auto* second = bar.getTabButton(1);
    EXPECT_TRUE(isNear(pixelAt(*bar.getTabButton(0), 6, 48), LaF::darkGreyArgb));
    EXPECT_TRUE(isNear(pixelAt(*second, 6, 48), LaF::lightGreyArgb));

    // The marker's centre at (0.755 w + side / 2, 0.222 h + side / 2).
    const int w = second->getWidth(), h = second->getHeight();
    // With h = 54 the side is 8 and the marker's top is at 12, so my = 12 + 4 = 16.
    const float side = 0.14814815f * static_cast<float>(h);
    const int mx = juce::roundToInt(0.75510204f * static_cast<float>(w) + side / 2.0f);
    const int my = juce::roundToInt(0.22222222f * static_cast<float>(h) + side / 2.0f);
    EXPECT_TRUE(isNear(pixelAt(*second, mx, my), LaF::lightGreyArgb));
    // The callback is asked per tab button. Once it marks index 1, the next snapshot of the second
    // tab shows the marker colour and the first tab does not.
    laf.isActiveMapperTab = [](juce::TabBarButton& b) { return b.getIndex() == 1; };
    EXPECT_TRUE(isNear(pixelAt(*second, mx, my), LaF::activeMarkerArgb));
    EXPECT_FALSE(isNear(pixelAt(*bar.getTabButton(0), mx, my), LaF::activeMarkerArgb));

    // Sub-page bars are not filled: what lies under them shows through.
    LaF::markAsSubPageTabBar(bar);
    // The snapshot starts from a cleared image, so a zero alpha means the sub-page bar painted
    // nothing at this spot.
    EXPECT_EQ(pixelAt(*second, 6, 48).getAlpha(), 0);
    tabs.setLookAndFeel(nullptr);
}
