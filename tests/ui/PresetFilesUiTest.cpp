// Preset files from the preset bar: the Load and Save dialogs, what a load tells the pages and
// writes to the device, and what a save writes and sends.
#include "device/core/SettingCategories.h"
#include "device/ui/PageProtocol.h"
#include "support/PresetBarFixture.h"

#include <cstring>
#include <functional>
#include <map>

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Write PresetNames, slot 2, with each name.
const Bytes kWriteNameLiveSet = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x07, 0x04, 0x02, 0x05,
                                 0x66, 0x2E, 0x1A, 0x26, 0x04, 0x57, 0x6C, 0x14, 0x10, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x54, 0xF7};
const Bytes kWriteNameOldSet = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x07, 0x04, 0x02, 0x00,
                                0x42, 0x0C, 0x5B, 0x27, 0x00, 0x40, 0x2E, 0x59, 0x29, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0xF7};
const Bytes kWriteNameAllBlocks = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x07, 0x04, 0x02, 0x00,
                                   0x42, 0x0D, 0x5B, 0x20, 0x03, 0x76, 0x0D, 0x1B, 0x21, 0x00, 0x00,
                                   0x60, 0x5C, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0xF7};
// Write TrsType 0xFFF8FFFF.
const Bytes kWriteTrsType = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x05, 0x01,
                             0x00, 0x0F, 0x7F, 0x1F, 0x7E, 0x7F, 0x33, 0xF7};
// Write Mapper 1 with its cfg2 word migrated to 0x5A000187.
const Bytes kWriteMapper1Migrated = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x03, 0x06, 0x01, 0x00,
                                     0x70, 0x0F, 0x40, 0x3F, 0x00, 0x70, 0x0F, 0x40, 0x3F, 0x0F, 0x70,
                                     0x01, 0x3C, 0x00, 0x07, 0x18, 0x00, 0x00, 0x2D, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0xF7};

// A page that records what the window asks of it, in one log shared by all of them.
class RecordingPage : public juce::Component, public PageProtocol
{
public:
    // Name and component ID are both set to the key. recordPages finds tabs by this name, and
    // every log line starts with it so that logOf can split the shared log page by page.
    RecordingPage(const juce::String& key, juce::StringArray& log) : log(log)
    {
        setName(key);
        setComponentID(key);
    }
    // Each override appends one line of the form "<key> <event>". initDefault records nothing, so
    // tests cannot see calls to it.
    void createUiFromSelectedProduct() override { log.add(getName() + " rebuild"); }
    void initDefault(bool, bool) override {}
    void enableDisableAllUi(int mode) override { log.add(getName() + " mode " + juce::String(mode)); }
    // Logs "read" or "write", the category's name from SettingCategories::find, and the index. For
    // the router page this gives, for example, "RouterMidi read Router 0", which logOf turns into
    // "read Router 0".
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override
    {
        log.add(getName() + (type == Read ? " read " : " write ") + SettingCategories::find(category)->name +
                " " + juce::String(index));
    }

private:
    // Held by reference, so every page appends to the one log that the fixture keeps.
    juce::StringArray& log;
};

class PresetFilesUiTest : public PresetBarFixture
{
protected:
    // The pages the preset bar refreshes, replaced by recording ones under the same keys.
    void recordPages()
    {
        // For each key, the first tab whose content carries that name is removed, and a
        // RecordingPage is added under the same key at the end of the tabs. addTab's last
        // argument, true, gives the tab component the job of deleting the new page.
        auto& tabs = main->getTabs();
        for (const char* key : {"Filter", "Mapper", "RouterMidi", "Settings"})
        {
            for (int i = 0; i < tabs.getNumTabs(); ++i)
                if (tabs.getTabContentComponent(i)->getName() == key)
                {
                    tabs.removeTab(i);
                    break;
                }
            tabs.addTab(key, juce::Colours::lightgrey, new RecordingPage(key, pageLog), true);
        }
    }

    // What one page was told, in order.
    juce::StringArray logOf(const juce::String& key) const
    {
        // Keeps only the lines that start with the key plus a space, and drops that prefix.
        // "RouterMidi mode 0" becomes "mode 0" for key "RouterMidi".
        juce::StringArray lines;
        for (const auto& line : pageLog)
            if (line.startsWith(key + " "))
                lines.add(line.fromFirstOccurrenceOf(" ", false, false));
        return lines;
    }

