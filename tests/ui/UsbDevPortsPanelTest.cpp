// The USB device port panel of a host slot: toggles per cable, the at-least-one rule, "Reset",
// and what closing the panel queues and writes.
#include "ports/ui/RouterMidi.h"
#include "ports/ui/SettingsUsbDevPortObject.h"
#include "support/Frames.h"
#include "support/PageFixture.h"

#include <cstring>

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// kNone, with all bits set, marks a free port record or an unreserved key, and as a mask it leaves
// every cable on. kKeys is the keyboard's vidPid and the key of its record.
constexpr uint32_t kKeys = 0x0A1B2C3D, kNone = 0xFFFFFFFFu;

// The panel enables cnIn input toggles and cnOut output toggles for the keyboard this builds.
_connectedUsbDevInfos keyboard(uint8_t cable, uint8_t cnIn, uint8_t cnOut, uint8_t similar = 0)
{
    _connectedUsbDevInfos r;
    r.devId = 7;
    std::strncpy(r.name, "Keys", 16);
    r.cableIdx = cable;
    r.vidPid = kKeys;
    r.cnInUsed = r.cnInReal = cnIn;
    r.cnOutUsed = r.cnOutReal = cnOut;
    r.similarDevIdx = similar;
    return r;
}

class UsbDevPortsPanel : public PageTest<RouterMidi>
{
protected:
    // All port records and reservations are freed before the same keyboard is placed on In slot 0
    // and on Out slot nbUsb, the first Out slot.
    void connect(uint8_t cnIn, uint8_t cnOut, FirmwareVersion fw = 4.505f)
    {
        connectMain(6, fw);
        for (auto& e : mc->snvSettings.usbDevPorts)
            e = {kNone, kNone};
        for (auto& e : mc->snvSettings.usbPortReservation)
            e = {kNone, 127};
        nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice();
        mc->connectedUsbDevInfos[0] = keyboard(0, cnIn, cnOut);
        mc->connectedUsbDevInfos[nbUsb] = keyboard(0, cnIn, cnOut);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
    }
    RouterListCommon& list() { return page->getList(); }
    // The panel opens in a call-out box after the click. This pumps the loop for up to 2000 ms and
    // returns null if the panel has not opened, which callers assert.
    SettingsUsbDevPortObject* open(const juce::String& portsButton = "buttonPortsIn0")
    {
        click(portsButton);
        pumpUntil([&] { return list().getOpenUsbDevPortsPanel() != nullptr; }, 2000);
        return list().getOpenUsbDevPortsPanel();
    }
    // Dismissing the call-out box closes the panel; that is when reservations of switched-off
    // cables are freed and queued.
    void close()
    {
        auto* panel = list().getOpenUsbDevPortsPanel();
        ASSERT_NE(panel, nullptr);
        panel->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
        ASSERT_TRUE(pumpUntil([&] { return list().getOpenUsbDevPortsPanel() == nullptr; }, 2000));
    }
    // This searches only the open panel, which must exist; the cast gives null for a component
    // that is not a button.
    juce::Button* toggle(bool input, int cable)
    {
        return dynamic_cast<juce::Button*>(
            findIn(*list().getOpenUsbDevPortsPanel(),
                   (input ? "togglePortIn" : "togglePortOut") + juce::String(cable)));
    }
    // The short pump lets the panel's handling and the page refresh run before the test checks.
    void clickToggle(bool input, int cable)
    {
        auto* t = toggle(input, cable);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->isEnabled());
        t->triggerClick();
        pumpFor(5);
    }
    // Depth-first: the parent itself is tested first, then each child in order, and the first
    // match wins.
    static juce::Component* findIn(juce::Component& parent, const juce::String& id)
    {
        if (parent.getComponentID() == id)
            return &parent;
        for (auto* child : parent.getChildren())
            if (auto* found = findIn(*child, id))
                return found;
        return nullptr;
    }
    int nbUsb = 0;
};
} // namespace

