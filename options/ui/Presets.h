#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

#include "device/core/DelayedCalls.h"
#include "options/core/PresetFileReader.h"
#include "options/core/PresetFileSnapshot.h"
#include "options/core/PresetNameRules.h"

class MainComponent;
class ComboBoxWithListener;

// The preset bar under the tabs: the product's presets and the current one, the preset names the
// device stores, the file each preset was last saved to or loaded from, whether a preset differs
// from that file (Save), and loading and saving preset files.
//
// The rules (names, what makes a preset differ from its file, the file format) live in
// options/core; this class shows them, talks to the device and opens the dialogs. After a load it
// refreshes the pages through the events a read answer of the same entries produces, so every page
// redraws itself as it does after a read.
class Presets : public juce::Component, public juce::Button::Listener, private juce::Timer
{
public:
    static constexpr int kSlots = 16;

    explicit Presets(MainComponent* parent);
    ~Presets() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    // ---- Page protocol --------------------------------------------------------------------------
    void createUiFromSelectedProduct();
    void initDefault(bool writeToDevice);
    void enableDisableAllUi(bool enable);

    // ---- The list and the names -----------------------------------------------------------------
    // Shows the slot as selected without notification (the device reported its current preset).
    void setComboBoxPresetSelectedItemIndex(int slot);
    void selectNoPreset();
    // Switches the device to this slot.
    void updatePresetOfConnectedDevice(int slot);
    // A name the device holds: the slot's list item, and the box when the slot is selected.
    void UpdateComboBoxPresetTextForIndex(int slot, const juce::String& name);
    // Stores a name in the image; when it changed, writes it to the device if asked to and the
    // firmware keeps names.
    void updatePresetFileNameInSnvSettingsAndUpdateDevice(int slot, const juce::String& name, bool write);
    juce::String getPresetNameStrFromSnvSetting(int slot) const;
    static void getSnvSettingPresetNameFromString(const juce::String& name,
                                                  uint32_t (&words)[SnvCapacity::kPresetNameWords]);
    // The file label for the slot (an invalid box text is first replaced by the stored name).
    void updatePresetFileNameUi(int slot);
    // Enables Save and marks the current preset modified when it differs from its file; returns
    // whether it does.
    bool EnableDisableSaveButtonIfPresetChanged(const juce::String& text);
    // The error label; a message disappears after presetNameErrorClearMs.
    void setStatusPresetNameError(const juce::String& text);
    void readWriteCompletePresetsFromConnectedDevice(int command);

    // The slot's list item gets the name; the box shows it when the slot is the selected one.
    void showPresetName(int slot, const juce::String& name);
    // Sets the box text for a slot without notification, keeping the slot selected when the text
    // is its item's (two presets may have the same name).
    void setBoxText(int slot, const juce::String& text);

    // ---- Preset files ---------------------------------------------------------------------------
    // With askUser, the load dialog; otherwise loads path when it is not empty. A negative slot is
    // the current preset when the file is loaded. Errors are shown in a message box.
    void loadPresetFromFile(bool askUser, const juce::String& path, int slot, bool writeToDevice);
    // Loads the file at url (URL text or an absolute path) into slot; "" or the error text.
    juce::String fileLoadPresetSelected(const juce::String& url, int slot, bool writeToDevice);
    // The save dialog with this title; the current preset goes into the chosen file.
    void savePresetToFile(const juce::String& title);
    // Writes slot into the file at url; with bind the file becomes the slot's file. "" or the
    // error text.
    juce::String fileSavePresetSelected(const juce::String& url, int slot, bool bind);

    // ---- Leaving --------------------------------------------------------------------------------
    // Offers to save the modified presets that have a file, then quits when asked to.
    void promptToSaveModifiedPresetsToFiles(bool quit);

    // ---- Bookkeeping --------------------------------------------------------------------------
    // Forgets the files bound to the presets and their modified flags (the connection ended).
    void clearPerPresetStrings();
    const std::array<juce::String, kSlots>& getPresetFilePaths() const { return presetFilePaths; }
    const std::array<juce::String, kSlots>& getPresetFileNames() const { return presetFileNames; }
    void setPresetFile(int slot, const juce::String& path, const juce::String& name);
    bool isPresetModified(int slot) const;
    const PresetSnapshots& getSnapshots() const { return snapshots; }

    juce::ComboBox& getPresetComboBox();
    ComboBoxWithListener& getNameBox() { return *nameBox; }

    // ---- Seams for tests and the demo -----------------------------------------------------------
    struct FileDialogRequest
    {
        juce::String title;
        bool save = false;
        juce::File initialFile;
    };
    // When set, file dialogs go here instead of a file chooser; answer with the chosen location,
    // or an empty URL to cancel.
    std::function<void(const FileDialogRequest&, std::function<void(const juce::URL&)> answer)>
        fileDialogInterceptor;
    // When set, called instead of asking the application to quit.
    std::function<void()> quitHandler;
    // The dialog of the last Load or Save (a new one replaces it).
    juce::FileChooser* getFileChooser() const { return fileChooser.get(); }

    int presetNameErrorClearMs = 2000;
    // While the device link waits for an answer, a confirmed dialog waits this long between checks.
    int linkIdlePollMs = 50;
    bool isPresetNameErrorTimerRunning() const { return isTimerRunning(); }
    // What the message timer does when it fires (tests call it instead of waiting).
    void presetNameErrorTimerExpired();

private:
    void timerCallback() override { presetNameErrorTimerExpired(); }
    // Writes the queued entries, starting with this category, unless a command still waits for its
    // answer (that exchange then takes them along).
    void startWrite(uint8_t category);
    // Runs fn now, or once the device link no longer waits for an answer.
    void runWhenLinkIdle(std::function<void()> fn);
    void openFileDialog(const FileDialogRequest& request, std::function<void(const juce::URL&)> done);
    void showFileError(bool warning, const juce::String& text);
    // The events a read answer of the loaded entries produces, in the order the pages refresh.
    void refreshPagesAfterLoad(const PresetFileReader::LoadResult& result);
    void requestQuit();
    bool isSlot(int slot) const { return slot >= 0 && slot < kSlots; }

    MainComponent* parent;
    std::array<juce::String, kSlots> presetFilePaths, presetFileNames;
    std::array<bool, kSlots> presetModified{};
    PresetSnapshots snapshots;
    bool uiEnabled = false;

    std::unique_ptr<ComboBoxWithListener> nameBox;
    juce::TextButton buttonLoad{"buttonLoadSinglePreset"};
    juce::TextButton buttonSave{"buttonSaveSinglePreset"};
    juce::ImageButton buttonEdit{"buttonEditPresetName"};
    juce::Label labelFile{"labelPresetFile", "-\n"};
    juce::Label labelError{"labelPresetNameError", {}};
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Delayed calls of this page, cancelled with it.
    DelayedCalls delayedCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Presets)
};