    // The categories of the read events a page was given, each run of one category once.
    juce::StringArray readCategoriesOf(const juce::String& key) const
    {
        juce::StringArray categories;
        for (const auto& line : logOf(key))
            if (line.startsWith("read "))
            {
                const auto category = line.fromFirstOccurrenceOf("read ", false, false)
                                          .upToFirstOccurrenceOf(" ", false, false);
                // Collapses runs of one category: reads of Router 0 to 43 in a row give a single
                // "Router". A category that comes back after another one is listed again.
                if (categories.isEmpty() || categories[categories.size() - 1] != category)
                    categories.add(category);
            }
        return categories;
    }

    // Saves the current preset through the Save button into this file.
    void saveThroughTheDialog(const juce::File& file)
    {
        // Set before the click, since the click is what opens the dialog and takes this answer.
        nextDialogAnswer = file;
        click("buttonSaveSinglePreset");
    }
    void loadThroughTheDialog(const juce::File& file)
    {
        nextDialogAnswer = file;
        click("buttonLoadSinglePreset");
    }

    // Filled by every RecordingPage, in the order the pages are called.
    juce::StringArray pageLog;
};

// The first component on the screen, or under it, of this type that satisfies the predicate.
template <typename T> T* findShown(std::function<bool(T&)> accept = [](T&) { return true; })
{
    // Depth-first: a visible match at a component is returned before its children are searched.
    // Visibility is checked on the match itself only, not on its parents.
    std::function<T*(juce::Component&)> search = [&](juce::Component& c) -> T*
    {
        if (auto* t = dynamic_cast<T*>(&c); t != nullptr && c.isVisible() && accept(*t))
            return t;
        for (auto* child : c.getChildren())
            if (auto* found = search(*child))
                return found;
        return nullptr;
    };
    // Walks the desktop's top-level components in the desktop's order, and returns nullptr when
    // none of them holds a match.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = search(*desktop.getComponent(i)))
            return found;
    return nullptr;
}

juce::TextButton* buttonIn(juce::Component& window, const juce::String& text)
{
    // Unlike findShown, this ignores visibility and keeps the last match in traversal order. When
    // several buttons share the text, the one found last wins.
    juce::TextButton* found = nullptr;
    std::function<void(juce::Component&)> search = [&](juce::Component& c)
    {
        if (auto* b = dynamic_cast<juce::TextButton*>(&c); b != nullptr && b->getButtonText() == text)
            found = b;
        for (auto* child : c.getChildren())
            search(*child);
    };
    search(window);
    return found;
}

// The file chooser's own dialog, once it is shown.
juce::FileChooserDialogBox* shownFileDialog()
{
    juce::FileChooserDialogBox* dialog = nullptr;
    // Retries for up to 2000 ms. If no dialog ever shows, nullptr comes back, and callers assert
    // against it.
    pumpUntil([&] { return (dialog = findShown<juce::FileChooserDialogBox>()) != nullptr; }, 2000);
    return dialog;
}

// Chooses a file in the dialog as a user does: its folder, its name, then the dialog's button.
void chooseInDialog(juce::FileChooserDialogBox& dialog, const juce::File& file, const juce::String& button)
{
    // Limited to the browser inside this dialog, so a browser in any other window cannot be
    // picked.
    auto* browser = findShown<juce::FileBrowserComponent>(
        [&](juce::FileBrowserComponent& b)
        { return b.findParentComponentOfClass<juce::FileChooserDialogBox>() == &dialog; });
    auto* ok = buttonIn(dialog, button);
    // These asserts return from this void helper early, so nothing is clicked when either part is
    // missing.
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(ok, nullptr) << button;
    browser->setRoot(file.getParentDirectory());
    // An open dialog lists the folder on a thread: the name selects a file once it is listed.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // The name is set again on every pump, because it only selects a file once the folder
            // listing holds it. The loop ends when the button becomes enabled, or after 5000 ms.
            browser->setFileName(file.getFileName());
            return ok->isEnabled();
        },
        5000));
    ok->triggerClick();
}