TEST_F(UsbDevPortsPanel, TogglesFollowTheCableCountsAndTheStoredMask)
{
    connect(4, 2);
    // Worked: bit 21 (16 + 5) is input cable 5 and bit 1 is output cable 1, so the mask is
    // 0xFFDFFFFD. It sits in record 3 and is found by its key.
    mc->snvSettings.usbDevPorts[3] = {kKeys, kNone & ~(1u << (16 + 5)) & ~(1u << 1)};
    page->enableDisableAllUi(0);
    EXPECT_EQ(find<juce::Button>("buttonPortsIn0")->findColour(juce::TextButton::buttonColourId),
              juce::Colour(juce::Colours::orange));
    EXPECT_FALSE(find<juce::Button>("buttonPortsIn1")->isVisible() &&
                 find<juce::Button>("buttonPortsIn1")->isEnabled()); // an empty slot has no panel
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dynamic_cast<juce::Label*>(findIn(*panel, "deviceName"))->getText(), "Keys");
    // vidPid 0x0A1B2C3D splits into VID 0x0A1B and PID 0x2C3D, shown in hex without the leading
    // zero.
    EXPECT_EQ(dynamic_cast<juce::Label*>(findIn(*panel, "deviceVid"))->getText(), "VID:A1Bh");
    EXPECT_EQ(dynamic_cast<juce::Label*>(findIn(*panel, "devicePid"))->getText(), "PID:2C3Dh");
    for (int c = 0; c < 16; ++c)
    {
        // Keys reports 4 input cables and 2 output cables, so only input toggles 0 to 3 and output
        // toggles 0 to 1 are enabled.
        EXPECT_EQ(toggle(true, c)->isEnabled(), c < 4) << c;
        EXPECT_EQ(toggle(false, c)->isEnabled(), c < 2) << c;
        EXPECT_EQ(toggle(true, c)->getToggleState(), c != 5) << c; // disabled toggles show their bit too
        EXPECT_EQ(toggle(false, c)->getToggleState(), c != 1) << c;
    }
    EXPECT_TRUE(findIn(*panel, "buttonReset")->isEnabled());
    EXPECT_TRUE(dynamic_cast<juce::Button*>(findIn(*panel, "toggleAutoDisable"))->getToggleState());
    EXPECT_EQ(panel->getInformationColour(), juce::Colour(juce::Colours::orange));
    close();
    EXPECT_TRUE(mc->getQueuedEntries(UsbDevPorts).empty()); // nothing changed: nothing to write
    EXPECT_FALSE(list().isTimerRunning());
}

TEST_F(UsbDevPortsPanel, SwitchingAnOutputCableOffWritesOneRecordAndFreesItsReservations)
{
    connect(4, 2);
    mc->snvSettings.usbPortReservation[3] = {kKeys, 0x0001};    // In slot 4: output cable 2
    mc->snvSettings.usbPortReservation[4] = {kKeys, 0x0000};    // In slot 5: output cable 1
    mc->snvSettings.usbPortReservation[nbUsb + 2] = {kKeys, 1}; // Out slot 3: input cable 2
    ASSERT_NE(open(), nullptr);
    const int refreshes = pageHost.refreshes;
    // Output cable index 1 is mask bit 1, the "cable 2" reserved by In slot 4.
    clickToggle(false, 1);
    EXPECT_GT(pageHost.refreshes, refreshes); // the summary shows the change at once
    EXPECT_EQ(mc->snvSettings.usbDevPorts[0].word0, kKeys);
    // 0xFFFFFFFD is kNone with bit 1 cleared, stored in record 0, the first free one.
    EXPECT_EQ(mc->snvSettings.usbDevPorts[0].word1, 0xFFFFFFFDu);
    EXPECT_EQ(mc->getQueuedEntries(UsbDevPorts), (std::vector<uint8_t>{0}));
    EXPECT_EQ(mc->snvSettings.usbPortReservation[3].word, kKeys); // freed only when the panel closes
    EXPECT_TRUE(list().usbPortsChangePending);
    close();
    // Only the reservation naming output cable 2 is freed to kNone and 127; In slot 5 holds cable
    // 1 and the Out slot an input cable, so both stay.
    EXPECT_EQ(mc->snvSettings.usbPortReservation[3].word, kNone);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[3].value, 127);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[4].word, kKeys);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[nbUsb + 2].word, kKeys);
    EXPECT_EQ(mc->getQueuedEntries(UsbPortReservation), (std::vector<uint8_t>{3}));
    EXPECT_TRUE(ports->sent.empty());

    // The matrix's write timer sends the record first; the product enumerates its devices again,
    // so the table of connected devices starts empty.
    ASSERT_TRUE(list().isTimerRunning());
    list().timerCallback();
    ASSERT_EQ(ports->sent.size(), 1u);
    // Record 0: key 0x0A1B2C3D, mask 0xFFFFFFFD (low nibble first, then 7-bit groups).
    EXPECT_EQ(ports->sent[0], (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x08, 0x02, 0x00, 0x0D,
                                     0x43, 0x65, 0x06, 0x05, 0x0D, 0x7F, 0x7F, 0x7F, 0x7F, 0x56, 0xF7}));
    EXPECT_FALSE(mc->isUsbDevAtUsbIdxConnected(0));
    // The write clears the pending flag set when the cable was switched off.
    EXPECT_FALSE(list().usbPortsChangePending);
}

