#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class Settings;

// "TRS Types" sub-page: Type A or Type B for each TRS MIDI output (TrsType word of the current preset).
class SettingsTRSTypes : public juce::Component
{
public:
    explicit SettingsTRSTypes(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct();
    void initDefault(bool writeToDevice, bool allPresets);
    void enableDisableAllUi(int mode);
    void updateUiFromTRSSetting();
    void updateTRSSettingFromUi();

private:
    Settings* settings;
    juce::GroupComponent group{"TRS Output", "TRS Output"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsTRSTypes)
};