// Collapses runs of the category byte (index 7) of the frames. Twelve name writes then a preset
// word give {PresetNames, PresetSetting}, so only the order of categories is compared.
std::vector<uint8_t> categoriesOf(const std::vector<Frame>& frames)
{
    std::vector<uint8_t> categories;
    for (const auto& f : frames)
        if (categories.empty() || categories.back() != f[7])
            categories.push_back(f[7]);
    return categories;
}
} // namespace

TEST_F(PresetFilesUiTest, SavingPresetThreeOfProductSixIntoLiveSet)
{
    connect(6, 4.0f, 2);
    const auto file = dir.file("Live Set.qzp");
    // Cancelled: nothing happens.
    nextDialogAnswer = juce::File();
    click("buttonSaveSinglePreset");
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(ports->sent.empty());

    saveThroughTheDialog(file);
    // Two dialogs were recorded, the cancelled one and this one. Dropping the first leaves index 0
    // as the save that went through.
    ASSERT_EQ(dialogs.size(), 2u);
    dialogs.erase(dialogs.begin());
    EXPECT_EQ(dialogs[0].title, "Save preset to file...");
    EXPECT_TRUE(dialogs[0].save);
    // The proposed file is the preset's name in the working directory, without an extension.
    EXPECT_EQ(dialogs[0].initialFile, juce::File::getCurrentWorkingDirectory().getChildFile("Preset 3"))
        << "the preset's name is proposed";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("|");

    // Compared with the fixture file as whole text, so any change in the saved format fails here.
    EXPECT_EQ(file.loadFileAsString(), fixture("live-set-zarn.qzp").loadFileAsString());
    EXPECT_EQ(ports->sent, std::vector<Frame>{kWriteNameLiveSet}) << "the device takes the file's name";
    EXPECT_EQ(box().getText(), "Live Set");
    EXPECT_EQ(box().getItemText(2), "Live Set");
    EXPECT_EQ(find<juce::Label>("labelPresetFile")->getText(), "Live Set.qzp");
    // The path is stored as a file URL. It is remembered per device serial number under the
    // 1-based key "Preset 3", while other presets stay empty.
    EXPECT_EQ(bar->getPresetFilePaths()[2], "file://" + file.getFullPathName());
    EXPECT_EQ(main->getPropertyValueForSerialNumber("QZ6-000123", "Preset 3"),
              juce::URL(file).toString(false));
    EXPECT_EQ(main->getPropertyValueForSerialNumber("QZ6-000123", "Preset 2"), "");
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset"));
}

TEST_F(PresetFilesUiTest, ARefusedFileNameLeavesTheChosenFileAsItWas)
{
    const struct
    {
        juce::String fileName;
        const char* message;
    } cases[] = {
        {juce::CharPointer_UTF8("Caf\xc3\xa9.qzp"), "Please use only ASCII chars"},
        {"Seventeen chars x.qzp", "Please use 16 chars max"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fileName);
        // Reconnecting and clearing per-preset strings, alerts and sent frames keeps each case
        // apart from the one before it.
        connect(6, 4.0f, 2);
        bar->clearPerPresetStrings();
        alerts.clear();
        ports->sent.clear();
        const auto file = dir.file(c.fileName);
        // The file exists beforehand, so the test can check that its contents survive the refused
        // save.
        ASSERT_TRUE(file.replaceWithText("my old preset"));
        saveThroughTheDialog(file);
        EXPECT_EQ(alerts,
                  juce::StringArray("W:Error:Error: The file name must contain only ASCII (no accent, "
                                    "no special character) and be limited to 16 chars"));
        EXPECT_EQ(file.loadFileAsString(), "my old preset");
        // Only the original file remains in the folder.
        EXPECT_EQ(dir.fileNames().size(), 1) << "no temporary file left beside it";
        // Both cases raise the same alert, but the error label gives the case's own reason.
        EXPECT_EQ(find<juce::Label>("labelPresetNameError")->getText(), c.message);
        EXPECT_TRUE(ports->sent.empty());
        EXPECT_EQ(bar->getPresetFilePaths()[2], "");
        EXPECT_EQ(box().getText(), "Preset 3") << "the preset keeps its name";
        EXPECT_TRUE(isEnabled("buttonSaveSinglePreset")) << "still not saved anywhere";
        file.deleteFile();
    }
}

