#include "options/ui/Presets.h"

#include "BinaryData.h"
#include "app/LookAndFeelCustom.h"
#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "options/core/PresetDevice.h"
#include "options/ui/ComboBoxWithListener.h"

namespace
{
const juce::Colour kButtonColour = juce::Colours::coral;
const juce::Colour kErrorColour = juce::Colours::red;

bool presetsAvailable(const MidiController& mc)
{
    return FirmwareGates::hasPresets(mc.firmwareVersion) &&
           mc.getSelectedProduct() != ProductCatalogue::kBootloader &&
           mc.getSelectedProduct() != ProductCatalogue::kNone;
}

PresetDevice connectedDevice(const MidiController& mc)
{
    return PresetDevice::fromLinkContext(mc.getLinkContext());
}
} // namespace

Presets::Presets(MainComponent* p) : parent(p)
{
    setName("Presets");
    setComponentID("Presets");

    nameBox = std::make_unique<ComboBoxWithListener>(*this);
    auto& box = nameBox->getComboBox();
    box.setTooltip("Select preset to use\\n\\nClick to edit preset name");
    box.setEditableText(false);
    box.setJustificationType(juce::Justification::centred);
    box.setTextWhenNothingSelected(TRANS("Select preset"));
    box.setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
    addAndMakeVisible(*nameBox);

    const auto pencil = juce::ImageCache::getFromMemory(BinaryData::pencil_png, BinaryData::pencil_pngSize);
    buttonEdit.setComponentID("buttonEditPresetName");
    // The picture is light: drawn in the box's dark grey, accent under the mouse.
    buttonEdit.setImages(false, true, true, pencil, 1.0f, juce::Colour(LookAndFeelCustom::darkGreyArgb),
                         pencil, 1.0f, juce::Colour(LookAndFeelCustom::accentArgb), pencil, 1.0f,
                         juce::Colour(LookAndFeelCustom::accentHoverArgb));
    buttonEdit.setTooltip(TRANS("Click to edit preset name"));
    buttonEdit.addListener(this);
    addAndMakeVisible(buttonEdit);

    for (auto* button : {&buttonLoad, &buttonSave})
    {
        button->setComponentID(button->getName());
        button->setColour(juce::TextButton::buttonColourId, kButtonColour);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    buttonLoad.setButtonText(TRANS("Load"));
    buttonLoad.setTooltip(TRANS("Load a single preset from file\n"));
    buttonSave.setButtonText(TRANS("Save"));
    buttonSave.setTooltip(TRANS("Save a single preset to file\n"));

    labelFile.setComponentID("labelPresetFile");
    labelFile.setFont(juce::Font(12.0f));
    labelFile.setJustificationType(juce::Justification::centred);
    labelFile.setMinimumHorizontalScale(0.7f);
    labelFile.setBorderSize({0, 2, 0, 2});
    addAndMakeVisible(labelFile);

    labelError.setComponentID("labelPresetNameError");
    labelError.setFont(juce::Font(11.0f));
    labelError.setJustificationType(juce::Justification::centred);
    labelError.setMinimumHorizontalScale(0.7f);
    labelError.setBorderSize({0, 2, 0, 2});
    labelError.setColour(juce::Label::textColourId, kErrorColour);
    addChildComponent(labelError);

    setSize(156, 72);
}

Presets::~Presets()
{
    // A dialog still open must not call back into a bar that is gone.
    fileChooser = nullptr;
}

void Presets::paint(juce::Graphics&) {}

void Presets::resized()
{
    auto area = getLocalBounds();
    const int h = getHeight();

    const auto top = area.removeFromTop(h / 3);
    nameBox->setBounds(top);
    // The pencil sits inside the box, just left of its arrow (a square as high as the box).
    const int side = juce::jmax(8, top.getHeight() - 8);
    buttonEdit.setBounds(top.getRight() - top.getHeight() - side - 2, top.getCentreY() - side / 2, side,
                         side);
    nameBox->setEditButtonRoom(side + 4);

    auto buttons = area.removeFromBottom(juce::roundToInt((float)h * 0.28f)).withTrimmedTop(1);
    const int buttonW = (getWidth() - 4) / 2;
    buttonLoad.setBounds(buttons.removeFromLeft(buttonW));
    buttonSave.setBounds(buttons.removeFromRight(buttonW));

    labelFile.setBounds(area.removeFromTop(juce::roundToInt((float)area.getHeight() * 0.52f)));
    labelError.setBounds(area);
}

void Presets::buttonClicked(juce::Button* button)
{
    if (button == &buttonLoad)
        // The file goes into the preset that is current when it is loaded: a device that changed
        // presets while the dialog was open is written where it now is.
        loadPresetFromFile(true, {}, -1, true);
    else if (button == &buttonSave)
        savePresetToFile("Save preset to file...");
    else if (button == &buttonEdit &&
             FirmwareGates::hasPresetNames(MidiController::getInstance()->firmwareVersion))
        nameBox->StartEditing();
}

// ---- Page protocol --------------------------------------------------------------------------------

void Presets::createUiFromSelectedProduct()
{
    auto* mc = MidiController::getInstance();
    auto& box = getPresetComboBox();
    box.clear(juce::dontSendNotification);
    const bool names = FirmwareGates::hasPresetNames(mc->firmwareVersion);
    if (presetsAvailable(*mc))
    {
        box.setTooltip(names ? TRANS("Select preset to use\n\nClick to edit preset name "
                                     "(ASCII characters only, 16 characters max)")
                             : TRANS("Select preset to use"));
        box.setTextWhenNothingSelected(TRANS("Select preset"));
        const int n = mc->getNbPresetsSettingssOfConnectedDevice();
        for (int i = 0; i < n; ++i)
            box.addItem(PresetNameRules::defaultPresetName(i), i + 1);
    }
    else
    {
        box.setTooltip(TRANS("There are no presets available for the connected device\n\nPlease update your "
                             "device firmware to enable this feature"));
        box.setTextWhenNothingSelected(TRANS("No preset"));
    }
    box.setEditableText(names);
}

void Presets::initDefault(bool writeToDevice)
{
    auto* mc = MidiController::getInstance();
    auto& box = getPresetComboBox();
    labelFile.setText("-", juce::dontSendNotification);
    mc->initDefaultPresetSettings();
    for (int i = 0; i < box.getNumItems(); ++i)
        box.changeItemText(i + 1, PresetNameRules::defaultPresetName(i));
    box.setSelectedItemIndex(0, juce::dontSendNotification);
    setBoxText(0, PresetNameRules::defaultPresetName(0));
    if (writeToDevice)
        readWriteCompletePresetsFromConnectedDevice(Write);
}

void Presets::enableDisableAllUi(bool enable)
{
    auto* mc = MidiController::getInstance();
    uiEnabled = enable;
    if (enable)
        EnableDisableSaveButtonIfPresetChanged(getPresetComboBox().getText());
    else
        buttonSave.setEnabled(false);
    buttonLoad.setEnabled(enable);
    nameBox->setEnabled(enable && presetsAvailable(*mc));
}

// ---- The list and the names -------------------------------------------------------------------------

void Presets::setComboBoxPresetSelectedItemIndex(int slot)
{
    auto& box = getPresetComboBox();
    if (slot >= 0 && slot < box.getNumItems())
        box.setSelectedItemIndex(slot, juce::dontSendNotification);
    updatePresetFileNameUi(slot);
}

void Presets::selectNoPreset()
{
    getPresetComboBox().setSelectedId(0, juce::dontSendNotification);
}

void Presets::updatePresetOfConnectedDevice(int slot)
{
    auto* mc = MidiController::getInstance();
    if (slot < 0 || slot >= kSlots || slot == mc->getCurrentPreset())
        return;
    mc->setCurrentPreset(slot);
    mc->updatePresetOfConnectedDevice();
}

void Presets::UpdateComboBoxPresetTextForIndex(int slot, const juce::String& name)
{
    auto& box = getPresetComboBox();
    if (slot < 0 || slot >= box.getNumItems())
        return;
    showPresetName(slot, name);
}

void Presets::showPresetName(int slot, const juce::String& name)
{
    auto& box = getPresetComboBox();
    if (slot < 0 || slot >= box.getNumItems())
        return;
    const bool selected = box.getSelectedItemIndex() == slot;
    box.changeItemText(slot + 1, name);
    if (selected)
        setBoxText(slot, name);
}

void Presets::setBoxText(int slot, const juce::String& text)
{
    auto& box = getPresetComboBox();
    // ComboBox::setText selects the first item with that text, which may be another preset's.
    if (slot >= 0 && slot < box.getNumItems() && box.getItemText(slot) == text)
        box.setSelectedItemIndex(slot, juce::dontSendNotification);
    else
        box.setText(text, juce::dontSendNotification);
}

void Presets::updatePresetFileNameInSnvSettingsAndUpdateDevice(int slot, const juce::String& name, bool write)
{
    auto* mc = MidiController::getInstance();
    if (!PresetNameRules::storePresetName(mc->snvSettings, slot, name))
        return;
    if (!write || !FirmwareGates::hasPresetNames(mc->firmwareVersion))
        return;
    mc->queueSettingIndex(SettingCategory::PresetNames, (uint8_t)slot);
    startWrite(SettingCategory::PresetNames);
    if (parent != nullptr)
        parent->refreshFullSettings();
}

juce::String Presets::getPresetNameStrFromSnvSetting(int slot) const
{
    const auto* mc = MidiController::getInstance();
    return PresetNameRules::getPresetNameStrFromSnvSetting(mc->snvSettings, slot, mc->firmwareVersion);
}

void Presets::getSnvSettingPresetNameFromString(const juce::String& name,
                                                uint32_t (&words)[SnvCapacity::kPresetNameWords])
{
    PresetNameRules::getSnvSettingPresetNameFromString(name, words);
}

void Presets::updatePresetFileNameUi(int slot)
{
    if (!isSlot(slot))
        return;
    const auto text = getPresetComboBox().getText();
    // The names shown here come from the device or a file, not from typing: no message.
    if (PresetNameRules::checkIfPresetNameIsValid(text).valid)
    {
        const auto& fileName = presetFileNames[(size_t)slot];
        labelFile.setText(fileName.isNotEmpty() ? fileName : "-", juce::dontSendNotification);
    }
    else
    {
        setBoxText(slot, getPresetNameStrFromSnvSetting(slot));
    }
    EnableDisableSaveButtonIfPresetChanged(getPresetComboBox().getText());
}

bool Presets::EnableDisableSaveButtonIfPresetChanged(const juce::String& text)
{
    auto* mc = MidiController::getInstance();
    const int current = mc->getCurrentPreset();
    const auto difference =
        presetDifferenceFromFile(text, mc->snvSettings, current, snapshots, connectedDevice(*mc));
    if (difference == PresetDifference::InvalidName)
    {
        buttonSave.setEnabled(false);
        return false;
    }
    const bool modified = isModified(difference);
    if (isSlot(current))
        presetModified[(size_t)current] = modified;
    // Nothing can be saved while the bar is disabled (no product, an exchange running).
    buttonSave.setEnabled(modified && uiEnabled);
    return modified;
}

void Presets::setStatusPresetNameError(const juce::String& text)
{
    labelError.setText(text, juce::dontSendNotification);
    labelError.setVisible(text.isNotEmpty());
    if (text.isNotEmpty())
        startTimer(presetNameErrorClearMs);
    else
        stopTimer();
}

void Presets::presetNameErrorTimerExpired()
{
    stopTimer();
    setStatusPresetNameError({});
}

void Presets::readWriteCompletePresetsFromConnectedDevice(int command)
{
    auto* mc = MidiController::getInstance();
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

void Presets::startWrite(uint8_t category)
{
    auto* mc = MidiController::getInstance();
    if (!mc->isWaitingForAnswer())
        mc->sendCommand(Write, category);
}

// ---- Leaving --------------------------------------------------------------------------------------

void Presets::promptToSaveModifiedPresetsToFiles(bool quit)
{
    auto modifiedWithFile = [this]
    {
        juce::Array<int> slots;
        for (int i = 0; i < kSlots; ++i)
            if (presetModified[(size_t)i] && presetFilePaths[(size_t)i].isNotEmpty())
                slots.add(i);
        return slots;
    };

    if (parent == nullptr || !MidiController::getInstance()->isConnected() || modifiedWithFile().isEmpty())
    {
        if (quit)
            requestQuit();
        return;
    }

    juce::Component::SafePointer<Presets> safe(this);
    parent->showOkCancelBox(TRANS("Save presets file(s)"),
                            TRANS("One or more preset have changed and were not saved into the presets "
                                  "file(s)\n\nWould you like to update the presets file(s) with the new "
                                  "settings ?"),
                            TRANS("No"), TRANS("Yes, save file(s)"),
                            [safe, quit, modifiedWithFile](int result)
                            {
                                if (safe == nullptr)
                                    return;
                                if (result == 0)
                                    for (const int slot : modifiedWithFile())
                                        safe->fileSavePresetSelected(safe->presetFilePaths[(size_t)slot],
                                                                     slot, true);
                                if (quit)
                                    safe->requestQuit();
                            });
}

void Presets::requestQuit()
{
    if (quitHandler)
        quitHandler();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// ---- Bookkeeping ----------------------------------------------------------------------------------

void Presets::clearPerPresetStrings()
{
    for (auto& s : presetFilePaths)
        s = {};
    for (auto& s : presetFileNames)
        s = {};
    presetModified.fill(false);
}

void Presets::setPresetFile(int slot, const juce::String& path, const juce::String& name)
{
    if (!isSlot(slot))
        return;
    presetFilePaths[(size_t)slot] = path;
    presetFileNames[(size_t)slot] = name;
}

bool Presets::isPresetModified(int slot) const
{
    return isSlot(slot) && presetModified[(size_t)slot];
}

juce::ComboBox& Presets::getPresetComboBox()
{
    return nameBox->getComboBox();
}
