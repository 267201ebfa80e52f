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
    auto& words = mc->snvSettings.powerDown;
    if (allPresets)
        std::fill(std::begin(words), std::end(words), 0u);
    else
        words[mc->currentPreset % SnvCapacity::kPresets] = 0u;
    updateUiFromPowerDownSetting();
    if (writeToDevice && mc->doesConnectedProductHasPowerDown() &&
        mc->prepareMidiSysexWithCommandId(Write, SettingCategory::PowerDown) == Result::Ok)
        mc->sendMidiDataWithTimeOutAsync(mc->defaultTimeoutSeconds);
}

void SettingsPowerDown::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->connected != 0);
}

void SettingsPowerDown::updateUiFromPowerDownSetting() {}

void SettingsPowerDown::updatePowerDownSettingFromUi() {}
