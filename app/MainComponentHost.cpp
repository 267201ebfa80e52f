// What the device link and the pages ask of the main component.
#include "app/MainComponent.h"

#include "app/PageTable.h"

#include "device/core/MidiController.h"
#include "device/ui/Settings.h"
#include "device/ui/SettingsDumpDevDesc.h"
#include "firmware/core/FirmwareUpgradeSteps.h"
#include "firmware/ui/Upgrader.h"
#include "options/ui/Presets.h"
#include "ports/ui/FullMapWindow.h"
#include <algorithm>

// ---- Exchange events: the page table decides which pages react -----------------------------------

void MainComponent::setPagesMode(const std::function<int(const PageRow&)>& modeOf)
{
    // A negative mode leaves that row's page as it is; exchangeFinished, for instance, gives 0 to
    // rows that lock the finished kind and -1 to all others.
    for (const auto& row : PageTable::rows())
        if (const int mode = modeOf(row); mode >= 0)
            if (auto* page = getPage(row.key))
                page->enableDisableAllUi(mode);
}

void MainComponent::exchangeStarted(uint8_t type, uint8_t category, uint8_t index)
{
    const bool isRead = type == Read;
    // Reads of categories the page table marks quiet change nothing: no page is locked or told,
    // and the preset bar stays enabled.
    if (isRead && PageTable::isQuietRead(category))
        return;
    for (const auto& row : PageTable::rows())
    {
        auto* page = getPage(row.key);
        if (page == nullptr)
            continue;
        // A category the row locks puts its page in mode 2, after rebuilding its UI when a read of
        // that category rebuilds it; otherwise a write of a category in enabledWhileWriting puts
        // it in mode 0. Each page is then told of the start whatever its row says.
        if (row.lockedWhileSent.contains(category))
        {
            if (isRead && row.rebuiltByReads.contains(category))
                page->createUiFromSelectedProduct();
            page->enableDisableAllUi(2);
        }
        else if (!isRead && row.enabledWhileWriting.contains(category))
        {
            page->enableDisableAllUi(0);
        }
        page->settingExchangeStarted(type, category, index);
    }
    // The preset bar and both buttons stay disabled until a block of the exchange is applied,
    // which enables them again.
    enableDisableAllUi(false);
}

void MainComponent::settingBlockApplied(uint8_t type, uint8_t category, uint8_t index)
{
    const bool isRead = type == Read;
    for (const auto& row : PageTable::rows())
    {
        auto* page = getPage(row.key);
        if (page == nullptr)
            continue;
        // Per page, in this order: rebuild on a read that rebuilds it, enable when the category is
        // in the row's read or write answer list, then hand the block to the page itself.
        if (isRead && row.rebuiltByReads.contains(category))
            page->createUiFromSelectedProduct();
        if ((isRead ? row.enabledByReadAnswers : row.enabledByWriteAnswers).contains(category))
            page->enableDisableAllUi(0);
        page->settingBlockApplied(type, category, index);
    }
    // Done once all pages have the block: a preset read selects the current preset in the combo
    // box, a preset names read renames the entry at index.
    if (isRead && category == SettingCategory::PresetSetting)
        updatePresetUi(MidiController::getInstance()->getCurrentPreset());
    if (isRead && category == SettingCategory::PresetNames && presets != nullptr)
        presets->UpdateComboBoxPresetTextForIndex(index, presets->getPresetNameStrFromSnvSetting(index));
    enableDisableAllUi(true);
}

void MainComponent::exchangeFinished(uint8_t type, uint8_t kind, int result)
{
    // On Ok or NothingToSend nothing here changes; only a failed exchange unlocks pages and shows
    // its code.
    if (result == Result::Ok || result == Result::NothingToSend)
        return;
    // The exchange is over: the pages it locked are usable again.
    if (type == Read || type == Write)
        setPagesMode([kind](const PageRow& row) { return row.lockedWhileSent.contains(kind) ? 0 : -1; });
    // The start command of an upgrade failed: the image is still loaded, so Start can be pressed
    // again.
    if (type == Firmware)
        if (auto* upgrader = getUpgraderClassPointer())
        {
            upgrader->enableDisableAllUi(0);
            upgrader->upgradeEnded(false);
        }
    finishSettingsReadWrite(result);
}

void MainComponent::frameRefused(uint8_t /*type*/, uint8_t /*kind*/, int code)
{
    finishSettingsReadWrite(code);
}

