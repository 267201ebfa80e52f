// The preset bar's preset files: the Load and Save dialogs, loading a file into a preset (and
// what the pages and the device are told), saving a preset into a file.
#include "options/ui/Presets.h"

#include "app/Application.h"
#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "options/core/PresetDevice.h"
#include "options/core/PresetFileWriter.h"
#include "options/ui/ComboBoxWithListener.h"

namespace
{
using namespace SettingCategory;

// Where the pages learn of the loaded values: the blocks in the order the pages refresh, then the
// Settings page, then the option words.
constexpr uint8_t kBlocksFirst[] = {PresetNames, Router, FilterChannels, FilterStatus,
                                    SettingCategory::Mapper};
constexpr uint8_t kOptionWords[] = {PresetSetting, TrsType, Sync24, PowerDown};

const char* const kNoDevice = "Error: No device connected";
} // namespace

// ---- Dialogs --------------------------------------------------------------------------------------

void Presets::openFileDialog(const FileDialogRequest& request, std::function<void(const juce::URL&)> done)
{
    if (fileDialogInterceptor)
    {
        fileDialogInterceptor(request, std::move(done));
        return;
    }
    // A new dialog replaces the previous one.
    fileChooser = std::make_unique<juce::FileChooser>(TRANS(request.title), request.initialFile, "*", true);
    int flags = juce::FileBrowserComponent::canSelectFiles;
    flags |= request.save
                 ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                 : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::filenameBoxIsReadOnly;
    juce::Component::SafePointer<Presets> safe(this);
    fileChooser->launchAsync(flags,
                             [safe, done = std::move(done)](const juce::FileChooser& chooser)
                             {
                                 if (safe != nullptr)
                                     done(chooser.getURLResult());
                             });
}

void Presets::runWhenLinkIdle(std::function<void()> fn)
{
    // Loading empties the transfer queues and saving may write a name: neither may cut into an
    // exchange that still waits for its answer (the device link goes on while a dialog is open).
    if (!MidiController::getInstance()->isWaitingForAnswer())
    {
        fn();
        return;
    }
    juce::Component::SafePointer<Presets> safe(this);
    delayedCalls.call(linkIdlePollMs,
                      [safe, fn = std::move(fn)]
                      {
                          if (safe != nullptr)
                              safe->runWhenLinkIdle(fn);
                      });
}

void Presets::showFileError(bool warning, const juce::String& text)
{
    if (text.isNotEmpty() && parent != nullptr)
        parent->showAlert(warning, "Error", text, nullptr);
}

void Presets::loadPresetFromFile(bool askUser, const juce::String& path, int slot, bool writeToDevice)
{
    if (!askUser)
    {
        if (path.isNotEmpty())
            showFileError(false, fileLoadPresetSelected(path, slot, writeToDevice));
        return;
    }
    FileDialogRequest request;
    request.title = "Load preset from file...";
    request.initialFile = juce::File::getCurrentWorkingDirectory();
    juce::Component::SafePointer<Presets> safe(this);
    openFileDialog(request,
                   [safe, slot, writeToDevice](const juce::URL& url)
                   {
                       if (safe == nullptr || url.isEmpty())
                           return;
                       safe->runWhenLinkIdle(
                           [safe, slot, writeToDevice, text = url.toString(false)]
                           {
                               if (safe != nullptr)
                                   safe->showFileError(
                                       false, safe->fileLoadPresetSelected(text, slot, writeToDevice));
                           });
                   });
}

void Presets::savePresetToFile(const juce::String& title)
{
    FileDialogRequest request;
    request.title = title;
    request.save = true;
    // The preset's name is proposed as the file's name.
    const auto name = getPresetComboBox().getText();
    const auto folder = juce::File::getCurrentWorkingDirectory();
    request.initialFile =
        name.isNotEmpty() ? folder.getChildFile(juce::File::createLegalFileName(name)) : folder;
    juce::Component::SafePointer<Presets> safe(this);
    openFileDialog(request,
                   [safe](const juce::URL& url)
                   {
                       if (safe == nullptr || url.isEmpty())
                           return;
                       // The file is replaced only once the new text is complete: nothing is deleted
                       // here.
                       safe->runWhenLinkIdle(
                           [safe, text = url.toString(false)]
                           {
                               if (safe == nullptr)
                                   return;
                               // The product went away while the dialog was open: there is no preset
                               // left to save, and the chosen file stays as it is.
                               if (!MidiController::getInstance()->isConnected())
                                   return safe->showFileError(true, kNoDevice);
                               safe->showFileError(
                                   true, safe->fileSavePresetSelected(
                                             text, MidiController::getInstance()->getCurrentPreset(), true));
                           });
                   });
}

