// What the device link and the pages ask of the main component.
#include "app/MainComponent.h"

#include "device/core/MidiController.h"
#include "device/ui/Settings.h"
#include "device/ui/SettingsDumpDevDesc.h"
#include "firmware/ui/Upgrader.h"
#include "options/ui/Presets.h"
#include "ports/ui/FullMapWindow.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "processors/ui/Mapper.h"

PageProtocol* MainComponent::getPage(PageId id)
{
    switch (id)
    {
    case PageId::Filter:
        return getFilterClassPointer();
    case PageId::Mapper:
        return getMapperClassPointer();
    case PageId::Router:
        return getRouterMidiClassPointer();
    case PageId::Upgrader:
        return getUpgraderClassPointer();
    case PageId::Settings:
        return getSettingsClassPointer();
    }
    return nullptr;
}

void MainComponent::updateStatus(const juce::String& text)
{
    statusLabel.setText(text, juce::dontSendNotification);
}

void MainComponent::updateUSBStatus(const juce::String& text)
{
    usbInfoLabel.setText(text, juce::dontSendNotification);
}

void MainComponent::enableDisableAllUi(bool enabled)
{
    buttonReset.setEnabled(enabled);
    buttonViewFullSettings.setEnabled(enabled);
    if (presets != nullptr)
        presets->enableDisableAllUi(enabled);
}

void MainComponent::createUiFromSelectedProduct()
{
    if (presets != nullptr)
        presets->createUiFromSelectedProduct();
}

void MainComponent::initDefault(bool flag)
{
    if (presets != nullptr)
        presets->initDefault(flag);
}

void MainComponent::updatePresetUi(int index)
{
    if (presets != nullptr)
        presets->setComboBoxPresetSelectedItemIndex(index);
}

void MainComponent::updatePresetOfConnectedDevice(int index)
{
    if (presets != nullptr)
        presets->updatePresetOfConnectedDevice(index);
}

void MainComponent::finishSettingsReadWrite(int code)
{
    if (code == Result::Ok || code == Result::NothingToSend)
        return;
    updateStatus(juce::String::formatted(TRANS("Error while reading/writing settings errorCode: %Xh"), code));
    auto* mc = MidiController::getInstance();
    if (mc->connected != 0 && mc->serialNumber.isNotEmpty())
        buttonReset.setEnabled(true);
}

void MainComponent::startFwUpgrade()
{
    auto* mc = MidiController::getInstance();
    auto* settings = getSettingsClassPointer();
    auto refuse = [this](const juce::String& text)
    {
        showAlert(true, "Error", text, nullptr);
        updateStatus(TRANS("Error: ") + TRANS(text));
    };

    if (mc->selectedProduct == ProductCatalogue::kNone)
        return refuse("Please select a product");
    if (midiInIndex < 0 || settings == nullptr || settings->getMidiInStringAtIdx(midiInIndex).isEmpty())
        return refuse("Please select MIDI input");
    if (midiOutIndex < 0 || settings->getMidiOutStringAtIdx(midiOutIndex).isEmpty())
        return refuse("Please select MIDI output");
    if (mc->fwSize == 0)
        return refuse("Please select a firmware");

    if (mc->OpenMidiIn(midiInIndex, mc->midiInIdentifier) != 1)
        return;
    if (mc->OpenMidiOut(midiOutIndex, mc->midiOutIdentifier) != 1)
        return;

    if (mc->connected != 0)
    {
        // The normal firmware runs: restart into the bootloader; its identification continues.
        mc->cancelSysexExchange();
        mc->resetListOfSettingsAndInputsToReadWrite();
        mc->restartMidiDeviceInBootloaderMode();
    }
    else
    {
        for (auto* page : {getPage(PageId::Filter), getPage(PageId::Router), getPage(PageId::Mapper)})
            if (page != nullptr)
                page->enableDisableAllUi(1);
        settings->enableDisableAllUi(2);
        if (auto* upgrader = getUpgraderClassPointer())
            upgrader->enableDisableAllUi(1);
        enableDisableAllUi(false);
        mc->fwUpgradeState = 0;
        mc->startContinueFwUpgrade();
    }
    settings->setAutoDetectDeviceMode();
}

void MainComponent::finishFwUpgrade(int code)
{
    auto* mc = MidiController::getInstance();
    mc->fwUpgradeState = 0;
    if (code == Result::Ok)
    {
        updateStatus(TRANS("Firmware upgrade finished with SUCCESS, please disconnect the device"));
        mc->fwSize = 0;
    }
    else if (mc->connected != 0)
    {
        updateStatus(juce::String::formatted(
            TRANS("Communication error: errorCode: %Xh, please disconnect the device"), code));
    }
    else
    {
        updateStatus(juce::String::formatted(
            TRANS("Firmware upgrade finished errorCode: %Xh, please disconnect the device"), code));
    }
    if (auto* upgrader = getUpgraderClassPointer())
        upgrader->enableDisableAllUi(0);
}

void MainComponent::refreshFullSettings()
{
    if (fullSettingsWindow != nullptr)
        fullSettingsWindow->updateFullMapObjects();
}

void MainComponent::appendDescriptorDumpText(const juce::String& text)
{
    if (auto* settings = getSettingsClassPointer())
        if (auto* dump = settings->getDumpDevDescPage())
            dump->appendTextFromSysexToDevDescriptorsDump(text);
}

void MainComponent::enableDescriptorDumpCopy(bool enabled)
{
    if (auto* settings = getSettingsClassPointer())
        if (auto* dump = settings->getDumpDevDescPage())
            dump->enableDisableCopyClipboard(enabled);
}

void MainComponent::settingBlockApplied(int type, int category, int index)
{
    if (auto* settings = getSettingsClassPointer())
        settings->settingBlockApplied(type, category, index);
    if (type == Read && category == SettingCategory::PresetNames && presets != nullptr)
        presets->UpdateComboBoxPresetTextForIndex(index, presets->getPresetNameStrFromSnvSetting(index));
}
