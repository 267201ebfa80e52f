/*
 * Drives the router page of a connected product through clicks, device reports and rename editors.
 * It then checks the routing words held by mc, the frames recorded by the fake ports and what the
 * page shows. The RouterPage fixture connects a product at a firmware version, zeroes every router
 * preset and builds the page, so each test starts with no routes. Output clicks wait behind the
 * list's timer, which the tests fire by calling timerCallback. Host-slot rows follow mc's table of
 * connected devices, and updates to that table take effect only when a pending rebuild is flushed.
 */
#include "ports/ui/MidiInOutRenameObject.h"
#include "ports/ui/RouterMidi.h"
#include "support/Frames.h"
#include "support/PageFixture.h"

#include <cstring>

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Builds one entry of the connected-device table. Hub fields left at 0xFF describe a device
// plugged straight into a socket, as the "Synth" entry below shows. Every cable count is 1, so
// each device gets one input row and one output row.
_connectedUsbDevInfos device(int32_t devId, const char* name, uint8_t cable, uint8_t hubId = 0xFF,
                             uint8_t hubPort = 0xFF, uint8_t hubNbPorts = 0xFF)
{
    _connectedUsbDevInfos r;
    r.devId = devId;
    std::strncpy(r.name, name, 16);
    r.cableIdx = cable;
    r.vidPid = 0x0A1B2C3D;
    r.hubId = hubId;
    r.hubPort = hubPort;
    r.hubNbPorts = hubNbPorts;
    r.cnInUsed = r.cnInReal = r.cnOutUsed = r.cnOutReal = 1;
    return r;
}

// The device link's window reads renames from the same properties as the pages' window.
class LinkedHost : public FakeHost
{
public:
    explicit LinkedHost(PageHost& p) : pages(p) {}
    juce::String getPropertyValueForSerialNumber(const juce::String& serial,
                                                 const juce::String& name) override
    {
        return pages.getPropertyValueForSerialNumber(serial, name);
    }
    PageHost& pages;
};

class RouterPage : public PageTest<RouterMidi>
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // This runs after the base SetUp, so for every test of this fixture mc's main component is
        // the linked host, and rename lookups reach pageHost's properties.
        mc->setMainComponent(&linkedHost);
    }
    // pageHost belongs to the PageTest base, which is constructed before this member, so the
    // reference LinkedHost keeps is bound to a live object.
    LinkedHost linkedHost{pageHost};
    void connect(int product, FirmwareVersion fw)
    {
        connectMain(product, fw);
        // Every preset's routing words are set to 0 after connecting, so each expected word comes
        // only from the test's own clicks, resets and clears.
        for (auto& preset : mc->snvSettings.router)
            std::fill(std::begin(preset), std::end(preset), 0u);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
    }
    RouterListCommon& list() { return page->getList(); }
    // A missing ID counts as not shown, instead of being dereferenced.
    bool shown(const juce::String& id) { return find(id) != nullptr && find(id)->isVisible(); }
    juce::String labelText(const juce::String& id) { return find<juce::Label>(id)->getText(); }
    std::vector<Bytes> sentSince(size_t n) const
    {
        return {ports->sent.begin() + (long)n, ports->sent.end()};
    }
};
} // namespace

TEST_F(RouterPage, ABurstOfOutputClicksIsWrittenOnceWithAllChanges)
{
    connect(2, 4.105f); // TavoMIDI Pro: inputs and outputs 0..10, the MIDI jack at 10
    click("MidiInButton10");
    EXPECT_EQ(list().getSelectedMidiInButtonIndex(), 10);
    for (const char* output : {"MidiOutToggleButton8", "MidiOutToggleButton9", "MidiOutToggleButton10"})
        click(output);
    // Nothing goes out at the clicks themselves: the changes wait for the list's timer, which
    // gathers all three into one write.
    EXPECT_TRUE(ports->sent.empty());
    EXPECT_TRUE(find<juce::Button>("MidiOutToggleButton9")->getToggleState());
    click("MidiInButton8"); // ignored while the write waits
    EXPECT_EQ(list().getSelectedMidiInButtonIndex(), 10);
    ASSERT_TRUE(list().isTimerRunning());
    // Calling the timer's callback directly sends the pending write without waiting on the message
    // loop.
    list().timerCallback();
    ASSERT_EQ(ports->sent.size(), 1u);
    EXPECT_EQ(ports->sent[0], (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x00, 0x01, 0x0A, 0x00, 0x70,
                                     0x00, 0x00, 0x00, 0x7E, 0xF7}));
    EXPECT_EQ(pageHost.refreshes, 3);

    // Clicking the selected input again deselects it; an output click then does nothing.
    deliver(writeAck(0x22, Router, 1, 10));
    // Once the write is acknowledged the input buttons respond again, so this click on the
    // selected input 10 is handled and clears the selection.
    click("MidiInButton10");
    EXPECT_EQ(list().getSelectedMidiInButtonIndex(), -1);
    click("MidiOutToggleButton8");
    EXPECT_FALSE(list().isTimerRunning());
    // 0x700 is bits 8, 9 and 10 from the three output clicks (0x100 + 0x200 + 0x400); the click
    // made with no input selected leaves the word unchanged.
    EXPECT_EQ(mc->currentRouterWord(10), 0x700u);
}

