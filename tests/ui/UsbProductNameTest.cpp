/*
 * Drives the USB product-name section of the settings page the way a user would, by inserting
 * characters, clicking buttons and pumping the message loop so listeners and hide timers run. Each
 * test starts with product 2 shown at reported firmware 4.005. Tests then check the editor text,
 * the apply/reset enablement, the status label, the words packed into
 * mc->snvSettings.usbProductName and the frames sent. showStored simulates a device answer by
 * packing a name and reporting the block as read. clickAndWait clicks and then waits for the first
 * outgoing frame.
 */
#include "options/core/UsbNameWords.h"
#include "options/ui/TextBoxUsbCustomNameListener.h"
#include "support/Frames.h"
#include "support/SettingsFixture.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Compared verbatim, prefix included, against the alerts the host recorded after a write of the
// name.
const juce::String kReconnectInfo =
    "I:Please disconnect and reconnected the device after you changed USB product name";

class UsbProductNameTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        showFor(2, 4.005f); // TavoMIDI Pro
        // Lets the page settle after being shown, so the first test finds the product's default
        // name already in the editor.
        pumpFor(20);
    }

    juce::TextEditor& editor() { return settings->getUsbNameEditor().getEditor(); }
    juce::Button& apply() { return settings->getUsbNameApplyButton(); }
    juce::Button& reset() { return settings->getUsbNameResetButton(); }
    juce::Label& status() { return settings->getUsbNameStatusLabel(); }

    // Types one character at the end, as a key press does, and lets the editor's listener run.
    void type(const juce::String& text)
    {
        for (int i = 0; i < text.length(); ++i)
        {
            // Appends even if the listener moved the caret while taking a character back; false
            // means the selection is not extended.
            editor().moveCaretToEnd(false);
            editor().insertTextAtCaret(juce::String::charToString(text[i]));
            // Pumping after each character lets the per-keystroke check run before the next one,
            // so a 25th character is rejected on its own.
            pumpFor(5);
        }
    }

    // Deletes the whole text, as selecting it and pressing Delete does.
    void eraseAll()
    {
        editor().selectAll();
        // Replacing a full selection with nothing clears the text through the same edit path that
        // typing uses.
        editor().insertTextAtCaret({});
        pumpFor(5);
    }

    void showStored(const juce::String& name)
    {
        UsbNameWords::pack(name, mc->snvSettings.usbProductName);
        // Reports a Read of UsbProductName at index 0 as applied, as the main window would after
        // an answer, so the page refills the editor from the words.
        settings->settingBlockApplied(Read, UsbProductName, 0);
        pumpFor(10);
    }

    void clickAndWait(juce::Button& button)
    {
        // An ASSERT inside a void helper returns only from the helper, so the test's later
        // expectations still run and report.
        ASSERT_TRUE(button.isEnabled());
        button.triggerClick();
        // Waits at most 500 ms; ports->sent must be empty before the click, or the wait ends at
        // once.
        pumpUntil([&] { return !ports->sent.empty(); }, 500);
        pumpFor(10);
    }
};
} // namespace

