/*
 * Declares the TRS output sub-page, a JUCE component that listens to its output combo and type
 * toggles and answers the Settings page through the SettingsSubPage hooks.
 */
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "TRS Types" sub-page: Type A or Type B for each TRS MIDI output (TrsType word of the current
// preset).
class SettingsTRSTypes : public juce::Component,
                         public SettingsSubPage,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    explicit SettingsTRSTypes(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice, bool allPresets);
    void enableDisableAllUi(int mode) override;
    void resetToDefaults(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets);
    }
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void updateUiFromTRSSetting();
    void updateTRSSettingFromUi();

private:
    // May be null; the page then skips the full map refresh after a type change.
    Settings* settings;
    juce::GroupComponent group{"TRS Output", "TRS Output"};
    // A radio pair in which only toggleTypeA has a listener.
    juce::ToggleButton toggleTypeA, toggleTypeB;
    // Item index i stands for the device's first TRS port plus i.
    juce::ComboBox comboOutput;
    juce::Label labelInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsTRSTypes)
};
