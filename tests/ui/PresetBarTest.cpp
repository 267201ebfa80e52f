// The preset bar: the list, names typed and committed, switching presets, the Save button and the
// exit prompt, against the real main component on fake ports.
#include "support/PresetBarFixture.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Write PresetNames, slot 2, "Drums".
const Bytes kWriteNameDrums = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x07, 0x04, 0x02, 0x0D,
                               0x56, 0x4E, 0x1C, 0x22, 0x00, 0x00, 0x00, 0x40, 0x39, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0xF7};
// Write PresetSetting 0x4305 (preset 6 chosen, the other bits kept).
const Bytes kWritePreset5 = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x04, 0x01,
                             0x00, 0x05, 0x30, 0x08, 0x00, 0x00, 0x45, 0xF7};
// Read PresetSetting: the full read that follows a preset switch starts with it.
const Bytes kReadPresetSetting = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x02, 0x04, 0x01, 0x00, 0x07, 0xF7};

// Write PresetSetting 0x4300 (the defaults: preset 1).
const Bytes kWriteDefaultPresetWord = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x04, 0x01,
                                       0x00, 0x00, 0x30, 0x08, 0x00, 0x00, 0x40, 0xF7};

// On the screen: names are typed.
class PresetBarTest : public PresetBarFixture
{
protected:
    // The flag is set in the constructor, so it already holds when each test body makes its first
    // connect call.
    PresetBarTest() { onScreen = true; }
};

// One row of the firmware table that the first test walks through, giving what the preset list and
// the name pencil show for one firmware version.
struct ListCase
{
    float firmware;
    // The number of list entries expected, each named "Preset N". Zero also means the combo box is
    // expected to be disabled.
    int items;
    // Whether the box text can be typed into, and whether the pencil button opens an editor.
    bool editable;
    const char* tooltip;
    // The placeholder shown when no entry is selected. It differs between a device with presets
    // ("Select preset") and one without any ("No preset").
    const char* nothingSelected;
};
} // namespace

// Each row reconnects product 6 with one firmware. 4.0 keeps names that can be edited, 2.7 has
// twelve presets with fixed names, and 1.0 has no presets at all.
TEST_F(PresetBarTest, TheListAndNameEditingFollowTheFirmware)
{
    const ListCase cases[] = {
        {4.0f, 12, true,
         "Select preset to use\n\nClick to edit preset name (ASCII characters only, 16 characters max)",
         "Select preset"},
        {2.7f, 12, false, "Select preset to use", "Select preset"},
        {1.0f, 0, false,
         "There are no presets available for the connected device\n\nPlease update your device firmware to "
         "enable this feature",
         "No preset"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firmware);
        // In every test the third argument of connect is the 0-based current preset: connect(6,
        // 4.0f, 2) shows "Preset 3" elsewhere in this file.
        connect(6, c.firmware, 0);
        EXPECT_EQ(box().getNumItems(), c.items);
        // Names are 1-based: item 0 reads "Preset 1" and item 11 reads "Preset 12".
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ(box().getItemText(i), "Preset " + juce::String(i + 1));
        EXPECT_EQ(box().isTextEditable(), c.editable);
        EXPECT_EQ(box().getTooltip(), c.tooltip);
        EXPECT_EQ(box().getTextWhenNothingSelected(), c.nothingSelected);
        // The combo box is enabled exactly when it has items, so the 1.0 row expects it to be
        // disabled.
        EXPECT_EQ(isEnabled("comboPreset"), c.items > 0);

        click("buttonEditPresetName");
        EXPECT_EQ(editor() != nullptr, c.editable) << "the pencil edits only where the firmware keeps names";
        // Escape gives up the open editor, so the next row's connect does not start with an edit
        // still pending.
        if (editor() != nullptr)
            editor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        // Gives the message loop time to handle the Escape before the next connection.
        pumpFor(10);
    }
}