TEST_F(RouterPage, ResetAndClearWorkOnTheCurrentPresetOnly)
{
    connect(2, 4.305f);
    ASSERT_TRUE(mc->setCurrentPreset(1));
    // Preset 1 is current, so this marker in preset 0 must survive both the reset and the clear.
    mc->snvSettings.router[0][3] = 0x55;
    click("buttonReset");
    // From 4.25 every host slot routes to the jack, and the jack to cable 1 and every host slot.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(mc->currentRouterWord(slot), 0x400u) << slot;
    // 0x1FF has bits 0 to 8 set, nine outputs.
    EXPECT_EQ(mc->currentRouterWord(10), 0x1FFu);
    EXPECT_EQ(mc->snvSettings.router[0][3], 0x55u);
    ASSERT_FALSE(ports->sent.empty());
    EXPECT_EQ(ports->sent.back()[6], Write);
    EXPECT_EQ(ports->sent.back()[7], Router);
    EXPECT_EQ(mc->getQueuedEntries(Router).size(), 11u); // every input, the first one on its way

    mc->cancelSysexExchange();
    // Dropping the exchange and the queued list lets the clear start from an empty queue, so
    // exactly one new frame can be counted.
    mc->resetListOfSettingsAndInputsToReadWrite();
    const auto before = ports->sent.size();
    click("buttonClear");
    for (int port = 0; port < 11; ++port)
        EXPECT_EQ(mc->currentRouterWord(port), 0u);
    EXPECT_EQ(mc->snvSettings.router[0][3], 0x55u);
    ASSERT_EQ(ports->sent.size(), before + 1);
    EXPECT_EQ(ports->sent.back(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x00, 0x01, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x04, 0xF7}));

    // Before 4.25 the defaults pair jack, cable and host slot.
    mc->cancelSysexExchange();
    mc->resetListOfSettingsAndInputsToReadWrite();
    // Lowering the stored version directly makes the next reset use the older defaults without
    // reconnecting.
    mc->firmwareVersion = 4.205f;
    click("buttonReset");
    // Worked: 0x600 is bits 9 and 10, 0x001 is bit 0, and 0x101 is bits 0 and 8; ports 1 to 8 keep
    // 0x400, bit 10 alone.
    const uint32_t expected[11] = {0x600, 0x400, 0x400, 0x400, 0x400, 0x400,
                                   0x400, 0x400, 0x400, 0x001, 0x101};
    for (int port = 0; port < 11; ++port)
        EXPECT_EQ(mc->currentRouterWord(port), expected[port]) << port;
}

