// The host port reservation panel inside the router: choosers, checks and their messages,
// "Auto reserve", remembered devices, and applying on close.
#include "ports/ui/FullMap.h"
#include "ports/ui/FullMapWindow.h"
#include "ports/ui/RouterMidi.h"
#include "ports/ui/SettingsUsbDevPortObject.h"
#include "ports/ui/UsbPortsReservation.h"
#include "support/Frames.h"
#include "support/PageFixture.h"

#include <cstring>
#include <functional>

using namespace SettingCategory;
using namespace testing_support;

namespace
{
constexpr uint32_t kKeys = 0x0A1B2C3D, kNone = 0xFFFFFFFFu;

_connectedUsbDevInfos keyboard(int32_t devId, uint8_t cable, uint8_t similar, uint8_t cnOut = 2)
{
    _connectedUsbDevInfos r;
    r.devId = devId;
    std::strncpy(r.name, "Keys", 16);
    r.cableIdx = cable;
    r.vidPid = kKeys;
    r.cnInUsed = r.cnInReal = 1;
    r.cnOutUsed = r.cnOutReal = cnOut;
    r.similarDevIdx = similar;
    return r;
}

class ReservationPanel : public PageTest<RouterMidi>
{
protected:
    void connect(FirmwareVersion fw)
    {
        connectMain(6, fw);
        for (auto& e : mc->snvSettings.usbPortReservation)
            e = {kNone, 127};
        nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice();
        // Reports of older firmware carry no similar-device index.
        const bool similar = FirmwareGates::hasSimilarDeviceIndex(fw);
        mc->connectedUsbDevInfos[0] = keyboard(1, 0, similar ? 0 : 0xFF);
        mc->connectedUsbDevInfos[1] = keyboard(2, 0, similar ? 1 : 0xFF);
        mc->connectedUsbDevInfos[2] = keyboard(2, 1, similar ? 1 : 0xFF);
        for (int usbIdx : {0, 1, 2})
            page->updateUsbHostPortNameAtIdx(usbIdx);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
    }
    RouterListCommon& list() { return page->getList(); }
    UsbPortsReservation& panel() { return *list().getUsbPortsReservationClass(); }
    ComboBoxUsbPortReservation* device(int slot, bool input = true)
    {
        return find<ComboBoxUsbPortReservation>((input ? "reservationDeviceIn" : "reservationDeviceOut") +
                                                juce::String(slot));
    }
    juce::ComboBox* cable(int slot)
    {
        return find<juce::ComboBox>("reservationCableIn" + juce::String(slot));
    }
    void choose(juce::ComboBox* box, int id) { box->setSelectedId(id, juce::sendNotificationSync); }
    int nbUsb = 0;
};
} // namespace

TEST_F(ReservationPanel, IdenticalKeyboardsAreTwoChoicesOnSimilarIndexFirmware)
{
    connect(4.505f);
    click("buttonPortReservation");
    ASSERT_TRUE(list().isUsbPortsReservationShown());
    EXPECT_FALSE(find<juce::Button>("MidiInButton0")->isEnabled());
    auto* d0 = device(0);
    ASSERT_NE(d0, nullptr);
    EXPECT_EQ(d0->getItemText(0), "Not reserved");
    EXPECT_EQ(d0->getItemText(1), "Keys");
    EXPECT_EQ(d0->getItemText(2), "Keys(2)");
    EXPECT_EQ(d0->getItemText(d0->getNumItems() - 1), "Clear previous devices");
    // A keyboard with two output cables: cable items 1 and 2 of the In column.
    choose(d0, 2);
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ(cable(0)->isItemEnabled(c), c <= 2) << c;
    EXPECT_EQ(panel().getMessage(), "Select a Cable number for reserved input port 1");
    EXPECT_FALSE(find<juce::Button>("buttonPortReservation")->isEnabled());
    EXPECT_EQ(find<juce::Button>("buttonPortReservation")->getButtonText(), "Apply ports reservation");
    choose(cable(0), 1);
    choose(device(1), 3); // the second keyboard, same cable
    choose(cable(1), 1);
    EXPECT_EQ(panel().getMessage(), "");
    EXPECT_TRUE(find<juce::Button>("buttonPortReservation")->isEnabled());
    EXPECT_EQ(mc->snvSettings.usbPortReservation[1].word, kKeys);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[1].value, 0x0100);
    choose(device(1), 2); // now both the first keyboard, cable 1
    choose(cable(1), 1);
    EXPECT_EQ(panel().getMessage(), "Input ports 2 and 1 have same reservation");
    EXPECT_FALSE(find<juce::Button>("buttonPortReservation")->isEnabled());
}

