/*
 * Declares the Button sub-page, a component that is a settings sub-page and listens to its two
 * toggles.
 */
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Button" sub-page: what a short push of the product's single button does (bit 24 of the
// PresetSetting word).
class SettingsButton : public juce::Component, public SettingsSubPage, public juce::Button::Listener
{
public:
    explicit SettingsButton(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice);
    void enableDisableAllUi(int mode) override;
    // Only the write flag is passed on; the second flag is dropped, so a reset acts the same
    // whether or not it covers all presets.
    void resetToDefaults(bool writeToDevice, bool) override { initDefault(writeToDevice); }
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void updateUiFromButtonSetting();
    void updateButtonSettingFromUi();

private:
    Settings* settings;
    juce::GroupComponent group{"Button Settings", "Button Settings (Short push)"};
    juce::ToggleButton toggleChangePreset, togglePanic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsButton)
};
