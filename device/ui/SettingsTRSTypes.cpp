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
    mc->resetCategoryToDefaults(SettingCategory::TrsType, allPresets);
    updateUiFromTRSSetting();
    if (writeToDevice && mc->doesConnectedProductHasMidiTRS())
        mc->sendCommand(Write, SettingCategory::TrsType);
}

void SettingsTRSTypes::enableDisableAllUi(int mode)
{
    group.setEnabled(mode == 0 && MidiController::getInstance()->isConnected());
}

void SettingsTRSTypes::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::TrsType)
        updateUiFromTRSSetting();
}

void SettingsTRSTypes::updateUiFromTRSSetting() {}

void SettingsTRSTypes::updateTRSSettingFromUi() {}