TEST_F(ReservationPanel, BelowTheSimilarIndexFirmwareTheSameCableAlwaysConflicts)
{
    connect(3.305f);
    click("buttonPortReservation");
    EXPECT_EQ(device(0)->getNumItems(), 3); // "Not reserved", "Keys", "Clear previous devices"
    choose(device(0), 2);
    choose(cable(0), 1);
    choose(device(1), 2);
    choose(cable(1), 1);
    EXPECT_EQ(panel().getMessage(), "Input ports 2 and 1 have same reservation");
    // A failed check sends nothing on close (the button that would close it is disabled; a
    // device's port panel, or a reset or clear of the router, closes it).
    EXPECT_FALSE(find<juce::Button>("buttonPortReservation")->isEnabled());
    list().showHideUsbPortsReservation();
    EXPECT_FALSE(list().isUsbPortsReservationShown());
    EXPECT_FALSE(list().isTimerRunning());
    // Held back from other writes until the panel opens again.
    EXPECT_TRUE(mc->getQueuedEntries(UsbPortReservation).empty());
    EXPECT_EQ(panel().getHeldEntries(), (std::vector<uint8_t>{0, 1}));
}

TEST_F(ReservationPanel, AutoReserveIsAppliedOnCloseAndEmptiesTheDeviceTable)
{
    connect(4.505f);
    mc->snvSettings.usbPortReservation[5] = {0x11112222, 0};
    click("buttonPortReservation");
    click("buttonAutoReserve");
    EXPECT_EQ(mc->snvSettings.usbPortReservation[0].value, 0x0000);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[1].value, 0x0100);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[2].value, 0x0101);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[5].word, kNone);
    EXPECT_EQ(device(2)->getText(), "Keys(2)");
    EXPECT_EQ(cable(2)->getSelectedId(), 2);
    EXPECT_EQ(mc->getQueuedEntries(UsbPortReservation), (std::vector<uint8_t>{0, 1, 2, 5}));
    click("buttonPortReservation"); // closes and applies
    EXPECT_FALSE(list().isUsbPortsReservationShown());
    EXPECT_TRUE(list().usbPortsChangePending);
    ASSERT_TRUE(list().isTimerRunning());
    list().timerCallback();
    ASSERT_EQ(ports->sent.size(), 1u);
    // Entry 0: key 0x0A1B2C3D, value 0 in three bytes.
    EXPECT_EQ(ports->sent[0], (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x09, 0x02, 0x00,
                                     0x0D, 0x43, 0x65, 0x06, 0x05, 0x00, 0x00, 0x00, 0x4E, 0xF7}));
    EXPECT_FALSE(mc->isUsbDevAtUsbIdxConnected(0));
}

