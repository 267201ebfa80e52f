/*
 * Builds the preset bar's list, file label and Load and Save buttons, and drives the device
 * through the MidiController singleton. createUiFromSelectedProduct fills the list from the
 * connected product and firmware. After that, picking a slot switches the device's current preset
 * and shows that slot's entry from the per-slot file arrays. Preset names are read back from
 * packed words in the image, four characters per word with the first in the top byte. Reading or
 * writing all presets queues the preset-setting entry and, when the firmware keeps names, every
 * name entry before one command goes out.
 */
#include "options/ui/Presets.h"

#include "app/MainComponent.h"
#include "device/core/MidiController.h"

namespace
{
// Presets exist only when the firmware gate allows them and a real product is selected, neither
// the bootloader nor none. Both the list's content and whether it is enabled depend on this.
bool presetsAvailable(const MidiController& mc)
{
    return FirmwareGates::hasPresets(mc.firmwareVersion) &&
           mc.getSelectedProduct() != ProductCatalogue::kBootloader &&
           mc.getSelectedProduct() != ProductCatalogue::kNone;
}
} // namespace

Presets::Presets(MainComponent* p) : parent(p)
{
    setName("Presets");
    setComponentID("Presets");

    comboPreset.setComponentID("comboPreset");
    comboPreset.setTooltip("Select preset to use\\n\\nClick to edit preset name");
    comboPreset.setEditableText(false);
    comboPreset.setJustificationType(juce::Justification::centred);
    comboPreset.setTextWhenNothingSelected(TRANS("Select preset"));
    comboPreset.setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
    comboPreset.addListener(this);
    addAndMakeVisible(comboPreset);

    buttonLoad.setComponentID("buttonLoadSinglePreset");
    buttonLoad.setButtonText(TRANS("Load"));
    buttonLoad.setTooltip(TRANS("Load a single preset from file\n"));
    buttonLoad.setColour(juce::TextButton::buttonColourId, juce::Colours::coral);
    buttonLoad.addListener(this);
    addAndMakeVisible(buttonLoad);

    buttonSave.setComponentID("buttonSaveSinglePreset");
    buttonSave.setButtonText(TRANS("Save"));
    buttonSave.setTooltip(TRANS("Save a single preset to file\n"));
    buttonSave.setColour(juce::TextButton::buttonColourId, juce::Colours::coral);
    buttonSave.addListener(this);
    addAndMakeVisible(buttonSave);

    labelFile.setComponentID("labelPresetFile");
    labelFile.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(labelFile);

    setSize(156, 72);
}

Presets::~Presets() = default;

void Presets::paint(juce::Graphics&) {}

// The bar has three equal rows: the list, the file label, and the two buttons. At the default
// 156x72 each row is 24 high, and each button is 76 wide and 20 high after the 2-pixel inset.
void Presets::resized()
{
    auto area = getLocalBounds();
    const int third = getHeight() / 3;
    comboPreset.setBounds(area.removeFromTop(third));
    labelFile.setBounds(area.removeFromTop(third));
    auto bottom = area.reduced(0, 2);
    buttonLoad.setBounds(bottom.removeFromLeft(getWidth() / 2 - 2));
    buttonSave.setBounds(bottom.removeFromRight(getWidth() / 2 - 2));
}

void Presets::buttonClicked(juce::Button*)
{
    // Loading and saving preset files come with the preset file support.
}

void Presets::comboBoxChanged(juce::ComboBox* box)
{
    // Other boxes, no selection (-1) and a pick of the preset already current are ignored. The
    // changed flag is set before the device is switched.
    if (box != &comboPreset)
        return;
    const int slot = comboPreset.getSelectedItemIndex();
    if (slot < 0 || slot == MidiController::getInstance()->getCurrentPreset())
        return;
    MidiController::getInstance()->setPresetChanged(true);
    updatePresetOfConnectedDevice(slot);
    updatePresetFileNameUi(slot);
}

void Presets::createUiFromSelectedProduct()
{
    auto* mc = MidiController::getInstance();
    // The list is cleared without notification, so refilling it does not trigger a preset switch.
    comboPreset.clear(juce::dontSendNotification);
    if (presetsAvailable(*mc))
    {
        comboPreset.setTooltip(FirmwareGates::hasPresetNames(mc->firmwareVersion)
                                   ? TRANS("Select preset to use\n\nClick to edit preset name "
                                           "(ASCII characters only, 16 characters max)")
                                   : TRANS("Select preset to use"));
        comboPreset.setTextWhenNothingSelected(TRANS("Select preset"));
        const int n = mc->getNbPresetsSettingssOfConnectedDevice();
        // Item IDs start at 1 because ID 0 means nothing selected, so item index equals slot and
        // ID equals slot + 1.
        for (int i = 1; i <= n; ++i)
            comboPreset.addItem(juce::String::formatted(TRANS("Preset %d"), i), i);
    }
    else
    {
        comboPreset.setTooltip(
            TRANS("There are no presets available for the connected device\n\nPlease update your "
                  "device firmware to enable this feature"));
        comboPreset.setTextWhenNothingSelected(TRANS("No preset"));
    }
    // Name editing depends only on the name gate, separately from presetsAvailable.
    comboPreset.setEditableText(FirmwareGates::hasPresetNames(mc->firmwareVersion));
}

