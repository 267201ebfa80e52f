#include "device/ui/SettingsTRSTypes.h"

#include "device/core/MidiController.h"

SettingsTRSTypes::SettingsTRSTypes(Settings* s) : settings(s)
{
    setName("SettingsTRSTypes");
    setComponentID("SettingsTRSTypes");
    group.setText(TRANS("TRS Output"));
    addAndMakeVisible(group);
    setSize(800, 202);
}

void SettingsTRSTypes::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsTRSTypes::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
}

void SettingsTRSTypes::createUiFromSelectedProduct() {}

void SettingsTRSTypes::initDefault(bool writeToDevice, bool allPresets)
{
    auto* mc = MidiController::getInstance();
    auto& words = mc->snvSettings.trsType;
    if (allPresets)
        std::fill(std::begin(words), std::end(words), 0xFFFFFFFFu);
    else
        words[mc->currentPreset % SnvCapacity::kPresets] = 0xFFFFFFFFu;
    updateUiFromTRSSetting();
    if (writeToDevice && mc->doesConnectedProductHasMidiTRS() &&
        mc->prepareMidiSysexWithCommandId(Write, SettingCategory::TrsType) == Result::Ok)
        mc->sendMidiDataWithTimeOutAsync(mc->defaultTimeoutSeconds);
}

void SettingsTRSTypes::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->connected != 0);
}

void SettingsTRSTypes::updateUiFromTRSSetting() {}

void SettingsTRSTypes::updateTRSSettingFromUi() {}