TEST_F(ReservationPanel, RememberedDevicesAndUnknownReservations)
{
    connect(4.505f);
    EXPECT_EQ(pageHost.properties["VidPid::169552957"], "Name::Keys::CnInNb::1::CnOutNb::2");
    pageHost.properties["VidPid::287453730"] = "Name::Pads::CnInNb::0::CnOutNb::4"; // 0x11223322
    pageHost.properties["VidPid::5"] = "Name::Broken::CnOutNb::4";                  // a marker missing
    mc->snvSettings.usbPortReservation[nbUsb + 3] = {0x0B0C0D0E, 2};
    page->createUiFromSelectedProduct();
    click("buttonPortReservation");
    find<juce::ToggleButton>("Show All")->triggerClick();
    pumpFor(5);
    auto* d0 = device(0);
    juce::StringArray texts;
    for (int i = 0; i < d0->getNumItems(); ++i)
        texts.add(d0->getItemText(i));
    EXPECT_EQ(texts,
              juce::StringArray({"Not reserved", "Keys", "Keys(2)", "Pads", "Clear previous devices"}));
    EXPECT_TRUE(device(3, false)->isVisible()); // an unconnected slot, shown by "Show all"
    EXPECT_EQ(device(3, false)->getText(), "VID:B0C PID:D0E");

    // Forgetting the remembered devices keeps the reservations and the connected devices.
    choose(d0, 2);
    choose(cable(0), 2);
    choose(d0, d0->getNumItems());
    EXPECT_EQ(pageHost.properties.count("VidPid::169552957"), 0u);
    EXPECT_EQ(pageHost.properties.count("VidPid::287453730"), 0u);
    EXPECT_EQ(mc->snvSettings.usbPortReservation[0].word, kKeys);
    EXPECT_EQ(device(0)->getText(), "Keys");
    EXPECT_EQ(device(3, false)->getText(), "VID:B0C PID:D0E");
}

// The router tab as the main window shows it at its default, its largest and its smallest size:
// the panel sits between the columns, whole, and each line beside its router row.
TEST_F(ReservationPanel, ThePanelFitsBetweenTheColumnsBesideTheRouterRows)
{
    connect(4.505f);
    for (const auto size :
         {juce::Point<int>{798, 418}, juce::Point<int>{1678, 913}, juce::Point<int>{652, 338}})
    {
        SCOPED_TRACE(size.toString());
        page->setSize(size.x, size.y);
        click("buttonPortReservation");
        auto* view = find<juce::Viewport>("viewportUsbPortsReservation");
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->getHorizontalScrollBar().isVisible());
        EXPECT_EQ(view->getViewPositionX(), 0);
        EXPECT_LE(panel().getWidth(), view->getMaximumVisibleWidth());
        EXPECT_LE(panel().getHeight(), view->getMaximumVisibleHeight());
        // Nothing to scroll sideways in the router either.
        EXPECT_LE(list().getWidth(), find<juce::Viewport>("routerViewport")->getMaximumVisibleWidth());
        // Clear of both columns: the inputs' buttons and the outputs' toggles.
        EXPECT_GE(view->getX(), find<juce::Component>("MidiInButton0")->getRight());
        const auto firstOutput = juce::String(nbUsb); // virtual cable 1: no device on the Out slots
        EXPECT_LE(view->getRight(), find<juce::Component>("MidiOutToggleButton" + firstOutput)->getX());
        for (int slot : {0, 1, 2})
        {
            auto* number = find<juce::Component>("reservationNumberIn" + juce::String(slot));
            ASSERT_TRUE(number->isVisible());
            EXPECT_EQ(number->getBounds().getCentreY() + view->getY(), list().getInputRowY(slot));
            // The port name keeps room for a short device name.
            EXPECT_GE(find<juce::Component>("MidiInButton" + juce::String(slot))->getWidth(), 78);
        }
        auto* autoReserve = find<juce::Component>("buttonAutoReserve");
        EXPECT_TRUE(autoReserve->isVisible());
        EXPECT_TRUE(panel().getLocalBounds().contains(autoReserve->getBounds()));
        click("buttonPortReservation");
        // Closed, the columns take their full width again, with the rename buttons.
        EXPECT_EQ(find<juce::Component>("MidiInButton0")->getWidth(), 196);
        EXPECT_TRUE(find<juce::Component>("buttonInputName0")->isVisible());
    }
}