TEST_F(UsbDevPortsPanel, OffAndOnAgainSendsNothingAndCancelsQueuedReservations)
{
    connect(4, 2);
    // The panel is opened from the Out side; input cable 2 is bit 18 (16 + 2).
    ASSERT_NE(open("buttonPortsOut0"), nullptr);
    clickToggle(true, 2);
    EXPECT_EQ(mc->getUsbDevPortsMaskForVidPid(kKeys), kNone & ~(1u << 18));
    // This entry is queued by hand, to show that switching the cable back on takes it out of the
    // queue again.
    mc->queueSettingIndex(UsbPortReservation, 6);
    clickToggle(true, 2);
    EXPECT_TRUE(mc->getQueuedEntries(UsbDevPorts).empty());
    EXPECT_TRUE(mc->getQueuedEntries(UsbPortReservation).empty());
    close();
    EXPECT_FALSE(list().isTimerRunning());
    EXPECT_TRUE(ports->sent.empty());
}

TEST_F(UsbDevPortsPanel, TheLastEnabledCableCannotBeSwitchedOff)
{
    connect(1, 1);
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    // A long duration keeps the refusal on screen until fireMessageTimer ends it below.
    panel->messageDurationMs = 60000;
    // With one input and one output, switching output 0 off clears bit 0 (0xFFFFFFFE) and leaves
    // input 0 as the last cable on.
    clickToggle(false, 0);
    EXPECT_EQ(mc->getUsbDevPortsMaskForVidPid(kKeys), 0xFFFFFFFEu);
    clickToggle(true, 0); // the last one on
    EXPECT_TRUE(toggle(true, 0)->getToggleState());
    EXPECT_EQ(mc->getUsbDevPortsMaskForVidPid(kKeys), 0xFFFFFFFEu);
    EXPECT_TRUE(mc->getQueuedEntries(UsbDevPorts).empty()); // the refusal takes the record out
    EXPECT_EQ(panel->getInformationText(),
              "You must enable at least one input or output\nDisabling all ports is not allowed");
    EXPECT_EQ(panel->getInformationColour(), juce::Colour(juce::Colours::red));
    ASSERT_TRUE(panel->isMessageTimerRunning());
    // Firing the message timer by hand restores the orange information text.
    panel->fireMessageTimer();
    EXPECT_FALSE(panel->isMessageTimerRunning());
    EXPECT_TRUE(panel->getInformationText().startsWith("Above ports are device ports"));
    EXPECT_EQ(panel->getInformationColour(), juce::Colour(juce::Colours::orange));
}

TEST_F(UsbDevPortsPanel, ResetEnablesEveryCableInTheDevicesRecord)
{
    connect(4, 2);
    // Record 0 holds another key with mask 0 and must stay as it is. Record 2 is the keyboard's,
    // with input cable 0 (bit 16) and output cable 0 (bit 0) off.
    mc->snvSettings.usbDevPorts[0] = {0x12345678, 0};
    mc->snvSettings.usbDevPorts[2] = {kKeys, 0xFFFEFFFE};
    auto* panel = open();
    ASSERT_NE(panel, nullptr);
    dynamic_cast<juce::Button*>(findIn(*panel, "buttonReset"))->triggerClick();
    pumpFor(5);
    // Reset finds the keyboard's record by its key, at index 2, and sets every bit.
    EXPECT_EQ(mc->snvSettings.usbDevPorts[2].word1, kNone);
    EXPECT_EQ(mc->getQueuedEntries(UsbDevPorts), (std::vector<uint8_t>{2}));
    EXPECT_TRUE(toggle(true, 0)->getToggleState());
    // With every cable on there is nothing left to reset, so the button is disabled.
    EXPECT_FALSE(findIn(*panel, "buttonReset")->isEnabled());

    // A device without a record: a cable switched off takes the first free record.
    mc->connectedUsbDevInfos[1] = keyboard(0, 2, 2);
    // This is a second device with its own key and no record. Record 0 is taken by 0x12345678, so
    // record 1 is the first free one.
    mc->connectedUsbDevInfos[1].vidPid = 0x0B0B0C0C;
    close();
    // Rebuilding gives In slot 1 its enabled Ports button.
    page->createUiFromSelectedProduct();
    page->enableDisableAllUi(0);
    ASSERT_NE(open("buttonPortsIn1"), nullptr);
    clickToggle(false, 0);
    EXPECT_EQ(mc->snvSettings.usbDevPorts[1].word0, 0x0B0B0C0Cu);
    // Record 1 is queued after record 2, which the reset had already queued.
    EXPECT_EQ(mc->getQueuedEntries(UsbDevPorts), (std::vector<uint8_t>{2, 1}));
    close();
}
