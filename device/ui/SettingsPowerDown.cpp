#include "device/ui/SettingsPowerDown.h"

#include "device/core/MidiController.h"

SettingsPowerDown::SettingsPowerDown(Settings* s) : settings(s)
{
    setName("SettingsPowerDown");
    setComponentID("SettingsPowerDown");
    group.setText(TRANS("Power Down Settings"));
    addAndMakeVisible(group);
    setSize(800, 202);
}

void SettingsPowerDown::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsPowerDown::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
}

void SettingsPowerDown::createUiFromSelectedProduct() {}

void SettingsPowerDown::initDefault(bool writeToDevice, bool allPresets)
{
    auto* mc = MidiController::getInstance();
    mc->resetCategoryToDefaults(SettingCategory::PowerDown, allPresets);
    updateUiFromPowerDownSetting();
    if (writeToDevice && mc->doesConnectedProductHasPowerDown())
        mc->sendCommand(Write, SettingCategory::PowerDown);
}

void SettingsPowerDown::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->isConnected());
}

void SettingsPowerDown::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::PowerDown)
        updateUiFromPowerDownSetting();
}

void SettingsPowerDown::updateUiFromPowerDownSetting() {}

void SettingsPowerDown::updatePowerDownSettingFromUi() {}
