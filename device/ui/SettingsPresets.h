/*
 * Declares the Presets settings sub-page: a JUCE component that listens to its own toggles and
 * combo boxes and answers the Settings page through the SettingsSubPage hooks.
 */
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Presets" sub-page: how a MIDI message changes the product's current preset (PresetSetting word).
class SettingsPresets : public juce::Component,
                        public SettingsSubPage,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener
{
public:
    explicit SettingsPresets(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    void createUiFromSelectedProduct() override;
    // Not virtual, so the Settings page reaches it only through resetToDefaults.
    void initDefault(bool writeToDevice);
    void enableDisableAllUi(int mode) override;
    // Drops the all-presets flag and resets through initDefault, passing on only the write choice.
    void resetToDefaults(bool writeToDevice, bool) override { initDefault(writeToDevice); }
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void updateUiFromPresetSetting();
    void updatePresetSettingFromUi();

private:
    Settings* settings;
    juce::GroupComponent group{"Preset Settings", "Preset Settings"};
    // Only labelValue gets a name here; the other two labels start with an empty name.
    juce::Label labelMessage, labelChannel, labelValue{"Value"};
    juce::ComboBox comboMessage, comboValues, comboChannel;
    juce::ToggleButton toggleEnable, toggleForward;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPresets)
};
