#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The program's dark look: blue-grey background, light grey controls, an orange accent, and
// label, group and toggle fonts that follow the main window's height.
//
// Tab bar styles are chosen per bar, so pages can set them up in their constructors before
// this look and feel is installed:
//  - a sub-page bar (the Settings page's) is marked with markAsSubPageTabBar(bar): tabs are not
//    filled, the front tab's text is accent, the others white;
//  - every other bar: front tab dark grey with white text, the others light grey with black text.
// The mapper page's active marker is asked for at paint time through isActiveMapperTab, so it is
// never stale: whoever knows the mappers (the mapper page or MainComponent) sets it, and clears it
// before the mapper page goes away. Unset, no tab gets the marker.
class LookAndFeelCustom : public juce::LookAndFeel_V3
{
public:
    // Palette
    static constexpr juce::uint32 backgroundArgb = 0xFF323E44;
    static constexpr juce::uint32 accentArgb = 0xFFEB663E;
    static constexpr juce::uint32 accentHoverArgb = 0xB0EB663E;
    static constexpr juce::uint32 lightGreyArgb = 0xFFC0C0C0;
    static constexpr juce::uint32 darkGreyArgb = 0xFF505050;
    static constexpr juce::uint32 disabledArgb = 0xB0A0A0A0;
    static constexpr juce::uint32 activeMarkerArgb = 0xFF00FE00;
    static constexpr juce::uint32 tooltipBackgroundArgb = 0xFEFEFEFE;
    static constexpr juce::uint32 tooltipTextArgb = 0xFF303030;

    LookAndFeelCustom();
    ~LookAndFeelCustom() override = default;

    void setMainComponent(juce::Component* mainComponent);
    juce::Component* getMainComponent() const { return mainComponent.getComponent(); }

    // True when the tab of this button holds an active mapper; called while any tab of any bar is
    // painted, so it must first check that the button's bar is the mapper page's bar
    // (&button.getTabbedButtonBar() == &mapper->getRefToTabbedButtonBar()), then ask editor
    // button.getIndex() whether it isMapperActive().
    std::function<bool(juce::TabBarButton&)> isActiveMapperTab;

    static void markAsSubPageTabBar(juce::TabbedButtonBar& bar, bool isSubPageBar = true);
    static bool isSubPageTabBar(const juce::TabbedButtonBar& bar);

    // ---- Font scaling (H0 = initial main window height, H = current top-level height) --------
    // Label fonts: labelHeight x H / H0 within 11..14.5; the label's own height when H0 < 1.
    static float scaledLabelHeight(float labelHeight, float initialWindowHeight, float currentWindowHeight);
    // Group titles: 13 x H / H0 within 11..14.5; 13 when H0 < 1.
    static float scaledGroupTitleHeight(float initialWindowHeight, float currentWindowHeight);
    // Toggle texts: (H / H0) x 0.8 x boxSide within 12..14.5; 14.5 when H0 < 1.
    static float scaledToggleTextHeight(float boxSide, float initialWindowHeight, float currentWindowHeight);
    // Side of a toggle button's box: button height - 6, at least 8.
    static int toggleBoxSide(int buttonHeight);

    // H0 from MidiController (0 while there is no controller) and H for a component.
    static float getInitialWindowHeight();
    static float getTopLevelHeight(const juce::Component& component);

    // ---- Overrides ------------------------------------------------------------------------------
    int getTabButtonBestWidth(juce::TabBarButton& button, int tabDepth) override;
    void drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                       bool isMouseDown) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;

    juce::Colour getLabelColour(juce::Label& label);
    juce::Font getLabelFont(juce::Label& label) override;

    void drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                   const juce::Justification& position, juce::GroupComponent& group) override;

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                          bool isMouseDown) override;

private:
    juce::Component::SafePointer<juce::Component> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LookAndFeelCustom)
};
