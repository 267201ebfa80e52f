#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Sync-24" sub-page: the Sync-24 clock output and the input whose MIDI clock drives it (Sync24
// word of the current preset).
class SettingsSync24 : public juce::Component,
                       public SettingsSubPage,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener
{
public:
    explicit SettingsSync24(Settings* settings);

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
    void updateUiFromSync24Setting();
    void updateSync24SettingFromUi();

    // Name of input i in the list: the USB host inputs, then the other MIDI inputs.
    static juce::String getInputName(int input);

private:
    Settings* settings;
    juce::GroupComponent group{"Sync-24", "Sync-24"};
    juce::ComboBox comboInput;
    juce::ToggleButton toggleEnable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsSync24)
};