TEST_F(UsbProductNameTest, TwentyFourCharactersFillSixWordsAndTheTwentyFifthIsTakenBack)
{
    EXPECT_EQ(editor().getText(), "TavoMIDI-Pro"); // the default name of the product
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_FALSE(reset().isEnabled());

    eraseAll();
    type("ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_FALSE(status().isVisible());
    type("Y");
    EXPECT_EQ(editor().getText(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_TRUE(status().isVisible());
    EXPECT_EQ(status().getText(), "Please use 24 chars max");
    // Typing Z afterwards raises a fresh rejection whose 1 ms delay lets the label hide within the
    // 500 ms wait.
    settings->usbNameStatusHideMs = 1; // each message hides after its own delay
    type("Z");
    EXPECT_TRUE(pumpUntil([&] { return !status().isVisible(); }, 500));

    clickAndWait(apply());
    // Four ASCII codes per word with the first character in the top byte, e.g. 'A' 'B' 'C' 'D'
    // give 0x41424344.
    const uint32_t expected[6] = {0x41424344, 0x45464748, 0x494A4B4C, 0x4D4E4F50, 0x51525354, 0x55565758};
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ(mc->snvSettings.usbProductName[w], expected[w]) << w;
    const auto frame = lastSent();
    ASSERT_EQ(frame.size(), 42u);
    EXPECT_EQ(frame[5], 0x23); // the device-side controller of product 2
    EXPECT_EQ(frame[7], UsbProductName);
    EXPECT_TRUE(host.alerts.contains(kReconnectInfo));
    EXPECT_EQ(settings->getUsbNameFromStruc(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_FALSE(apply().isEnabled()); // stored now
    // Reset stays offered because the stored name is not the default.
    EXPECT_TRUE(reset().isEnabled());
}

TEST_F(UsbProductNameTest, CharactersOutsideTheRuleAreTakenBack)
{
    eraseAll();
    type("My:");
    EXPECT_EQ(editor().getText(), "My");
    EXPECT_EQ(status().getText(), "Please use only ASCII chars");
    // A two-byte UTF-8 sequence forms one non-ASCII character, which is taken back like the colon,
    // while space and 0x7F below are kept.
    type(juce::String(juce::CharPointer_UTF8("\xc3\xa9")));
    EXPECT_EQ(editor().getText(), "My");
    type(juce::String(" Box") + juce::String::charToString(0x7F));
    EXPECT_EQ(editor().getText(), juce::String("My Box") + juce::String::charToString(0x7F));
    EXPECT_TRUE(apply().isEnabled());
}

TEST_F(UsbProductNameTest, EmptyEditorKeepsApplyDisabledWithoutAMessage)
{
    eraseAll();
    // Empty text is refused silently, yet reset is offered since the editor no longer shows the
    // default.
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_TRUE(reset().isEnabled());
    EXPECT_FALSE(status().isVisible());
}

TEST_F(UsbProductNameTest, StoredNameIsShownAndZerosMeanTheDefault)
{
    showStored("Studio Box");
    EXPECT_EQ(editor().getText(), "Studio Box");
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_TRUE(reset().isEnabled());

    // An empty stored name shows the product's default, with both buttons off.
    showStored("");
    EXPECT_EQ(editor().getText(), "TavoMIDI-Pro");
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_FALSE(reset().isEnabled());
}

TEST_F(UsbProductNameTest, ResetWritesTheDefaultNameToTheDeviceSideController)
{
    showStored("Studio Box");
    clickAndWait(reset());
    EXPECT_EQ(editor().getText(), "TavoMIDI-Pro");
    // The whole frame is compared, so any change to the layout, padding or checksum shows up here.
    EXPECT_EQ(lastSent(),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x23, 0x03, 0x0D, 0x06, 0x00, 0x0F, 0x66, 0x2E, 0x18,
                     0x2A, 0x09, 0x44, 0x28, 0x52, 0x26, 0x0F, 0x26, 0x0E, 0x54, 0x16, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x15, 0xF7}));
    EXPECT_EQ(mc->snvSettings.usbProductName[0], 0x5461766Fu); // 'T' 'a' 'v' 'o'
    EXPECT_TRUE(host.alerts.contains(kReconnectInfo));
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_FALSE(reset().isEnabled());
}

TEST_F(UsbProductNameTest, OldDeviceSideFirmwareDisablesTheEditor)
{
    // Only the third argument changes between these two calls, so the threshold under test lies
    // between 6.905 and 6.955.
    showFor(2, 4.005f, 6.905f);
    pumpFor(10);
    EXPECT_FALSE(editor().isEnabled());
    EXPECT_FLOAT_EQ(settings->getUsbNameEditor().getAlpha(), 0.4f);
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_FALSE(reset().isEnabled());
    EXPECT_TRUE(
        editor().getTooltip().endsWith("must be upgraded to a higher version to enable this feature"));

    showFor(2, 4.005f, 6.955f);
    // No pump is needed here: enabling follows the second showFor at once.
    EXPECT_TRUE(editor().isEnabled());
    EXPECT_FLOAT_EQ(settings->getUsbNameEditor().getAlpha(), 1.0f);
    // Mode 2 disables the editor even when the firmware is new enough.
    settings->enableDisableAllUi(2);
    EXPECT_FALSE(editor().isEnabled());
    EXPECT_FLOAT_EQ(settings->getUsbNameEditor().getAlpha(), 0.4f);
}

TEST_F(UsbProductNameTest, DisconnectionEmptiesAndDisablesTheEditor)
{
    // Mimics a disconnection: no link, no firmware versions, defaults reloaded and mode 1.
    mc->setConnected(false);
    mc->firmwareVersion = {};
    mc->deviceFirmwareVersion = {};
    settings->initDefault(false, true);
    settings->enableDisableAllUi(1);
    pumpFor(10);
    EXPECT_EQ(editor().getText(), "");
    EXPECT_FALSE(editor().isEnabled());
    EXPECT_FALSE(apply().isEnabled());
    EXPECT_FALSE(reset().isEnabled());
}
