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
    if (writeToDevice && FirmwareGates::hasPresets(mc->firmwareVersion) &&
        mc->selectedProduct != ProductCatalogue::kBootloader && mc->selectedProduct != ProductCatalogue::kNone &&
        mc->prepareMidiSysexWithCommandId(Write, SettingCategory::PresetSetting) == Result::Ok)
        mc->sendMidiDataWithTimeOutAsync(mc->defaultTimeoutSeconds);
}

void SettingsPresets::enableDisableAllUi(int mode)
{
    auto* mc = MidiController::getInstance();
    group.setEnabled(mode == 0 && mc->connected != 0);
}

void SettingsPresets::updateUiFromPresetSetting() {}

void SettingsPresets::updatePresetSettingFromUi() {}
