/*
 * Declares the power-down sub-page, a component that listens to its own toggle and delay list and
 * implements the SettingsSubPage hooks through which the settings page rebuilds, enables, resets
 * and refreshes it.
 */
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Power" sub-page: automatic power-down delay and wake-up (PowerDown word of the current preset).
class SettingsPowerDown : public juce::Component,
                          public SettingsSubPage,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
{
public:
    explicit SettingsPowerDown(Settings* settings);

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice, bool allPresets);
    void enableDisableAllUi(int mode) override;
    // Forwards both flags, so a reset can cover all presets and optionally write the device.
    void resetToDefaults(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets);
    }
    // Only a read of the PowerDown category refreshes the controls; other types and categories are
    // ignored.
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void updateUiFromPowerDownSetting();
    void updatePowerDownSettingFromUi();

private:
    // Owning settings page, as passed to the constructor.
    Settings* settings;
    juce::GroupComponent group{"Power Down Settings", "Power Down Settings"};
    juce::ToggleButton toggleWake;
    juce::ComboBox comboDelay;
    juce::Label labelDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPowerDown)
};