TEST_F(PresetFilesUiTest, AProductGoneWhileTheSaveDialogWasOpenWritesNothing)
{
    connect(6, 4.0f, 2);
    const auto file = dir.file("Late.qzp");
    ASSERT_TRUE(file.replaceWithText("my old preset"));
    // No answer is given here. The dialog's callback is kept in openDialogAnswer, which lets the
    // device drop out before the test answers.
    click("buttonSaveSinglePreset");
    ASSERT_TRUE(openDialogAnswer != nullptr);
    mc->setConnected(false);
    // The answer comes only after the disconnect, so the save finds no device and the file keeps
    // its old text.
    openDialogAnswer(juce::URL(file));
    EXPECT_EQ(alerts, juce::StringArray("W:Error:Error: No device connected"));
    EXPECT_EQ(file.loadFileAsString(), "my old preset");
    EXPECT_EQ(bar->getPresetFilePaths()[2], "");
}

TEST_F(PresetFilesUiTest, ARefusedFileIsRecordedButChangesAndWritesNothing)
{
    // Nested deep enough to overflow the stack of a recursive JSON parser.
    const auto overDeep = dir.file("deep.qzp");
    // The text does contain a ProductID, yet the expected message for this file is the one for a
    // missing ProductID.
    ASSERT_TRUE(overDeep.replaceWithText("{\"ProductID\": \"2A\", \"PresetName\": \"Deep\", \"Router\": " +
                                         juce::String::repeatedString("[", 60000) +
                                         juce::String::repeatedString("]", 60000) + "}"));
    const struct
    {
        juce::File file;
        const char* error;
    } cases[] = {
        {fixture("wrong-product.qzp"), "Error: ProductID does not match connected product"},
        {overDeep, "Error: ProductID not found in settings file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        connect(6, 4.0f, 2);
        alerts.clear();
        dialogs.clear();
        // A copy of the whole settings image. memcmp below compares it byte for byte, so a change
        // anywhere fails the test.
        const auto before = mc->snvSettings;
        loadThroughTheDialog(c.file);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "Load preset from file...");
        EXPECT_FALSE(dialogs[0].save);
        // The load dialog starts in the working directory and proposes no file.
        EXPECT_EQ(dialogs[0].initialFile, juce::File::getCurrentWorkingDirectory());

        EXPECT_EQ(alerts, juce::StringArray(juce::String("I:Error:") + c.error));
        // The refused file's name is still recorded for slot 2.
        EXPECT_EQ(bar->getPresetFileNames()[2], c.file.getFileName());
        EXPECT_TRUE(ports->sent.empty());
        EXPECT_EQ(std::memcmp(&mc->snvSettings, &before, sizeof before), 0);
        // Nothing was queued for reading or writing.
        EXPECT_EQ(mc->getNextSettingIndexToReadWrite(), kQueueEmpty);
        EXPECT_EQ(box().getText(), "Preset 3");
    }
}

TEST_F(PresetFilesUiTest, AnIdenticalFileQueuesNothingAndLeavesSaveDisabled)
{
    connect(6, 4.0f, 2);
    const auto file = dir.file("Live Set.qzp");
    // Saving and acknowledging makes the preset equal to the file. The pages are replaced only
    // afterwards, so their logs hold nothing but what the load causes.
    saveThroughTheDialog(file);
    acknowledgeAll();
    ports->sent.clear();
    recordPages();

    loadThroughTheDialog(file);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("|");
    EXPECT_TRUE(ports->sent.empty());
    EXPECT_EQ(mc->getNextSettingIndexToReadWrite(), kQueueEmpty);
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset"));
    // The Settings page gets exactly one call, mode 0. RouterMidi is told nothing.
    EXPECT_EQ(logOf("Settings"), juce::StringArray("mode 0")) << "the Settings page is always refreshed";
    EXPECT_TRUE(logOf("RouterMidi").isEmpty());
}