TEST_F(PresetBarTest, ProductSixHasTwelveDefaultNamesInTheImage)
{
    connect(6, 4.0f, 0);
    // Reads each name back from the settings image rather than from the combo box, so this checks
    // the stored default bytes themselves.
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_EQ(bar->getPresetNameStrFromSnvSetting(slot), "Preset " + juce::String(slot + 1));
    // "Preset 10": its last character, the digit 0, sits in the top byte of word 2.
    EXPECT_EQ(mc->snvSettings.presetNames[9][2] >> 24, (uint32_t)'0');
    // Preset 1 is shown because connect was given index 0. The file label reads "-" while no file
    // is recorded for the preset.
    EXPECT_EQ(box().getText(), "Preset 1");
    EXPECT_EQ(find<juce::Label>("labelPresetFile")->getText(), "-");
}

TEST_F(PresetBarTest, DefaultsWrittenToTheDeviceAreThePresetWordThenEveryName)
{
    // Preset index 5 is current, so the reset can be seen as a return of the selection to index 0.
    connect(6, 4.0f, 5);
    // Slot 3 gets a custom name both in the box and in the image, so the test can see initDefault
    // overwrite both of them.
    bar->UpdateComboBoxPresetTextForIndex(3, "Drums");
    mc->snvSettings.presetNames[3][0] = 0x44000000; // what the device told
    bar->initDefault(true);
    EXPECT_EQ(box().getSelectedItemIndex(), 0);
    EXPECT_EQ(box().getItemText(3), "Preset 4");
    // pumpUntil gives up after 1000 ms and returns false, which fails this expectation.
    EXPECT_TRUE(
        pumpUntil([&] { return main->getStatusLabel().getText() == "Writing presets settings..."; }, 1000));

    // Only the preset word goes out at first. The twelve names follow one at a time, as each
    // earlier write is acknowledged.
    ASSERT_EQ(ports->sent, std::vector<Frame>{kWriteDefaultPresetWord});
    // acknowledgeAll answers every write and returns all the frames written, including the one
    // already sent. That makes 13: the preset word plus 12 names.
    const auto written = acknowledgeAll();
    ASSERT_EQ(written.size(), 13u);
    for (int slot = 0; slot < 12; ++slot)
    {
        // The offset of one skips frame 0, the preset word. Byte 7 of each frame holds the
        // category and byte 9 the slot, which must run from 0 to 11 in order.
        const auto& f = written[(size_t)slot + 1];
        EXPECT_EQ(f[7], PresetNames);
        EXPECT_EQ(f[9], slot);
    }
    // After the reset, slot 3 holds its default name in the image again, and no longer "Drums".
    EXPECT_EQ(bar->getPresetNameStrFromSnvSetting(3), "Preset 4");
}

TEST_F(PresetBarTest, TypingDropsWhatMakesTheNameInvalidAndTheMessageClearsAfterTwoSeconds)
{
    connect(6, 4.0f, 2);
    // The label that shows why a typed key was refused, and that is hidden again when its timer
    // runs out.
    auto* error = find<juce::Label>("labelPresetNameError");

    type("0123456789ABCDEF"); // appended to "Preset 3": far too long, each key is refused
    // Emptying the editor lets the next keys start from nothing rather than being appended to the
    // current name.
    clearEditor();
    // Seventeen keys: the first 16 fit, and the 'G' would make 17, so it is dropped and the length
    // message is shown.
    type("0123456789ABCDEFG");
    EXPECT_EQ(editor()->getText(), "0123456789ABCDEF");
    EXPECT_EQ(error->getText(), "Please use 16 chars max");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(bar->isPresetNameErrorTimerRunning());
    EXPECT_EQ(bar->presetNameErrorClearMs, 2000);
    // Calls the timer's handler directly, which runs what the 2000 ms timer would run without the
    // test having to wait.
    bar->presetNameErrorTimerExpired();
    EXPECT_EQ(error->getText(), "");
    EXPECT_FALSE(error->isVisible());

    clearEditor();
    // The '/' is refused, so only "a" remains and the other message is shown.
    type("a/");
    EXPECT_EQ(editor()->getText(), "a");
    EXPECT_EQ(error->getText(), "Please use only ASCII chars");
    bar->presetNameErrorTimerExpired();
    // A valid key typed after the message has cleared is accepted and does not bring the message
    // back.
    type("b");
    EXPECT_EQ(editor()->getText(), "ab");
    EXPECT_FALSE(error->isVisible()) << "the message came once, for the '/'";
    EXPECT_TRUE(ports->sent.empty()) << "nothing is sent before the name is committed";
}

