/*
 * Tests the Filter page's port selector and its channel and message toggles against a connected
 * TavoMIDI Pro with 11 inputs and 11 outputs. A click edits the current preset's word in
 * mc->snvSettings at the selected in/out index and marks a write as pending. flushPendingWrites
 * sends what the page's timer would send, and deliver feeds back the product's acknowledgement so
 * the next queued write can go out. connect rebuilds the page for a firmware version, so
 * firmware-dependent cases call it again for each case. Cases that start a whole exchange cancel
 * it and clear the queues afterwards, so the next case starts with nothing queued.
 */
#include "processors/ui/Filter.h"

#include <cstring>

#include "support/Frames.h"
#include "support/PageFixture.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// TavoMIDI Pro: 8 host slots, 2 virtual cables, 1 jack, so 11 inputs and 11 outputs.
constexpr int kInputs = 11;

class FilterPageTest : public PageTest<Filter>
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        connect(4.005f);
    }

    // Connects a main product with the given firmware and rebuilds the page's controls for it.
    // Mode 0 leaves every control usable, so the test's clicks reach the words.
    void connect(FirmwareVersion fw)
    {
        connectMain(2, fw);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
    }

    juce::ComboBox& selector() { return *find<juce::ComboBox>("comboBoxInputOutput"); }

    void selectPort(int inOutIdx)
    {
        // The synchronous notification runs the page's selection handler before the assertion
        // reads the index back; a failing assertion leaves only this helper, not the test.
        selector().setSelectedItemIndex(inOutIdx, juce::sendNotificationSync);
        ASSERT_EQ(page->getSelectedFilterInputOutputIdx(), inOutIdx);
    }

    // Headings (H:...), separators (-) and items (text#id) of the selector's list, in order.
    juce::StringArray selectorList()
    {
        juce::StringArray list;
        // Walks the popup menu behind the selector, because headings and separators are not
        // counted among the combo's items.
        juce::PopupMenu::MenuItemIterator it(*selector().getRootMenu());
        while (it.next())
        {
            const auto& item = it.getItem();
            if (item.isSectionHeader)
                list.add("H:" + item.text);
            else if (item.isSeparator)
                list.add("-");
            else
                list.add(item.text + "#" + juce::String(item.itemID));
        }
        return list;
    }

    bool on(const juce::String& id) { return find<juce::Button>(id)->getToggleState(); }
};

// Builds the expected FilterChannels write for one entry: the fixed header, Write and the
// category, the entry index and three value bytes. Then comes the checksum from SysexEncoding over
// the frame built so far, starting at offset 6, and the closing 0xF7.
Bytes writeChannelsFrame(uint8_t index, Bytes value3)
{
    Bytes f{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, Write, FilterChannels, 0x01, index};
    for (auto b : value3)
        f.push_back(b);
    f.push_back(SysexEncoding::checksum(f.data(), 6, (int)f.size()));
    f.push_back(0xF7);
    return f;
}
} // namespace