TEST_F(ReservationPanel, TheSummaryPadlocksFollowAReservationEdit)
{
    connect(4.505f);
    FullMapWindow window("", juce::Colours::black, 0, nullptr);
    window.getFullMap()->setSize(1120, 600);
    window.updateFullMapObjects();
    pageHost.onRefreshFullSettings = [&] { window.updateFullMapObjects(); };
    const auto padlock = [&](int slot, bool input)
    {
        for (auto* child : window.getFullMap()->getList().getObject(slot)->getChildren())
            if (child->getComponentID() == (input ? "inLock" : "outLock"))
                return child->getTitle();
        return juce::String("<none>");
    };
    click("buttonPortReservation");
    struct Case
    {
        bool input;
        int slot;
        int deviceId; // 1 "Not reserved", 2 "Keys", 3 "Keys(2)"
        int cableId;  // 0 none
        const char* padlock;
    };
    const Case cases[] = {
        {true, 1, 3, 0, "unlocked"}, // a device without its cable reserves nothing yet
        {true, 1, 3, 1, "locked"},   {false, 0, 2, 2, "locked"},
        {true, 1, 1, 0, "unlocked"}, {false, 0, 1, 0, "unlocked"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.input ? "In " : "Out ") + juce::String(c.slot) + " device " +
                     juce::String(c.deviceId) + " cable " + juce::String(c.cableId));
        choose(device(c.slot, c.input), c.deviceId);
        if (c.cableId > 0)
            choose(find<juce::ComboBox>((c.input ? "reservationCableIn" : "reservationCableOut") +
                                        juce::String(c.slot)),
                   c.cableId);
        EXPECT_EQ(padlock(c.slot, c.input), c.padlock);
        EXPECT_EQ(padlock(c.slot, !c.input), "unlocked");
    }
}

// A failing check keeps the panel open: the button that applies and closes it is disabled, the
// message says why and nothing goes out; mending the line makes it closable, and closing applies.
TEST_F(ReservationPanel, AFailingCheckHoldsThePanelUntilTheLineIsMended)
{
    struct Case
    {
        const char* message;
        std::function<void()> fail, mend;
    };
    const Case cases[] = {
        {"Select a Cable number for reserved input port 1", [this] { choose(device(0), 2); },
         [this] { choose(cable(0), 2); }},
        {"Input ports 2 and 1 have same reservation",
         [this]
         {
             for (int slot : {0, 1})
             {
                 choose(device(slot), 2);
                 choose(cable(slot), 1);
             }
         },
         [this] { choose(cable(1), 2); }},
        {"Select a Cable number for reserved output port 4",
         [this]
         {
             // No device on the Out slots: their lines are under "Show all".
             click("Show All");
             choose(device(3, false), 2);
         },
         [this] { choose(device(3, false), 1); }},
    };
    connect(4.505f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        ports->sent.clear();
        click("buttonPortReservation");
        ASSERT_TRUE(list().isUsbPortsReservationShown());
        c.fail();
        EXPECT_EQ(panel().getMessage(), c.message);
        EXPECT_FALSE(find<juce::Button>("buttonPortReservation")->isEnabled());
        pumpFor(20);
        EXPECT_TRUE(list().isUsbPortsReservationShown());
        EXPECT_FALSE(list().isTimerRunning());
        EXPECT_TRUE(ports->sent.empty());

        c.mend();
        EXPECT_EQ(panel().getMessage(), "");
        click("buttonPortReservation");
        EXPECT_FALSE(list().isUsbPortsReservationShown());
        ASSERT_TRUE(list().isTimerRunning());
        list().timerCallback();
        ASSERT_FALSE(ports->sent.empty());
        EXPECT_EQ(ports->sent[0][7], UsbPortReservation); // the category byte of the first write
        // The product answers nothing here: the exchange is dropped and the devices come back.
        mc->cancelSysexExchange();
        mc->clearQueueRow(UsbPortReservation);
        connect(4.505f);
    }
}