void Presets::initDefault(bool writeToDevice)
{
    auto* mc = MidiController::getInstance();
    // The UI is reset without notifications, so no switch command is sent, and the item texts go
    // back to "Preset N".
    comboPreset.setSelectedItemIndex(0, juce::dontSendNotification);
    comboPreset.setText(TRANS("Preset 1"), juce::dontSendNotification);
    labelFile.setText("-", juce::dontSendNotification);
    mc->initDefaultPresetSettings();
    for (int i = 1; i <= comboPreset.getNumItems(); ++i)
        comboPreset.changeItemText(i, juce::String::formatted(TRANS("Preset %d"), i));
    // Only with writeToDevice are the defaults sent, as one full preset write.
    if (writeToDevice)
        readWriteCompletePresetsFromConnectedDevice(Write);
}

void Presets::enableDisableAllUi(bool enable)
{
    auto* mc = MidiController::getInstance();
    // Save always starts disabled here; only the preset-changed check turns it on.
    buttonSave.setEnabled(false);
    buttonLoad.setEnabled(enable);
    comboPreset.setEnabled(enable && presetsAvailable(*mc));
}

void Presets::setComboBoxPresetSelectedItemIndex(int slot)
{
    // An out-of-range slot leaves the selection as it is and still reaches updatePresetFileNameUi,
    // which ignores it too.
    if (slot >= 0 && slot < comboPreset.getNumItems())
        comboPreset.setSelectedItemIndex(slot, juce::dontSendNotification);
    updatePresetFileNameUi(slot);
}

void Presets::selectNoPreset()
{
    // Selecting ID 0 clears the selection without picking a slot.
    comboPreset.setSelectedId(0, juce::dontSendNotification);
}

void Presets::updatePresetOfConnectedDevice(int slot)
{
    auto* mc = MidiController::getInstance();
    // Nothing is sent for an out-of-range slot or for the slot already current. The new current
    // preset is stored before the controller's update is called.
    if (slot < 0 || slot >= kSlots || slot == mc->getCurrentPreset())
        return;
    mc->setCurrentPreset(slot);
    mc->updatePresetOfConnectedDevice();
}

void Presets::UpdateComboBoxPresetTextForIndex(int slot, const juce::String& name)
{
    if (slot < 0 || slot >= comboPreset.getNumItems())
        return;
    // Item IDs are slot + 1. The box text changes too, but only when that slot is the selected
    // one.
    comboPreset.changeItemText(slot + 1, name);
    if (comboPreset.getSelectedItemIndex() == slot)
        comboPreset.setText(name, juce::dontSendNotification);
}

juce::String Presets::getPresetNameStrFromSnvSetting(int slot) const
{
    auto* mc = MidiController::getInstance();
    if (slot < 0 || slot >= kSlots || !FirmwareGates::hasPresetNames(mc->firmwareVersion))
        return {};
    juce::String name;
    // Reads up to 16 characters from four words, each byte masked to 7 bits, and stops at the
    // first 0: a word 0x41420000 reads as "AB". It returns empty when the firmware keeps no names.
    for (int c = 0; c < 16; ++c)
    {
        const auto byte = (char)((mc->snvSettings.presetNames[slot][c / 4] >> (24 - 8 * (c % 4))) & 0x7F);
        if (byte == 0)
            break;
        name += juce::String::charToString((juce::juce_wchar)byte);
    }
    return name;
}

void Presets::updatePresetFileNameUi(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // A slot with no file name shows "-".
    labelFile.setText(presetFileNames[(size_t)slot].isNotEmpty() ? presetFileNames[(size_t)slot] : "-",
                      juce::dontSendNotification);
}

void Presets::readWriteCompletePresetsFromConnectedDevice(int command)
{
    auto* mc = MidiController::getInstance();
    // After the status message, both queue rows are cleared so that one command, tagged with the
    // preset-setting category, carries only entry 0 of the preset settings plus, when names are
    // kept, every name entry.
    mc->postMessageExternal(Status,
                            command == Write ? "Writing presets settings..." : "Reading presets settings...");
    mc->clearQueueRow(SettingCategory::PresetSetting);
    mc->queueSettingIndex(SettingCategory::PresetSetting, 0);
    if (FirmwareGates::hasPresetNames(mc->firmwareVersion))
    {
        mc->clearQueueRow(SettingCategory::PresetNames);
        mc->queueWholeCategory(SettingCategory::PresetNames);
    }
    mc->sendCommand((uint8_t)command, SettingCategory::PresetSetting);
}

void Presets::clearPerPresetStrings()
{
    // Paths and names are parallel per-slot arrays, and both are emptied.
    for (auto& s : presetFilePaths)
        s = {};
    for (auto& s : presetFileNames)
        s = {};
}

void Presets::setPresetFile(int slot, const juce::String& path, const juce::String& name)
{
    if (slot < 0 || slot >= kSlots)
        return;
    // Path and name are stored together for the slot, and out-of-range slots are ignored.
    presetFilePaths[(size_t)slot] = path;
    presetFileNames[(size_t)slot] = name;
}

// Without quit nothing happens. With quit, the running application, if there is one, is asked to
// quit.
void Presets::promptToSaveModifiedPresetsToFiles(bool quit)
{
    // Modified presets are tracked with the preset file support; until then nothing needs saving.
    if (quit)
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
}
