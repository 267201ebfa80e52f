#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class Settings;

// "Presets" sub-page: how a MIDI message changes the product's current preset (PresetSetting word).
class SettingsPresets : public juce::Component
{
public:
    explicit SettingsPresets(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct();
    void initDefault(bool writeToDevice);
    void enableDisableAllUi(int mode);
    void updateUiFromPresetSetting();
    void updatePresetSettingFromUi();

private:
    Settings* settings;
    juce::GroupComponent group{"Preset Settings", "Preset Settings"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPresets)
};