TEST_F(FilterPageTest, ThePortSelectorListsInputsAndFromFirmware055OutputsWithHeadingsAndSeparators)
{
    const struct
    {
        float fw;
        int items;
        const char* label;
        const char* prompt;
    } cases[] = {
        {0.505f, kInputs, "Input", "Select USB / MIDI input to filter"},
        {0.605f, 2 * kInputs, "Input/Output", "Select USB / MIDI input or output to filter"},
    };
    for (const auto& c : cases)
    {
        // Reconnecting rebuilds the selector: with 0.505f it lists only the 11 inputs, with 0.605f
        // it adds the 11 outputs and changes the label and prompts.
        connect(c.fw);
        EXPECT_EQ(selector().getNumItems(), c.items) << c.fw;
        EXPECT_EQ(find<juce::Label>("labelInputOutput")->getText(), c.label) << c.fw;
        EXPECT_EQ(selector().getTextWhenNothingSelected(), c.prompt);
        EXPECT_EQ(selector().getTextWhenNoChoicesAvailable(), c.prompt);
    }
    const juce::StringArray inputs{"H:TavoMIDI Pro Inputs",
                                   "-",
                                   "USB-A Host In 1#2",
                                   "USB-A Host In 2#3",
                                   "USB-A Host In 3#4",
                                   "USB-A Host In 4#5",
                                   "USB-A Host In 5#6",
                                   "USB-A Host In 6#7",
                                   "USB-A Host In 7#8",
                                   "USB-A Host In 8#9",
                                   "-",
                                   "USB-C Virtual In 1#10",
                                   "USB-C Virtual In 2#11",
                                   "-",
                                   "MIDI In 1#12"};
    // The list is read after the last case, so it holds the input block followed by an output
    // block of the same length.
    auto list = selectorList();
    ASSERT_EQ(list.size(), 2 * inputs.size());
    for (int i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(list[i], inputs[i]) << i;
    // Item ids are the in/out index plus 2: input 0 is #2, output 0 (index 11) is #13 and the last
    // output (index 21) is #23.
    EXPECT_EQ(list[inputs.size()], "H:TavoMIDI Pro Outputs");
    EXPECT_EQ(list[inputs.size() + 2], "USB-A Host Out 1#13");
    EXPECT_EQ(list[list.size() - 1], "MIDI Out 1#23");

    // The item index is the in/out index, headings and separators aside.
    selectPort(kInputs + 10);
    EXPECT_EQ(selector().getText(), "MIDI Out 1");
}

TEST_F(FilterPageTest, Channel16IsBit15AndGoesOutAsThreeBytes)
{
    mc->setCurrentPreset(2);
    selectPort(3);
    // Channel 16 sets bit 15 of preset 2's channel word at index 3, giving 0x8000, and asks the
    // host for one refresh.
    click("buttonChannel16");
    EXPECT_EQ(mc->snvSettings.filterChannels[2][3], 0x8000);
    EXPECT_TRUE(on("buttonChannel16"));
    EXPECT_EQ(pageHost.refreshes, 1);

    // One flush yields exactly one write frame, for entry 3.
    page->flushPendingWrites();
    EXPECT_EQ(ports->sent, (std::vector<Frame>{{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x01, 0x01, 0x03,
                                                0x00, 0x00, 0x40, 0x48, 0xF7}}));
}

TEST_F(FilterPageTest, MessageTogglesSetTheProductsBitsAndGoOutAsFiveBytes)
{
    const struct
    {
        int bit;
        uint32_t word;
        Bytes frame;
    } cases[] = {
        // Program Change is bit 3 and Control Change bit 4, in the product's order.
        {3,
         0x8,
         {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x02, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x0E,
          0xF7}},
        {4,
         0x10,
         {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x02, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07,
          0xF7}},
        {17,
         0x20000,
         {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x46,
          0xF7}},
    };
    selectPort(0);
    // Each case turns one bit on and writes it, then turns it off and writes again, so three cases
    // send six frames. The acknowledgement after each flush lets the next write go out.
    for (const auto& c : cases)
    {
        const auto id = "toggleStatusBit" + juce::String(c.bit);
        click(id);
        // Only the clicked bit is set, because the previous case cleared its own bit; for example
        // bit 17 gives 0x20000.
        EXPECT_EQ(mc->snvSettings.filterStatus[0][0], c.word) << c.bit;
        page->flushPendingWrites();
        EXPECT_EQ(lastSent(), c.frame) << c.bit;
        deliver(writeAck(0x22, FilterStatus, 1, 0));

        click(id); // off again clears the bit
        EXPECT_EQ(mc->snvSettings.filterStatus[0][0], 0u) << c.bit;
        EXPECT_FALSE(on(id));
        page->flushPendingWrites();
        deliver(writeAck(0x22, FilterStatus, 1, 0));
    }
    EXPECT_EQ(ports->sent.size(), 6u);
}

TEST_F(FilterPageTest, ABurstOfClicksIsOneWriteAfterTheDelay)
{
    selectPort(kInputs + 2); // an output: firmware 4.0 filters them
    // The three clicks set bits 0 to 2 of the channel word, 0x0007, but nothing is sent yet.
    click("buttonChannel1");
    click("buttonChannel2");
    click("buttonChannel3");
    EXPECT_TRUE(ports->sent.empty());
    EXPECT_TRUE(page->isWritePending());
    EXPECT_EQ(page->getWriteDelayMs(), 1000);

    page->flushPendingWrites(); // the timer, a second after the third click
    // All three edits go out together in one frame for index 13.
    EXPECT_EQ(ports->sent, (std::vector<Frame>{writeChannelsFrame(kInputs + 2, {0x03, 0x01, 0x00})}));
    deliver(writeAck(0x22, FilterChannels, 1, kInputs + 2));
    EXPECT_EQ(ports->sent.size(), 1u);
    // After the acknowledgement nothing more is sent, and the host is told once that the write
    // ended.
    EXPECT_EQ(host.finished, (std::vector<FakeHost::Ending>{{Write, FilterChannels, 0}}));
    EXPECT_FALSE(page->isWritePending());
}

TEST_F(FilterPageTest, ResetClearsTheCurrentPresetOnlyAndWritesTheDirectionsTheFirmwareFilters)
{
    const struct
    {
        float fw;
        size_t queued;
    } cases[] = {{0.505f, kInputs}, {0.605f, 2 * kInputs}};
    for (const auto& c : cases)
    {
        connect(c.fw);
        // Fills every preset and all 22 entries. Channel words 0x100 + i have bit 8 set, so
        // channel 9 shows as on. Status words carry the preset number, giving 0x200F for preset
        // 15.
        for (int preset = 0; preset < 16; ++preset)
            for (int i = 0; i < 2 * kInputs; ++i)
            {
                mc->snvSettings.filterChannels[preset][i] = (uint16_t)(0x100 + i);
                mc->snvSettings.filterStatus[preset][i] = 0x2000u + (uint32_t)preset;
            }
        mc->setCurrentPreset(1);
        selectPort(2);
        EXPECT_TRUE(on("buttonChannel9"));

        ports->sent.clear();
        // Reset zeroes only preset 1, the current one, in both word arrays; presets 0 and 15 keep
        // their values.
        click("buttonReset");
        for (int i = 0; i < 2 * kInputs; ++i)
        {
            EXPECT_EQ(mc->snvSettings.filterChannels[1][i], 0) << i;
            EXPECT_EQ(mc->snvSettings.filterStatus[1][i], 0u) << i;
            EXPECT_EQ(mc->snvSettings.filterChannels[0][i], 0x100 + i) << i;
            EXPECT_EQ(mc->snvSettings.filterStatus[15][i], 0x200Fu) << i;
        }
        // Both categories queue every direction the firmware filters: 11 entries at 0.505f and 22
        // at 0.605f. The first frame sent writes zeros to entry 0.
        EXPECT_EQ(mc->getQueuedEntries(FilterChannels).size(), c.queued) << c.fw;
        EXPECT_EQ(mc->getQueuedEntries(FilterStatus).size(), c.queued) << c.fw;
        EXPECT_EQ(lastSent(), writeChannelsFrame(0, {0x00, 0x00, 0x00}));
        EXPECT_TRUE(pumpUntil([&] { return host.statuses.contains("Writing filter settings..."); }));

        // No port stays selected, so nothing can be edited and nothing shows as on.
        EXPECT_EQ(page->getSelectedFilterInputOutputIdx(), -1);
        EXPECT_FALSE(find("buttonChannel9")->isEnabled());
        EXPECT_FALSE(on("buttonChannel9"));
        // Stopping the exchange and clearing the queues lets the next case's reset start with
        // nothing queued.
        mc->cancelSysexExchange();
        mc->resetListOfSettingsAndInputsToReadWrite();
    }
}

TEST_F(FilterPageTest, AWholeReadAsksForOutputsOnlyFromFirmware055)
{
    const struct
    {
        float fw;
        size_t queued;
    } cases[] = {{0.505f, kInputs}, {0.605f, 2 * kInputs}};
    for (const auto& c : cases)
    {
        connect(c.fw);
        // A whole read queues both categories and sends one request, with the same firmware split
        // in entry counts as the reset.
        EXPECT_EQ(page->readWriteCompleteFilterFromConnectedDevice(Read), Result::Ok);
        EXPECT_EQ(lastSent(),
                  (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x02, 0x01, 0x01, 0x00, 0x04, 0xF7}));
        EXPECT_EQ(mc->getQueuedEntries(FilterChannels).size(), c.queued) << c.fw;
        EXPECT_EQ(mc->getQueuedEntries(FilterStatus).size(), c.queued) << c.fw;
        // The status text reaches the host only after the message loop has been pumped.
        EXPECT_TRUE(pumpUntil([&] { return host.statuses.contains("Reading filter settings..."); }));
        mc->cancelSysexExchange();
        mc->resetListOfSettingsAndInputsToReadWrite();
    }
}

