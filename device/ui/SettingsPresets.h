#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Presets" sub-page: how a MIDI message changes the product's current preset (PresetSetting word).
class SettingsPresets : public juce::Component, public SettingsSubPage
{
public:
    explicit SettingsPresets(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice);
    void enableDisableAllUi(int mode) override;
    void resetToDefaults(bool writeToDevice, bool) override { initDefault(writeToDevice); }
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void updateUiFromPresetSetting();
    void updatePresetSettingFromUi();

private:
    Settings* settings;
    juce::GroupComponent group{"Preset Settings", "Preset Settings"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPresets)
};