TEST_F(RouterPage, HostSectionGroupsHubsAndKeepsDirectDevices)
{
    connect(4, 4.105f);
    EXPECT_EQ(labelText("summaryIn"), "No MIDI device connected");
    EXPECT_EQ(labelText("summaryOut"), "No MIDI device connected");
    EXPECT_EQ(labelText("sectionHostIn"), "USB-C Host Ins");

    mc->connectedUsbDevInfos[0] = device(1, "Keys", 0, 1, 3, 6); // the product's own hub
    mc->connectedUsbDevInfos[1] = device(2, "Pads", 0, 2, 2, 4); // an external hub
    mc->connectedUsbDevInfos[2] = device(3, "Synth", 0);         // straight on a socket
    // Entry 16 is on the Out side here: its Keys report gives the Out column the group labelled
    // "Keys [Out 3/6]".
    mc->connectedUsbDevInfos[16] = device(1, "Keys", 0, 1, 3, 6);
    // Updating a slot's name only marks a rebuild as pending; the flush applies it now, so the
    // labels below are current.
    page->updateUsbHostPortNameAtIdx(16);
    list().flushPendingRebuild();
    // The label is the device name plus its hub port over the hub's port count: port 3 of 6 gives
    // "[In 3/6]" and port 2 of 4 gives "[Hub 2/4]".
    EXPECT_EQ(labelText("groupLabelIn0"), "Keys [In 3/6]");
    EXPECT_EQ(labelText("groupLabelIn1"), "Pads [Hub 2/4]");
    // Synth's hub fields are 0xFF, so it gets no group label even though its row is shown.
    EXPECT_FALSE(shown("groupLabelIn2"));
    EXPECT_EQ(labelText("groupLabelOut0"), "Keys [Out 3/6]");
    for (const char* row : {"MidiInButton0", "MidiInButton1", "MidiInButton2", "MidiOutToggleButton0"})
        EXPECT_TRUE(shown(row)) << row;
    EXPECT_FALSE(shown("MidiOutToggleButton1"));
    EXPECT_LT(list().getInputRowY(1), list().getInputRowY(2)); // the direct device after the hub groups
    // Cable index 0 shows as "-1" after the device name.
    EXPECT_EQ(find<juce::Button>("MidiInButton2")->getButtonText(), "Synth-1");
    EXPECT_EQ(labelText("summaryIn"), "Available host In ports: 13");
    EXPECT_EQ(labelText("summaryOut"), "Available host Out ports: 15");

    // Devices on In slots only: no Out summary.
    mc->connectedUsbDevInfos[16].reset();
    page->createUiFromSelectedProduct();
    EXPECT_FALSE(shown("summaryOut"));
    // A connected slot's "Ports" button opens its device's cable panel, its lock the reservations.
    EXPECT_TRUE(find<juce::Button>("buttonPortsIn0")->isEnabled());
    EXPECT_TRUE(find<juce::Button>("lockIn0")->isEnabled());
    EXPECT_FALSE(find<juce::Button>("lockIn3")->isEnabled()); // no device on it
    EXPECT_TRUE(find<juce::Button>("buttonPortReservation")->isEnabled());

    // A device with one of its output cables switched off: the In side's "Ports" button says so.
    mc->snvSettings.usbDevPorts[0] = {0x0A1B2C3D, 0xFFFFFFFE};
    // The enabled states are re-read here, including this record, which carries the Keys key with
    // mask bit 0 cleared.
    page->enableDisableAllUi(0);
    const auto colour = [&](const char* id)
    { return find<juce::Button>(id)->findColour(juce::TextButton::buttonColourId); };
    EXPECT_EQ(colour("buttonPortsIn0"), juce::Colour(juce::Colours::orange));
    EXPECT_EQ(colour("buttonPortsOut0"), juce::Colour(juce::Colours::lightgrey));
}

TEST_F(RouterPage, ABurstOfDeviceReportsRebuildsOnce)
{
    connect(6, 4.505f);
    const int before = list().getRebuildCount();
    // 48 rounds make 1176 calls in all (1 + 2 + … + 48), and they must still leave only one
    // rebuild pending.
    for (int usbIdx = 0; usbIdx < 48; ++usbIdx)
        for (int i = 0; i <= usbIdx; ++i)
            page->updateUsbHostPortNameAtIdx(i);
    EXPECT_EQ(list().getRebuildCount(), before);
    EXPECT_TRUE(list().isRebuildPending());
    list().flushPendingRebuild();
    EXPECT_EQ(list().getRebuildCount(), before + 1);
    // A second flush with nothing pending does not rebuild again.
    list().flushPendingRebuild();
    EXPECT_EQ(list().getRebuildCount(), before + 1);
}

TEST_F(RouterPage, LumaCoreRowsWithoutTheModuleAreShownDisabled)
{
    connect(1, 4.105f);
    mc->lumaCorePresent = false;
    // The rows are re-evaluated only on this call, so the flag change takes effect here.
    page->enableDisableAllUi(0);
    EXPECT_EQ(labelText("sectionLumaIn"), "Bluetooth Input");
    EXPECT_TRUE(shown("MidiInButton12"));
    EXPECT_FALSE(find<juce::Button>("MidiInButton12")->isEnabled());
    EXPECT_FALSE(find<juce::Button>("MidiOutToggleButton12")->isEnabled());
    EXPECT_EQ(find<juce::Button>("MidiInButton12")->getButtonText(), "LUMACore BLE In");
    EXPECT_TRUE(find<juce::Button>("MidiInButton13")->isEnabled());
    EXPECT_EQ(find<juce::Button>("MidiInButton13")->getButtonText(), "MIDI In 1");
}