TEST_F(PresetFilesUiTest, AFileThatDiffersOnlyInItsTrsTypeWritesOnlyTheTrsType)
{
    connect(6, 4.0f, 2);
    // Saved as the starting point. The TRS fixture differs from this file only in its TRS type.
    saveThroughTheDialog(dir.file("Live Set.qzp"));
    acknowledgeAll();
    ports->sent.clear();
    recordPages();

    loadThroughTheDialog(fixture("live-set-zarn-trs.qzp"));
    EXPECT_EQ(ports->sent, std::vector<Frame>{kWriteTrsType});
    // The entry at index 2, the current preset, takes the file's value.
    EXPECT_EQ(mc->snvSettings.trsType[2], 0xFFF8FFFFu);
    // Only TrsType read events reach the Settings page, one run of them.
    EXPECT_EQ(readCategoriesOf("Settings"), juce::StringArray("TrsType")) << "the TRS sub-page redraws";
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset")) << "the preset is what its new file says";
    EXPECT_EQ(find<juce::Label>("labelPresetFile")->getText(), "live-set-zarn-trs.qzp");
    // One acknowledgement ends the exchange: no further frame follows, and no answer is awaited.
    acknowledgeLast();
    EXPECT_EQ(ports->sent.size(), 1u);
    EXPECT_FALSE(mc->isWaitingForAnswer());
}