TEST_F(PresetBarTest, ACommittedNameIsStoredAndSentAndAnEmptyOneRestored)
{
    connect(6, 4.0f, 2);
    type("");
    // Clearing first makes "Drums" replace "Preset 3" instead of being appended to it.
    clearEditor();
    type("Drums");
    EXPECT_TRUE(isEnabled("buttonSaveSinglePreset")) << "Save follows the typed name";
    // Return commits the name. One write is sent, the image and box item 2 take the new name, and
    // the selection stays on index 2.
    pressReturn();

    EXPECT_EQ(ports->sent, std::vector<Frame>{kWriteNameDrums});
    EXPECT_EQ(bar->getPresetNameStrFromSnvSetting(2), "Drums");
    EXPECT_EQ(box().getItemText(2), "Drums");
    EXPECT_EQ(box().getSelectedItemIndex(), 2);
    // Answers that write, so a later send would not have to wait behind it.
    acknowledgeLast();

    type("");
    clearEditor();
    // Committing an empty name restores the name stored last. The sent count stays at one, so
    // nothing more is written.
    pressReturn();
    EXPECT_EQ(box().getText(), "Drums") << "the device's name comes back";
    EXPECT_EQ(box().getSelectedItemIndex(), 2);
    EXPECT_EQ(ports->sent.size(), 1u);
}

TEST_F(PresetBarTest, TwoPresetsWithTheSameNameKeepTheirPlaces)
{
    connect(6, 4.0f, 4);
    // Two slots share the name "Live". A lookup by text alone would land on index 1, the first of
    // them.
    bar->UpdateComboBoxPresetTextForIndex(1, "Live");
    bar->UpdateComboBoxPresetTextForIndex(4, "Live");
    EXPECT_EQ(box().getSelectedItemIndex(), 4);
    type("");
    pressReturn(); // committing the shown name is no switch to the first "Live"
    // The model's current preset is still 4, so no switch was made.
    EXPECT_EQ(mc->getCurrentPreset(), 4);
    EXPECT_EQ(box().getSelectedItemIndex(), 4);
}

TEST_F(PresetBarTest, PickingAPresetSwitchesTheDeviceWhichIsThenReadAgain)
{
    connect(6, 4.0f, 0);
    // Picking the preset that is already current sends nothing.
    pick(0);
    EXPECT_TRUE(ports->sent.empty()) << "the current preset is no switch";

    // Picking index 5 sends one PresetSetting write, and the model's current preset changes at
    // once, before any acknowledgement.
    pick(5);
    EXPECT_EQ(ports->sent, std::vector<Frame>{kWritePreset5});
    EXPECT_EQ(mc->getCurrentPreset(), 5);
    // The read of the new preset starts only after the switch is acknowledged. lastSent is the
    // first frame of that read.
    acknowledgeLast();
    EXPECT_EQ(ports->lastSent(), kReadPresetSetting);
}

