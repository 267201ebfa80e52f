/*
 * Implements the TRS output sub-page: the combo lists the connected device's TRS-capable outputs,
 * and two radio toggles show and set Type A or B for the selected one in the MidiController's
 * TrsType word. List index i stands for port getFirstMidiIdxWithTrsTypeOfConnectedDevice() + i in
 * both directions. Selecting an output re-enables the toggles and loads that port's type. A toggle
 * change writes the word, refreshes the toggles, sends the types to the device and asks the
 * Settings page to refresh its full map window.
 */
#include "device/ui/SettingsTRSTypes.h"

#include "device/core/MidiController.h"
#include "device/ui/Settings.h"
#include "options/core/DeviceOptionWords.h"

namespace
{
// Nonzero radio group id shared only by the two type toggles, so turning one on turns the other
// off.
constexpr int kRadioGroup = 2;
} // namespace

SettingsTRSTypes::SettingsTRSTypes(Settings* s) : settings(s)
{
    setName("SettingsTRSTypes");
    setComponentID("SettingsTRSTypes");
    group.setText(TRANS("TRS Output"));
    group.setComponentID("groupTrsOutput");
    addAndMakeVisible(group);

    toggleTypeA.setComponentID("toggleTrsTypeA");
    toggleTypeA.setButtonText(TRANS("Type A"));
    toggleTypeA.setTooltip(TRANS("Check this to setup TRS output Type A"));
    toggleTypeB.setComponentID("toggleTrsTypeB");
    toggleTypeB.setButtonText(TRANS("Type B"));
    toggleTypeB.setTooltip(TRANS("Check this to setup TRS output Type B"));
    for (auto* toggle : {&toggleTypeA, &toggleTypeB})
    {
        toggle->setRadioGroupId(kRadioGroup, juce::dontSendNotification);
        addAndMakeVisible(toggle);
    }
    // Clicking "Type B" turns "Type A" off through the radio group: one listener sees every change.
    toggleTypeA.addListener(this);

    comboOutput.setComponentID("comboTrsOutput");
    comboOutput.setTooltip(TRANS("Select here which TRS output to configure\nTRS inputs are compatible with "
                                 "Type A and B without configuration"));
    comboOutput.setTextWhenNothingSelected(TRANS("Select a TRS Output..."));
    comboOutput.setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
    comboOutput.addListener(this);
    addAndMakeVisible(comboOutput);

    labelInputs.setComponentID("labelTrsInputs");
    labelInputs.setText(TRANS("TRS inputs are compatible with Type A and B without configuration"),
                        juce::dontSendNotification);
    labelInputs.setEditable(false, false, false);
    addAndMakeVisible(labelInputs);
    setSize(800, 202);
}

void SettingsTRSTypes::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsTRSTypes::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
    const auto inner = group.getBounds()
                           .reduced(juce::roundToInt(getWidth() * 0.02f), 0)
                           .withTrimmedTop(juce::roundToInt(getHeight() * 0.14f));
    const int rowH = juce::jlimit(22, 40, juce::roundToInt(getHeight() * 0.15f));
    const int gap = juce::roundToInt(getHeight() * 0.05f);
    const int half = inner.getWidth() / 2;
    // At 800 by 202 the inner area is 736 wide, so half is 368 and the combo is min(352, 320) =
    // 320 wide. Type A starts at +368 and Type B at +552, each 184 wide, and the label drops two
    // rows, 2 * (30 + 10) = 80 below the top.
    comboOutput.setBounds(inner.getX(), inner.getY(), juce::jmin(half - 16, 320), rowH);
    toggleTypeA.setBounds(inner.getX() + half, inner.getY(), half / 2, rowH);
    toggleTypeB.setBounds(inner.getX() + half + half / 2, inner.getY(), half / 2, rowH);
    labelInputs.setBounds(inner.getX(), inner.getY() + 2 * (rowH + gap), inner.getWidth(), rowH);
}

void SettingsTRSTypes::buttonClicked(juce::Button*)
{
    updateTRSSettingFromUi();
}

void SettingsTRSTypes::comboBoxChanged(juce::ComboBox*)
{
    // A selection now exists, so the toggles become usable before they show that port's type.
    enableDisableAllUi(0);
    updateUiFromTRSSetting();
}

void SettingsTRSTypes::createUiFromSelectedProduct()
{
    const auto& mc = *MidiController::getInstance();
    comboOutput.clear(juce::dontSendNotification);
    // Without TRS the list stays empty and shows its no-choices text.
    if (!mc.doesConnectedProductHasMidiTRS())
        return;
    const int first = mc.getFirstMidiIdxWithTrsTypeOfConnectedDevice();
    const int count = mc.getNbInsOutsWithTrsTypeOfConnectedDevice();
    // Item ids and labels count ports from 1, and only the index is read back. With first 2 and
    // count 2, the items read TRS Output 3 and TRS Output 4, with ids 3 and 4.
    for (int p = first; p < first + count; ++p)
        comboOutput.addItem(juce::String::formatted(TRANS("TRS Output %d"), p + 1), p + 1);
}

void SettingsTRSTypes::initDefault(bool writeToDevice, bool allPresets)
{
    auto* mc = MidiController::getInstance();
    mc->resetCategoryToDefaults(SettingCategory::TrsType, allPresets);
    updateUiFromTRSSetting();
    if (writeToDevice)
        mc->updateTrsTypesOfConnectedDevice();
}

void SettingsTRSTypes::enableDisableAllUi(int mode)
{
    const auto& mc = *MidiController::getInstance();
    const bool enabled = mc.isConnected() && mode == 0 && mc.doesConnectedProductHasMidiTRS();
    comboOutput.setEnabled(enabled);
    // The type toggles also need a selected output, because they stand for that one port.
    const bool typesEnabled = enabled && comboOutput.getSelectedItemIndex() >= 0;
    toggleTypeA.setEnabled(typesEnabled);
    toggleTypeB.setEnabled(typesEnabled);
}

void SettingsTRSTypes::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::TrsType)
        updateUiFromTRSSetting();
}

void SettingsTRSTypes::updateUiFromTRSSetting()
{
    const int s = comboOutput.getSelectedItemIndex();
    if (s < 0)
        return;
    auto* mc = MidiController::getInstance();
    const int port = mc->getFirstMidiIdxWithTrsTypeOfConnectedDevice() + s;
    // Only the matching toggle is set; the radio group clears the other one.
    const bool typeA = DeviceOptionWords::isTrsTypeA(mc->currentTrsTypeWord(), port);
    (typeA ? toggleTypeA : toggleTypeB).setToggleState(true, juce::dontSendNotification);
}

void SettingsTRSTypes::updateTRSSettingFromUi()
{
    const int s = comboOutput.getSelectedItemIndex();
    if (s < 0)
        return;
    auto* mc = MidiController::getInstance();
    const int port = mc->getFirstMidiIdxWithTrsTypeOfConnectedDevice() + s;
    auto& word = mc->currentTrsTypeWord();
    // Type A comes from toggleTypeA alone; off means Type B.
    word = DeviceOptionWords::withTrsType(word, port, toggleTypeA.getToggleState());
    updateUiFromTRSSetting();
    mc->updateTrsTypesOfConnectedDevice();
    // settings may be null, in which case the full map refresh is skipped.
    if (settings != nullptr)
        settings->updateFullMapWindowFromSettings();
}