TEST_F(PresetFilesUiTest, OldMapperWordsAreMigratedWrittenAndTheFileOfferedForSavingAgain)
{
    connect(6, 4.0f, 2);
    mc->snvSettings.mapper[2][1][3] = 0x5A000000u; // so that the migrated word is a change
    loadThroughTheDialog(fixture("legacy-zarn-cfg2.qzp"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("|");
    // The second dialog, after the load, offers to save the migrated file. The first was the load
    // itself.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].title, "Update preset file with new format...");
    EXPECT_TRUE(dialogs[1].save);
    // Mapper 1's cfg2 word of preset 2 now holds the migrated value, which differs from the value
    // set above.
    EXPECT_EQ(mc->snvSettings.mapper[2][1][3], 0x5A000187u);

    // The first write is the name; the engine serves the rest.
    ASSERT_FALSE(ports->sent.empty());
    EXPECT_EQ(ports->sent.front(), kWriteNameOldSet);
    const auto written = acknowledgeAll();
    // The migrated mapper write is somewhere among the written frames. Its place in the order is
    // not checked.
    EXPECT_NE(std::find(written.begin(), written.end(), kWriteMapper1Migrated), written.end());
}

TEST_F(PresetFilesUiTest, TheMigratedFileCanBeSavedOverTheOldOne)
{
    connect(6, 4.0f, 2);
    const auto file = dir.file("Old Set.qzp");
    ASSERT_TRUE(fixture("legacy-zarn-cfg2.qzp").copyFileTo(file));
    // Every dialog is answered with the same file, so the update save that follows the load writes
    // over the file that was just loaded.
    bar->fileDialogInterceptor =
        [this, file](const Presets::FileDialogRequest& request, std::function<void(const juce::URL&)> answer)
    {
        dialogs.push_back(request);
        answer(juce::URL(file));
    };
    click("buttonLoadSinglePreset");
    // Acknowledging the loaded values lets the pending update save go ahead.
    acknowledgeAll();
    // The save waited for the device to acknowledge the loaded values.
    ASSERT_TRUE(pumpUntil([&] { return file.loadFileAsString().contains("5A000187"); }, 2000));
    EXPECT_FALSE(file.loadFileAsString().contains("\"187\""));
    // The preset equals the rewritten file, so Save stays off.
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset"));
}

TEST_F(PresetFilesUiTest, ALoadTellsThePagesInOrderThenWritesStartingWithTheName)
{
    connect(6, 4.0f, 2);
    recordPages();
    // Loads straight from the path and bypasses the dialog. alerts is still checked for any error.
    bar->loadPresetFromFile(false, fixture("all-blocks-zarn.qzp").getFullPathName(), -1, true);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("|");

    // Every page is told of every loaded entry as after a read of it, in the order the pages
    // refresh: name, router, filters, mappers, then the option words.
    const juce::StringArray order{"PresetNames",   "Router",  "FilterChannels", "FilterStatus", "Mapper",
                                  "PresetSetting", "TrsType", "Sync24",         "PowerDown"};
    // All four pages must get the same category runs, in the same order.
    for (const char* page : {"Filter", "Mapper", "RouterMidi", "Settings"})
        EXPECT_EQ(readCategoriesOf(page), order) << page;
    const auto router = logOf("RouterMidi");
    // "read Router 0" comes two entries after "rebuild": the rebuild, one mode line, then the
    // first read.
    EXPECT_EQ(router.indexOf("read Router 0"), router.indexOf("rebuild") + 2)
        << "rebuilt, enabled, then told";
    // Index 43 is the last of product 6's 44 ports.
    EXPECT_TRUE(router.contains("read Router 43")) << "every port of product 6";
    EXPECT_TRUE(logOf("Mapper").contains("read Mapper 0"));
    EXPECT_FALSE(logOf("Mapper").contains("read Mapper 1")) << "as the factory set it";

    // The device gets the name first, then the blocks from the lowest category on.
    ASSERT_FALSE(ports->sent.empty());
    EXPECT_EQ(ports->sent.front(), kWriteNameAllBlocks);
    const auto written = acknowledgeAll();
    // The names, the router words, both filter blocks, the mapper, then the four option words, in
    // this order.
    EXPECT_EQ(categoriesOf(written),
              (std::vector<uint8_t>{PresetNames, Router, FilterChannels, FilterStatus,
                                    SettingCategory::Mapper, PresetSetting, TrsType, Sync24, PowerDown}));
    // 1 name + 44 router words + 88 filter channels + 88 filter statuses + 1 mapper + 4 option
    // words (PresetSetting, TrsType, Sync24, PowerDown) = 226 frames.
    EXPECT_EQ(written.size(), 1u + 44u + 88u + 88u + 1u + 4u);
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x4322u) << "the file's option bits, the current preset kept";
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset"));
}

TEST_F(PresetFilesUiTest, WhatALoadWritesFollowsTheFileTheProductAndTheFirmware)
{
    using Indices = std::vector<int>;
    // Half-open: range(0, 36) gives 0 to 35, which matches 36 router words.
    auto range = [](int from, int to)
    {
        Indices v;
        for (int i = from; i < to; ++i)
            v.push_back(i);
        return v;
    };
    const struct
    {
        const char* what;
        const char* file;
        float firmware;
        // The slots written, keyed by category (frame byte 7) and listed by index (frame byte 9)
        // in send order.
        std::map<uint8_t, Indices> written;
        // What the file leaves out still differs from it: Save stays enabled.
        bool saveEnabled;
    } cases[] = {
        // The header and the name alone: the name and the option words, nothing else.
        {"header and name only",
         "header-and-name-only.qzp",
         4.0f,
         {{PresetNames, {2}}, {PresetSetting, {0}}, {TrsType, {0}}, {Sync24, {0}}, {PowerDown, {0}}},
         true},
        // Arrays of 36 router words and 72 filter entries on a product with 44 ports: the ports
        // beyond them keep their values and are not written.
        {"short arrays",
         "legacy-zarn-cfg2.qzp",
         4.0f,
         {{PresetNames, {2}},
          {Router, range(0, 36)},
          {FilterChannels, range(0, 72)},
          {FilterStatus, range(0, 72)},
          {SettingCategory::Mapper, {0}}},
         true},
        // Before output filters and mappers: the input filters only (44 inputs), no mappers, no
        // name, no options.
        {"firmware 0.5",
         "legacy-zarn-cfg2.qzp",
         0.5f,
         {{Router, range(0, 36)}, {FilterChannels, range(0, 44)}, {FilterStatus, range(0, 44)}},
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Preset index 2 is current, which is why the name write lands at slot 2.
        connect(6, c.firmware, 2);
        ports->sent.clear();
        bar->loadPresetFromFile(false, fixture(c.file).getFullPathName(), -1, true);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("|");
        std::map<uint8_t, Indices> written;
        // Acknowledging everything drains the write queue. Each frame's index is filed under its
        // category.
        for (const auto& frame : acknowledgeAll())
            written[frame[7]].push_back(frame[9]);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(isEnabled("buttonSaveSinglePreset"), c.saveEnabled);
        alerts.clear();
        dialogs.clear();
    }
}

TEST_F(PresetFilesUiTest, TheRealDialogsSaveAndLoadAPresetFile)
{
    // The test drives JUCE's own FileChooserDialogBox, so it is skipped where a platform dialog
    // would open instead.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop dialog program would answer instead of the tool's own dialog";
    // Without the interceptor, the bar opens a real file chooser.
    bar->fileDialogInterceptor = nullptr;
    connect(6, 4.0f, 2);

    // Over an existing file whose name is refused: the dialog asks before overwriting, then the
    // file stays as it was.
    const auto refused = dir.file("Seventeen chars x.qzp");
    ASSERT_TRUE(refused.replaceWithText("my old preset"));
    click("buttonSaveSinglePreset");
    auto* dialog = shownFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Save preset to file...");
    EXPECT_NE(bar->getFileChooser(), nullptr) << "the bar keeps its dialog";
    chooseInDialog(*dialog, refused, "Save");
    juce::AlertWindow* overwrite = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (overwrite = findShown<juce::AlertWindow>()) != nullptr; }, 2000));
    // The chooser's overwrite prompt comes before the bar checks the name, so the test confirms it
    // to reach the refusal.
    EXPECT_EQ(overwrite->getName(), "File already exists");
    buttonIn(*overwrite, "Overwrite")->triggerClick();
    // The bar's own alert arrives after the dialog has closed, so it is waited for.
    ASSERT_TRUE(pumpUntil([&] { return !alerts.isEmpty(); }, 2000));
    EXPECT_TRUE(alerts[0].startsWith("W:Error:Error: The file name must contain only ASCII"));
    EXPECT_EQ(refused.loadFileAsString(), "my old preset");
    EXPECT_TRUE(ports->sent.empty());

    // A new file: written as the preset, which takes the file's name.
    alerts.clear();
    click("buttonSaveSinglePreset");
    ASSERT_NE(dialog = shownFileDialog(), nullptr);
    const auto saved = dir.file("Live Set.qzp");
    chooseInDialog(*dialog, saved, "Save");
    // The real dialog answers asynchronously, so the test waits for the file to appear.
    ASSERT_TRUE(pumpUntil([&] { return saved.existsAsFile(); }, 2000));
    EXPECT_EQ(saved.loadFileAsString(), fixture("live-set-zarn.qzp").loadFileAsString());
    EXPECT_EQ(ports->sent, std::vector<Frame>{kWriteNameLiveSet});
    EXPECT_EQ(find<juce::Label>("labelPresetFile")->getText(), "Live Set.qzp");
    acknowledgeAll();
    ports->sent.clear();

    // Loading a file that differs in its TRS types writes them.
    const auto other = dir.file("live-set-zarn-trs.qzp");
    ASSERT_TRUE(fixture("live-set-zarn-trs.qzp").copyFileTo(other));
    click("buttonLoadSinglePreset");
    ASSERT_NE(dialog = shownFileDialog(), nullptr);
    EXPECT_EQ(dialog->getName(), "Load preset from file...");
    // For a load the confirming button reads "Open".
    chooseInDialog(*dialog, other, "Open");
    // The load's write is sent asynchronously after the dialog closes.
    ASSERT_TRUE(pumpUntil([&] { return !ports->sent.empty(); }, 2000));
    EXPECT_EQ(ports->sent, std::vector<Frame>{kWriteTrsType});
    EXPECT_EQ(find<juce::Label>("labelPresetFile")->getText(), "live-set-zarn-trs.qzp");
    EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("|");
}