// ---- Loading --------------------------------------------------------------------------------------

juce::String Presets::fileLoadPresetSelected(const juce::String& url, int slot, bool writeToDevice)
{
    auto* mc = MidiController::getInstance();
    const int current = mc->getCurrentPreset();
    const auto result = PresetFileReader::loadPresetFile(
        url, slot, current, PresetDevice::fromLinkContext(mc->getLinkContext()), mc->snvSettings, snapshots);
    if (result.fileOpened)
        setPresetFile(result.slot, result.file.path, result.file.fileName);
    if (result.productMatched)
    {
        mc->resetListOfSettingsAndInputsToReadWrite();
        for (const auto& entry : result.queue)
            mc->queueSettingIndex(entry.category, entry.index);
    }
    if (result.presetName.isNotEmpty())
    {
        showPresetName(result.slot, result.presetName);
        setBoxText(result.slot, result.presetName);
    }
    if (result.error.isNotEmpty())
    {
        // Values applied before the error stay in the image (and queued for the next exchange):
        // the pages show them, but nothing is sent now.
        refreshPagesAfterLoad(result);
        return result.error;
    }

    if (result.slot < getPresetComboBox().getNumItems())
        getPresetComboBox().setSelectedItemIndex(result.slot, juce::dontSendNotification);
    refreshPagesAfterLoad(result);

    // Writes carry the current preset's blocks: a file loaded into another slot stays in the image.
    if (writeToDevice && result.slot == current)
    {
        if (result.firstCategory >= 0)
            startWrite((uint8_t)result.firstCategory);
    }
    else
    {
        mc->resetListOfSettingsAndInputsToReadWrite();
    }

    if (result.fileNeedsNewFormat)
        savePresetToFile("Update preset file with new format...");
    updatePresetFileNameUi(result.slot);
    return {};
}

void Presets::refreshPagesAfterLoad(const PresetFileReader::LoadResult& result)
{
    auto* host = MidiController::getInstance()->getMainComponent();
    auto announce = [&](uint8_t category)
    {
        if (host == nullptr)
            return;
        for (const auto& entry : result.queue)
            if (entry.category == category)
                host->settingBlockApplied(Read, entry.category, entry.index);
    };
    for (const auto category : kBlocksFirst)
        announce(category);
    if (parent != nullptr)
        if (auto* settings = dynamic_cast<PageProtocol*>(parent->findPage("Settings")))
            settings->enableDisableAllUi(0);
    for (const auto category : kOptionWords)
        announce(category);
    if (parent != nullptr)
        parent->refreshFullSettings();
}

// ---- Saving ---------------------------------------------------------------------------------------

juce::String Presets::fileSavePresetSelected(const juce::String& url, int slot, bool bind)
{
    auto* mc = MidiController::getInstance();
    const PresetFileWriter::Header header{mc->deviceName, lumaHostAppApplication::kAppVersion,
                                          mc->serialNumber};
    const auto result =
        PresetFileWriter::savePresetFile(url, slot, bind, PresetDevice::fromLinkContext(mc->getLinkContext()),
                                         header, mc->snvSettings, snapshots);
    if (result.nameCheck.message.isNotEmpty())
        setStatusPresetNameError(TRANS(result.nameCheck.message));

    // The device takes the file's name: the list (and the box, when the slot is shown) first, so
    // that the Save button is judged on the new name.
    if (result.nameStored)
        showPresetName(slot, result.file.baseName);
    if (result.bound)
    {
        setPresetFile(slot, result.file.path, result.file.fileName);
        if (getPresetComboBox().getSelectedItemIndex() == slot)
            updatePresetFileNameUi(slot);
        if (parent != nullptr)
            parent->setPropertyForSerialNumber(mc->serialNumber, "Preset " + juce::String(slot + 1), url);
    }
    if (result.nameNeedsWrite)
    {
        mc->queueSettingIndex(PresetNames, (uint8_t)slot);
        startWrite(PresetNames);
        if (parent != nullptr)
            parent->refreshFullSettings();
    }
    return result.error;
}
