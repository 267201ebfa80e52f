#include "device/ui/SettingsPresets.h"

#include "device/core/MidiController.h"

SettingsPresets::SettingsPresets(Settings* s) : settings(s)
{
    setName("SettingsPresets");
    setComponentID("SettingsPresets");
    group.setText(TRANS("Preset Settings"));
    group.setComponentID("groupPresetSettings");
    addAndMakeVisible(group);
    setSize(800, 202);
}

void SettingsPresets::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsPresets::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
}

void SettingsPresets::createUiFromSelectedProduct() {}

void SettingsPresets::initDefault(bool writeToDevice)
{
    auto* mc = MidiController::getInstance();
    mc->initDefaultPresetSettings();
    updateUiFromPresetSetting();
    if (writeToDevice)
        mc->updatePresetOfConnectedDevice();
}

void SettingsPresets::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->isConnected());
}

void SettingsPresets::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::PresetSetting)
        updateUiFromPresetSetting();
}

void SettingsPresets::updateUiFromPresetSetting() {}

void SettingsPresets::updatePresetSettingFromUi() {}