// A reservation the product holds for a slot without a device, and without a cable: the panel
// opens with its message and lists the line the message names, so it can be mended.
TEST_F(ReservationPanel, AFailingLineOfAnEmptySlotIsListedWithItsMessage)
{
    connect(4.505f);
    mc->snvSettings.usbPortReservation[5] = {kKeys, 127};
    page->createUiFromSelectedProduct();
    click("buttonPortReservation");
    EXPECT_EQ(panel().getMessage(), "Select a Cable number for reserved input port 6");
    EXPECT_TRUE(find<juce::ToggleButton>("Show All")->getToggleState());
    ASSERT_TRUE(cable(5)->isVisible());
    EXPECT_TRUE(cable(5)->isEnabled());
    choose(cable(5), 2);
    EXPECT_EQ(panel().getMessage(), "");
    EXPECT_TRUE(find<juce::Button>("buttonPortReservation")->isEnabled());
    EXPECT_EQ(mc->snvSettings.usbPortReservation[5].value, 1);
}

// Closed by the closing of a device's port panel while a check fails, the reservation panel
// sends nothing, and its edits do not go out behind the port record either: they wait, and come
// back when the panel opens again.
TEST_F(ReservationPanel, EditsRefusedByTheChecksNeverTravelWithAnotherWrite)
{
    connect(4.505f);
    for (auto& e : mc->snvSettings.usbDevPorts)
        e = {kNone, kNone}; // every port record free
    click("buttonPortReservation");
    for (int slot : {0, 1})
    {
        choose(device(slot), 2);
        choose(cable(slot), 1);
    }
    ASSERT_EQ(panel().getMessage(), "Input ports 2 and 1 have same reservation");
    {
        // The keyboard's second output cable off, then the port panel closes.
        SettingsUsbDevPortObject ports(&list(), 0, 0);
        ports.initWithConnectedDeviceInfos(mc->connectedUsbDevInfos[0]);
        std::function<juce::Component*(juce::Component&)> findToggle = [&](juce::Component& c)
        {
            if (c.getComponentID() == "togglePortOut1")
                return &c;
            for (auto* child : c.getChildren())
                if (auto* found = findToggle(*child))
                    return found;
            return (juce::Component*)nullptr;
        };
        auto* cable2 = dynamic_cast<juce::Button*>(findToggle(ports));
        ASSERT_NE(cable2, nullptr);
        cable2->triggerClick();
        pumpFor(5);
    }
    EXPECT_FALSE(list().isUsbPortsReservationShown());
    EXPECT_TRUE(mc->getQueuedEntries(UsbPortReservation).empty());
    EXPECT_EQ(panel().getHeldEntries(), (std::vector<uint8_t>{0, 1}));
    ASSERT_TRUE(list().isTimerRunning());
    list().timerCallback();
    ASSERT_EQ(ports->sent.size(), 1u);
    EXPECT_EQ(ports->sent[0][7], UsbDevPorts);
    mc->cancelSysexExchange();
    mc->clearQueueRow(UsbDevPorts);
    EXPECT_TRUE(mc->getQueuedEntries(UsbPortReservation).empty());

    // Opened again: the edits are back in the queue, the check fails until they are mended.
    connect(4.505f);
    for (int slot : {0, 1})
        mc->snvSettings.usbPortReservation[slot] = {kKeys, 0};
    ports->sent.clear();
    click("buttonPortReservation");
    EXPECT_EQ(mc->getQueuedEntries(UsbPortReservation), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(panel().getMessage(), "Input ports 2 and 1 have same reservation");
    EXPECT_FALSE(find<juce::Button>("buttonPortReservation")->isEnabled());
    choose(cable(1), 2);
    click("buttonPortReservation");
    ASSERT_TRUE(list().isTimerRunning());
    list().timerCallback();
    ASSERT_EQ(ports->sent.size(), 1u);
    EXPECT_EQ(ports->sent[0][7], UsbPortReservation);
}