void MainComponent::deviceIdentified(bool identified)
{
    setPagesMode(
        [identified](const PageRow& row)
        {
            // Rows usable with the bootloader are set to 0 in both cases; the others keep their
            // mode when identified and get their mode without product otherwise.
            if (row.usableWithBootloader)
                return 0;
            return identified ? -1 : row.modeWithoutProduct;
        });
    if (!identified)
        enableDisableAllUi(false);
}

void MainComponent::resetPagesToDefaults(bool writeToDevice, bool allPresets)
{
    // The preset bar goes first, then pages by ascending resetRank, rows with a negative rank
    // skipped: ranks 2, 0 and 1 run as 0, 1, 2. std::sort is not stable, so equal ranks run in any
    // order.
    createUiFromSelectedProduct();
    initDefault(writeToDevice);
    std::vector<const PageRow*> order;
    for (const auto& row : PageTable::rows())
        if (row.resetRank >= 0)
            order.push_back(&row);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->resetRank < b->resetRank; });
    for (const auto* row : order)
        if (auto* page = getPage(row->key))
        {
            page->createUiFromSelectedProduct();
            page->initDefault(writeToDevice, allPresets);
        }
    refreshFullSettings();
}

void MainComponent::updateStatus(const juce::String& text)
{
    statusLabel.setText(text, juce::dontSendNotification);
    // Every text goes to the observer, repeated texts included.
    if (statusObserver)
        statusObserver(text);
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
    // The code is shown in hexadecimal: code 26 reads "errorCode: 1Ah". Reset is enabled again
    // only when the product is connected and its serial number known.
    updateStatus(juce::String::formatted(TRANS("Error while reading/writing settings errorCode: %Xh"), code));
    auto* mc = MidiController::getInstance();
    if (mc->isConnected() && mc->serialNumber.isNotEmpty())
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

    // The checks run in this order and only the first failure is shown: with no product and no
    // firmware, only "Please select a product".
    if (mc->getSelectedProduct() == ProductCatalogue::kNone)
        return refuse("Please select a product");
    if (midiInIndex < 0 || settings == nullptr || settings->getMidiInStringAtIdx(midiInIndex).isEmpty())
        return refuse("Please select MIDI input");
    if (midiOutIndex < 0 || settings->getMidiOutStringAtIdx(midiOutIndex).isEmpty())
        return refuse("Please select MIDI output");
    if (mc->fwSize == 0)
        return refuse("Please select a firmware");

    // A port that fails to open ends the start here with no message of this method and before the
    // Upgrader page is told.
    if (mc->OpenMidiIn(midiInIndex, mc->midiInIdentifier) != 1)
        return;
    if (mc->OpenMidiOut(midiOutIndex, mc->midiOutIdentifier) != 1)
        return;

    if (auto* upgrader = getUpgraderClassPointer())
        upgrader->upgradeStarted();
    // A product running its normal firmware is restarted into the bootloader, and timerCallback's
    // bootloader branch carries on; one not connected is taken to be in the bootloader already, so
    // its pages get their mode without product and the upgrade starts at state 0.
    if (mc->isConnected())
    {
        // The normal firmware runs: restart into the bootloader; its identification continues.
        mc->cancelSysexExchange();
        mc->resetListOfSettingsAndInputsToReadWrite();
        mc->restartMidiDeviceInBootloaderMode();
    }
    else
    {
        setPagesMode([](const PageRow& row) { return row.modeWithoutProduct; });
        enableDisableAllUi(false);
        mc->setFwUpgradeState(0);
        mc->startContinueFwUpgrade();
    }
    // settings is never null here: the MIDI input check refuses when it is.
    settings->setAutoDetectDeviceMode();
}

void MainComponent::finishFwUpgrade(int code)
{
    auto* mc = MidiController::getInstance();
    mc->setFwUpgradeState(0);
    updateStatus(FirmwareUpgradeSteps::finishText(code, mc->isConnected()));
    // The loaded image is forgotten only on success, so after a failure Start can use the same
    // image again.
    if (code == Result::Ok)
        mc->fwSize = 0;
    if (auto* upgrader = getUpgraderClassPointer())
    {
        upgrader->enableDisableAllUi(0);
        upgrader->upgradeEnded(code == Result::Ok);
    }
}

void MainComponent::fwUpgradeProgress(int rowsDone, int rowsTotal)
{
    if (auto* upgrader = getUpgraderClassPointer())
        upgrader->showUpgradeProgress(rowsDone, rowsTotal);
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