TEST_F(PresetBarTest, SaveIsEnabledWhileThePresetDiffersFromItsFile)
{
    connect(6, 4.0f, 2);
    EXPECT_TRUE(isEnabled("buttonSaveSinglePreset")) << "never saved: the preset differs from any file";
    EXPECT_TRUE(bar->isPresetModified(2));

    // The file that the dialog hands back when the Save button asks for one.
    nextDialogAnswer = dir.file("Preset 3.qzp");
    click("buttonSaveSinglePreset");
    // Right after the save, the preset equals its file, so Save turns off.
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset"));
    EXPECT_FALSE(bar->isPresetModified(2));
    acknowledgeAll(); // the device took the file's name

    // A name being typed counts; given up with Escape, it no longer does.
    type("x");
    EXPECT_TRUE(isEnabled("buttonSaveSinglePreset"));
    // Escape gives up the typed name and restores the committed one. With it, the reason for Save
    // goes away.
    editor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    pumpFor(20);
    EXPECT_EQ(box().getText(), "Preset 3");
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset"));

    // A page edits a router word; its write's answer re-enables the main controls.
    mc->currentRouterWord(3) ^= 1u;
    main->enableDisableAllUi(true);
    EXPECT_TRUE(isEnabled("buttonSaveSinglePreset"));
    EXPECT_TRUE(bar->isPresetModified(2));
    // Disabling the controls turns off both Save and Load, even though the preset is still
    // modified.
    main->enableDisableAllUi(false);
    EXPECT_FALSE(isEnabled("buttonSaveSinglePreset")) << "nothing is saved while the bar is disabled";
    EXPECT_FALSE(isEnabled("buttonLoadSinglePreset"));
}

TEST_F(PresetBarTest, TheExitPromptOffersToSaveModifiedPresetsThatHaveAFile)
{
    // The expected record of one box: title, message and the two buttons, joined by '|'.
    const juce::String boxText =
        "Save presets file(s)|One or more preset have changed and were not saved into the presets "
        "file(s)\n\nWould you like to update the presets file(s) with the new settings ?|No|Yes, save "
        "file(s)";
    // saved means preset index 2 was written to a file before closing. modified means a router
    // word was changed afterwards. connected is the link state at close.
    struct Case
    {
        const char* name;
        bool saved, modified, connected;
        int answer; // -1: no box expected
    };
    // A box is expected only in the last two rows: the preset has a file, differs from it, and the
    // device is connected. An answer of 0 stands for "Yes" and 1 for "No", as the final check
    // shows.
    const Case cases[] = {
        {"unchanged since saved", true, false, true, -1},   {"modified, never saved", false, true, true, -1},
        {"modified, not connected", true, true, false, -1}, {"modified, answered No", true, true, true, 1},
        {"modified, answered Yes", true, true, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        connect(6, 4.0f, 2);
        // Each row reconnects and clears file paths, the quit count and recorded boxes, so an
        // earlier row leaves no file or prompt behind.
        bar->clearPerPresetStrings();
        quits = 0;
        boxes.clear();
        const auto file = dir.file("Exit.qzp");
        // Removed first, so a row that saves nothing also has no file left over from an earlier
        // row.
        file.deleteFile();
        if (c.saved)
        {
            // An empty string returned means the save went through. It is written for preset index
            // 2, the current one.
            ASSERT_EQ(bar->fileSavePresetSelected(juce::URL(file).toString(false), 2, true), "");
            acknowledgeAll();
        }
        const auto savedText = file.loadFileAsString();
        if (c.modified)
        {
            // Toggling bit 4 of router word 0 makes the preset differ from the saved file.
            mc->currentRouterWord(0) ^= 0x10u;
            main->enableDisableAllUi(true);
        }
        mc->setConnected(c.connected);

        // Shortens the wait before the close goes on to 1 ms, so a quit arrives within the pump
        // below.
        main->closeAfterStopReportsDelayMs = 1;
        main->closeButtonPressed();
        // Waits for whichever comes first, a quit or a box. The checks that follow tell the two
        // apart.
        pumpUntil([&] { return quits > 0 || boxes.size() > 0; }, 1000);
        if (c.answer < 0)
        {
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(quits, 1);
            continue;
        }
        ASSERT_EQ(boxes, juce::StringArray(boxText));
        // While a box is open the application has not quit. It quits only once the answer is
        // given.
        EXPECT_EQ(quits, 0) << "the application waits for the answer";
        boxAnswer(c.answer);
        EXPECT_EQ(quits, 1);
        // The file's contents change only when "Yes" (0) was answered.
        EXPECT_EQ(file.loadFileAsString() != savedText, c.answer == 0);
    }
}