TEST_F(FilterPageTest, ControlsFollowTheModeTheConnectionAndTheSelection)
{
    const struct
    {
        bool connected;
        int mode;
        bool selected;
        bool selectorOn, resetOn, buttonsOn;
    } cases[] = {
        {true, 0, true, true, true, true},     {true, 0, false, true, true, false},
        {true, 2, true, true, false, false},   {true, 1, true, false, false, false},
        {false, 0, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a known state: connected, mode 0, and entry 4's status word with
        // bit 12 set. The selection is cleared first so that selecting port 4 always notifies and
        // reloads the buttons.
        mc->setConnected(true);
        page->enableDisableAllUi(0);
        mc->snvSettings.filterStatus[0][4] = 0x1000; // Clock
        selector().setSelectedId(0, juce::sendNotificationSync);
        selectPort(4);
        if (!c.selected)
            selector().setSelectedId(0, juce::sendNotificationSync);
        // Connection and mode are applied last. Mode 2 keeps only the selector usable, and mode 1
        // or a lost connection disables everything. Without a selection, reset stays usable but
        // the word buttons do not.
        mc->setConnected(c.connected);
        page->enableDisableAllUi(c.mode);
        const auto where = testing::Message() << c.connected << " " << c.mode << " " << c.selected;
        EXPECT_EQ(selector().isEnabled(), c.selectorOn) << where;
        EXPECT_EQ(find("buttonReset")->isEnabled(), c.resetOn) << where;
        EXPECT_EQ(find("buttonChannel1")->isEnabled(), c.buttonsOn) << where;
        EXPECT_EQ(find("toggleStatusBit17")->isEnabled(), c.buttonsOn) << where;
        // Without a selected port every button is off; with one they show its words.
        EXPECT_EQ(on("toggleStatusBit12"), c.selected) << where;
    }
}

TEST_F(FilterPageTest, ReadAnswersAndAnotherPortShowTheirOwnWords)
{
    mc->setCurrentPreset(5);
    mc->snvSettings.filterChannels[5][6] = 0x0001;
    mc->snvSettings.filterStatus[5][7] = 0x20000;
    // In preset 5, port 6 has channel 1 set. Bit 17 is set only on port 7, so it shows as off
    // here.
    selectPort(6);
    EXPECT_TRUE(on("buttonChannel1"));
    EXPECT_FALSE(on("toggleStatusBit17"));

    // An answer for another port leaves the buttons alone; one for the shown port redraws them.
    mc->snvSettings.filterStatus[5][6] = 0x1;
    // An applied block redraws the buttons only when its index matches the selected port.
    page->settingBlockApplied(Read, FilterStatus, 7);
    EXPECT_FALSE(on("toggleStatusBit0"));
    page->settingBlockApplied(Read, FilterStatus, 6);
    EXPECT_TRUE(on("toggleStatusBit0"));

    // While an exchange runs another port can be looked at, not edited.
    page->enableDisableAllUi(2);
    // In mode 2 the selector still works, so port 7's words show while its buttons stay disabled.
    selectPort(7);
    EXPECT_FALSE(on("buttonChannel1"));
    EXPECT_TRUE(on("toggleStatusBit17"));
    EXPECT_FALSE(on("toggleStatusBit0"));
    EXPECT_FALSE(find("toggleStatusBit17")->isEnabled());
    EXPECT_EQ(page->getUiMode(), 2);

    // Another preset made current (the preset bar writes the preset word): its words show.
    page->enableDisableAllUi(0);
    mc->snvSettings.filterStatus[9][7] = 0x1;
    mc->setCurrentPreset(9);
    // The applied PresetSetting write makes the page reload port 7's words from preset 9, where
    // only bit 0 is set.
    page->settingBlockApplied(Write, PresetSetting, 0);
    EXPECT_TRUE(on("toggleStatusBit0"));
    EXPECT_FALSE(on("toggleStatusBit17"));
}

TEST_F(FilterPageTest, AReportedDeviceNamesItsHostSlotInBothDirections)
{
    // Record 0 names host slot 0's input. The same record copied to index 8 names its output, 8
    // being the number of host slots.
    auto& record = mc->connectedUsbDevInfos[0];
    record.devId = 3;
    std::strcpy(record.name, "KeyStation");
    record.cableIdx = 0;
    mc->connectedUsbDevInfos[8] = record; // the slot's Out record: usbIdx nbUsb + 0
    page->updateUsbHostPortNameAtIdx(0);
    page->updateUsbHostPortNameAtIdx(8);
    // Both directions of slot 0, items 0 and 11, take the device name, with cable 0 shown as "-1".
    // Slot 1 keeps its default name.
    EXPECT_EQ(selector().getItemText(0), "KeyStation-1");
    EXPECT_EQ(selector().getItemText(kInputs), "KeyStation-1");
    EXPECT_EQ(selector().getItemText(1), "USB-A Host In 2");
    // Index 99 is outside the records and changes nothing, not even the item count.
    page->updateUsbHostPortNameAtIdx(99); // outside the slots: nothing
    EXPECT_EQ(selector().getNumItems(), 2 * kInputs);
}

TEST(FilterStatusHelpers, StatusBytesBitsAndShortNames)
{
    // 0x91 is a Note On status and gives 255. 0x40 is below 0x80, so it is not a status byte and
    // gives -1. 0xC0, Program Change, maps to bit 3.
    EXPECT_EQ(Filter::getStatusFilterIndexFromMidiStatus(0x91), 255);
    EXPECT_EQ(Filter::getStatusFilterIndexFromMidiStatus(0x40), -1);
    EXPECT_EQ(Filter::getStatusFilterIndexFromMidiStatus(0xC0), 3);
    // The reverse lookup maps bit 4 to Control Change 0xB0. Bit 17 has no status byte but still
    // has a short name, and index 18 gives an empty name.
    EXPECT_EQ(Filter::getMidiStatusFilterFromStatusIndex(4), 0xB0);
    EXPECT_EQ(Filter::getMidiStatusFilterFromStatusIndex(17), -1);
    EXPECT_EQ(Filter::getStatusShortNameFromStatusIndex(17), "Reset");
    EXPECT_EQ(Filter::getStatusShortNameFromStatusIndex(18), "");
}
