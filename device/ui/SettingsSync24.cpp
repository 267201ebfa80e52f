/*
 * Implements the Sync-24 sub-page, which shows and edits the Sync24 word the MidiController holds
 * for the current preset. createUiFromSelectedProduct fills the input list from the connected
 * device, and updateUiFromSync24Setting copies the word into the controls. A user change goes back
 * through updateSync24SettingFromUi, which rewrites the word, refreshes the controls from it and
 * sends it to the device. Values read from the device reach the controls through
 * settingBlockApplied.
 */
#include "device/ui/SettingsSync24.h"

#include "device/core/MidiController.h"
#include "options/core/DeviceOptionWords.h"

SettingsSync24::SettingsSync24(Settings* s) : settings(s)
{
    setName("SettingsSync24");
    setComponentID("SettingsSync24");
    group.setText(TRANS("Sync-24"));
    group.setComponentID("groupSync24");
    addAndMakeVisible(group);

    comboInput.setComponentID("comboSync24Input");
    comboInput.setTooltip(TRANS("Select which USB or MIDI Input will trigger SYNC-24 signals\n"));
    comboInput.setTextWhenNothingSelected(TRANS("Select a USB or MIDI input..."));
    comboInput.setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
    comboInput.addListener(this);
    addAndMakeVisible(comboInput);

    toggleEnable.setComponentID("toggleSync24Enable");
    toggleEnable.setButtonText(TRANS("Enable Sync-24 Output"));
    toggleEnable.setTooltip(TRANS("Check to enable SYNC-24 output.\nThat will disable the MIDI output "));
    toggleEnable.addListener(this);
    addAndMakeVisible(toggleEnable);
    setSize(800, 202);
}

void SettingsSync24::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsSync24::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
    const auto inner = group.getBounds()
                           .reduced(juce::roundToInt(getWidth() * 0.02f), 0)
                           .withTrimmedTop(juce::roundToInt(getHeight() * 0.14f));
    // At the default 800 by 202 size the group is 768 wide and the inner area 736 wide, trimmed 28
    // at the top. rowH is round(30.3) = 30, inside 22..40, and gap is 10, so the combo sits 40
    // below the toggle and is min(368, 360) = 360 wide.
    const int rowH = juce::jlimit(22, 40, juce::roundToInt(getHeight() * 0.15f));
    const int gap = juce::roundToInt(getHeight() * 0.05f);
    toggleEnable.setBounds(inner.getX(), inner.getY(), inner.getWidth() / 2, rowH);
    comboInput.setBounds(inner.getX(), inner.getY() + rowH + gap, juce::jmin(inner.getWidth() / 2, 360),
                         rowH);
}

void SettingsSync24::buttonClicked(juce::Button*)
{
    // The input list follows the toggle before the write may lock the page.
    comboInput.setEnabled(toggleEnable.isEnabled() && toggleEnable.getToggleState());
    updateSync24SettingFromUi();
}

void SettingsSync24::comboBoxChanged(juce::ComboBox*)
{
    updateSync24SettingFromUi();
}

// The port model names every port; until it offers its naming here, inputs get plain names.
// This is the one place to switch to getPortNameAndTootipAtIdx.
juce::String SettingsSync24::getInputName(int input)
{
    // Named as on the router, the filter and the mapper, with the user's renames.
    return MidiController::getInstance()->getPortNameAndTootipAtIdx(input, "In", nullptr, true, true, true,
                                                                    true, true);
}

void SettingsSync24::createUiFromSelectedProduct()
{
    const auto& mc = *MidiController::getInstance();
    comboInput.clear(juce::dontSendNotification);
    const int nbUsb = mc.getNbInsOutsMaxUsbOfConnectedDevice(true);
    const int nbMidi = mc.getNbInsOutsMaxMidiOfConnectedDevice(true, true);
    // Inputs are listed USB first, then MIDI, so an item's index is its input number; ids are
    // input + 2 and are never read back, since selection goes by index.
    for (int i = 0; i < nbUsb + nbMidi; ++i)
    {
        comboInput.addItem(getInputName(i), i + 2);
        // The separator follows the last USB input, and with no USB inputs i never equals -1, so
        // none is added. Example: 2 USB and 3 MIDI inputs give items 0..4 with the separator
        // between items 1 and 2.
        if (i == nbUsb - 1)
            comboInput.addSeparator();
    }
}

void SettingsSync24::initDefault(bool writeToDevice, bool allPresets)
{
    auto* mc = MidiController::getInstance();
    mc->resetCategoryToDefaults(SettingCategory::Sync24, allPresets);
    updateUiFromSync24Setting();
    if (writeToDevice)
        mc->updateSync24OfConnectedDevice();
}

void SettingsSync24::enableDisableAllUi(int mode)
{
    // Only mode 0 with a connected device enables the page; the input list also needs the toggle
    // to be on.
    const bool enabled = MidiController::getInstance()->isConnected() && mode == 0;
    toggleEnable.setEnabled(enabled);
    comboInput.setEnabled(enabled && toggleEnable.getToggleState());
}

void SettingsSync24::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    // Only blocks read for the Sync24 category refresh the controls; other types and categories
    // are ignored.
    if (type == Read && category == SettingCategory::Sync24)
        updateUiFromSync24Setting();
}

void SettingsSync24::updateUiFromSync24Setting()
{
    const uint32_t word = MidiController::getInstance()->currentSync24Word();
    toggleEnable.setToggleState(DeviceOptionWords::isSync24Enabled(word), juce::dontSendNotification);
    // The word's input number is used as the item index, which matches the order
    // createUiFromSelectedProduct added the items in.
    comboInput.setSelectedItemIndex(DeviceOptionWords::sync24Input(word), juce::dontSendNotification);
}

void SettingsSync24::updateSync24SettingFromUi()
{
    const int input = comboInput.getSelectedItemIndex();
    // Without a selected input nothing is stored or sent, so a toggle click then only changes the
    // checkbox.
    if (input < 0)
        return;
    auto* mc = MidiController::getInstance();
    auto& word = mc->currentSync24Word();
    word = DeviceOptionWords::withSync24(word, input, toggleEnable.getToggleState());
    // The controls are refreshed from the stored word before the device write, so they show what
    // was actually stored.
    updateUiFromSync24Setting();
    mc->updateSync24OfConnectedDevice();
}