TEST_F(PresetFilesUiTest, AConfirmedLoadWaitsForTheRunningExchange)
{
    connect(6, 4.0f, 2);
    click("buttonLoadSinglePreset");
    // While the dialog is open, an exchange starts; then the user confirms.
    mc->queueSettingIndex(Router, 0);
    ASSERT_EQ(mc->sendCommand(Read, Router), Result::Ok);
    ASSERT_TRUE(openDialogAnswer != nullptr);
    openDialogAnswer(juce::URL(fixture("live-set-zarn-trs.qzp")));
    pumpFor(20);
    // After 20 ms only the read frame has gone out, so the confirmed load is held back.
    EXPECT_EQ(ports->sent.size(), 1u) << "nothing cuts into the read";
    EXPECT_EQ(bar->getPresetFileNames()[2], "") << "not loaded yet";

    // The read's answer carries the router word the image already holds, so answering it changes
    // no setting.
    deliver(answer(kZarn, Read, Router, cat({{0x01, 0x00}, word(mc->snvSettings.router[2][0])})));
    // The first read of a connection starts the product's reports; then the load goes ahead.
    deliver(answer(kZarn, System, SystemKind::StartReports, {0x00}));
    // Once the exchange is over, the load runs. The name is recorded, and its write is the last
    // frame sent.
    ASSERT_TRUE(pumpUntil([&] { return bar->getPresetFileNames()[2].isNotEmpty(); }, 1000));
    EXPECT_EQ(ports->lastSent(), kWriteNameLiveSet);
}
