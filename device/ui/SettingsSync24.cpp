#include "device/ui/SettingsSync24.h"

#include "device/core/MidiController.h"

SettingsSync24::SettingsSync24(Settings* s) : settings(s)
{
    setName("SettingsSync24");
    setComponentID("SettingsSync24");
    group.setText(TRANS("Sync-24"));
    addAndMakeVisible(group);
    setSize(800, 202);
}

void SettingsSync24::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsSync24::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
}

void SettingsSync24::createUiFromSelectedProduct() {}

void SettingsSync24::initDefault(bool writeToDevice, bool allPresets)
{
    auto* mc = MidiController::getInstance();
    mc->resetCategoryToDefaults(SettingCategory::Sync24, allPresets);
    updateUiFromSync24Setting();
    if (writeToDevice && mc->doesConnectedProductHasSync24())
        mc->sendCommand(Write, SettingCategory::Sync24);
}

void SettingsSync24::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->isConnected());
}

void SettingsSync24::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::Sync24)
        updateUiFromSync24Setting();
}

void SettingsSync24::updateUiFromSync24Setting() {}

void SettingsSync24::updateSync24SettingFromUi() {}