TEST_F(RouterPage, LargeProductsNameEveryPortAndNeverRouteBeyondTheWord)
{
    connect(6, 4.505f); // 44 ports: jacks at 32..43
    EXPECT_TRUE(shown("MidiInButton43"));
    EXPECT_EQ(find<juce::Button>("MidiOutToggleButton43")->getButtonText(), "MIDI Out 12");
    // The routing word holds 32 output bits, so outputs from 32 up are disabled and their tooltip
    // gives the limit.
    EXPECT_FALSE(find<juce::Button>("MidiOutToggleButton32")->isEnabled());
    EXPECT_TRUE(find<juce::Button>("MidiOutToggleButton32")->getTooltip().contains("32 outputs"));
    EXPECT_TRUE(find<juce::Button>("MidiOutToggleButton31")->isEnabled());
    click("MidiInButton40");
    // Calling the handler directly reaches output 33 past its disabled button; no write is
    // scheduled, so the timer stays off.
    list().HandleMidiOutButtonClicked(33); // as a click that reached it anyway
    EXPECT_FALSE(list().isTimerRunning());
    click("MidiOutToggleButton31");
    list().timerCallback();
    ASSERT_EQ(ports->sent.size(), 1u);
    EXPECT_EQ(ports->sent[0][9], 40); // the input is written with its own index
    // 0x80000000 is bit 31 alone: output 31, the last one the word can hold.
    EXPECT_EQ(mc->currentRouterWord(40), 0x80000000u);
}

TEST_F(RouterPage, RenameEditorStoresOnCloseAndResetsAll)
{
    connect(2, 4.105f);
    mc->serialNumber = "SER";
    mc->connectedUsbDevInfos[0] = device(1, "Keys", 0);
    page->createUiFromSelectedProduct();
    {
        // The editor stores its text when it is destroyed, so each block's closing brace is where
        // the rename is saved.
        MidiInOutRenameObject editor(&list(), 0, &pageHost);
        EXPECT_EQ(editor.getEditor().getText(), "Keys-1");
        editor.getEditor().setText("Lead");
    }
    // A rename is kept under the serial number, "::" and the port's default name.
    EXPECT_EQ(pageHost.properties["SER::Keys-1"], "Lead");
    EXPECT_EQ(find<juce::Button>("MidiInButton0")->getButtonText(), "Lead");
    {
        MidiInOutRenameObject editor(&list(), 11 + 10, &pageHost); // output port 10, the jack
        EXPECT_EQ(editor.getEditor().getText(), "MIDI Out 1");
        editor.getEditor().setText(""); // an empty name stores nothing
    }
    EXPECT_EQ(pageHost.properties.count("SER::MIDI Out 1"), 0u);
    {
        MidiInOutRenameObject editor(&list(), 0, &pageHost);
        EXPECT_EQ(editor.getEditor().getText(), "Lead");
        editor.resetAllButtonClicked();
        EXPECT_EQ(editor.getEditor().getText(), "Keys-1");
    }
    // Reset all stores a default name for every port: 22 entries, twice this product's 11 ports,
    // overwriting the edit above.
    EXPECT_EQ(pageHost.properties.size(), 22u);
    EXPECT_EQ(pageHost.properties["SER::Keys-1"], "Keys-1");
    EXPECT_EQ(pageHost.properties["SER::MIDI Out 1"], "MIDI Out 1");
    EXPECT_EQ(find<juce::Button>("MidiInButton0")->getButtonText(), "Keys-1");

    // From the name button, in a call-out box.
    click("buttonInputName10");
    // The name button opens the editor in a call-out box asynchronously, so the loop is pumped for
    // up to 2000 ms; dismissing the box closes it the same way.
    ASSERT_TRUE(pumpUntil([&] { return list().getOpenRenameEditor() != nullptr; }, 2000));
    EXPECT_EQ(list().getOpenRenameEditor()->getEditor().getText(), "MIDI In 1");
    auto* box = list().getOpenRenameEditor()->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    box->dismiss();
    EXPECT_TRUE(pumpUntil([&] { return list().getOpenRenameEditor() == nullptr; }, 2000));
}
