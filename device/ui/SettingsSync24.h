#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Sync-24" sub-page: the Sync-24 clock output and the input that drives it (Sync24 word of the current
// preset).
class SettingsSync24 : public juce::Component, public SettingsSubPage
{
public:
    explicit SettingsSync24(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice, bool allPresets);
    void enableDisableAllUi(int mode) override;
    void resetToDefaults(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets);
    }
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void updateUiFromSync24Setting();
    void updateSync24SettingFromUi();

private:
    Settings* settings;
    juce::GroupComponent group{"Sync-24", "Sync-24"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsSync24)
};
