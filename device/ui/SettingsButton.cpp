#include "device/ui/SettingsButton.h"

#include "device/core/MidiController.h"

SettingsButton::SettingsButton(Settings* s) : settings(s)
{
    setName("SettingsButton");
    setComponentID("SettingsButton");
    group.setText(TRANS("Button Settings (Short push)"));
    group.setComponentID("groupButtonSettings");
    addAndMakeVisible(group);
    setSize(800, 202);
}

void SettingsButton::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsButton::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
}

void SettingsButton::createUiFromSelectedProduct() {}

void SettingsButton::initDefault(bool /*writeToDevice*/)
{
    updateUiFromButtonSetting();
}

void SettingsButton::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->isConnected());
}

void SettingsButton::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::PresetSetting)
        updateUiFromButtonSetting();
}

void SettingsButton::updateUiFromButtonSetting() {}

void SettingsButton::updateButtonSettingFromUi() {}
