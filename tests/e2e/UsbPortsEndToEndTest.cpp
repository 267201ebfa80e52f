// The USB device port panel and the reservation panel against the simulated product: what they
// write lands in the product's storage, and the product enumerates its devices again.
#include <gtest/gtest.h>

#include "ports/ui/RouterMidi.h"
#include "ports/ui/SettingsUsbDevPortObject.h"
#include "ports/ui/UsbPortsReservation.h"
#include "support/EndToEndRig.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
SimUsbDevice usbDevice(const char* name, uint16_t productId, int cables, int hubId = -1, int hubPort = 1)
{
    SimUsbDevice d;
    d.vendorId = 0x0A1B;
    d.productId = productId;
    d.name = name;
    d.cablesIn = cables;
    d.cablesOut = cables;
    d.hubId = hubId;
    d.hubPort = hubPort;
    return d;
}

juce::Component* findById(juce::Component& parent, const juce::String& id)
{
    if (parent.getComponentID() == id)
        return &parent;
    for (auto* child : parent.getChildren())
        if (auto* found = findById(*child, id))
            return found;
    return nullptr;
}

// Clicks a toggle of a panel as the user does.
void toggle(juce::Component& panel, const juce::String& id)
{
    if (auto* b = dynamic_cast<juce::Button*>(findById(panel, id)))
    {
        b->triggerClick();
        pumpFor(5);
    }
}

class UsbPortsEndToEnd : public ::testing::Test
{
protected:
    void connect(const SimProductConfig& config)
    {
        product = &rig.addProduct(config);
        rig.start();
        ASSERT_TRUE(rig.connectDirectly(config.productId, product->getPortNames()[0]));
        ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
        ASSERT_TRUE(product->waitUntilIdle(2000));
        router = rig.main->getRouterMidiClassPointer();
        ASSERT_NE(router, nullptr);
        router->getList().rebuildDelayMs = 300;
    }

    // The host rows shown now, as "In:<name>" and "Out:<name>", once the reports have settled.
    juce::StringArray hostRows(int expectedConnected)
    {
        pumpUntil(
            [&]
            {
                return rig.mc->getNbUsbHostsInConnectedDevices() +
                               rig.mc->getNbUsbHostsOutConnectedDevices() ==
                           expectedConnected &&
                       !router->getList().isRebuildPending();
            });
        juce::StringArray rows;
        const int nbUsb = rig.mc->getNbInsOutsMaxUsbOfConnectedDevice();
        for (int s = 0; s < nbUsb; ++s)
            for (const char* side : {"In", "Out"})
            {
                auto* b = dynamic_cast<juce::Button*>(findById(
                    *router,
                    juce::String(side == juce::String("In") ? "MidiInButton" : "MidiOutToggleButton") +
                        juce::String(s)));
                if (b != nullptr && b->isVisible())
                    rows.add(juce::String(side) + ":" + b->getButtonText());
            }
        return rows;
    }

    juce::String label(const juce::String& id)
    {
        auto* l = dynamic_cast<juce::Label*>(findById(*router, id));
        return l != nullptr && l->isVisible() ? l->getText() : juce::String();
    }

    EndToEndRig rig{false};
    SimulatedProduct* product = nullptr;
    RouterMidi* router = nullptr;
};
} // namespace

TEST_F(UsbPortsEndToEnd, PortRecordsAndReservationsReachTheProduct)
{
    SimProductConfig config;
    config.productId = 6;
    config.mainFirmware = {4, 5};
    config.devices = {usbDevice("KeyStation", 0x0001, 2), usbDevice("Desk Synth", 0x0003, 1)};
    connect(config);
    EXPECT_EQ(hostRows(6).size(), 6);
    auto& list = router->getList();
    auto& mc = *rig.mc;
    const uint32_t keys = 0x0A1B0001;

    // The keyboard's second output cable off: one record written, the device enumerated again.
    {
        SettingsUsbDevPortObject panel(&list, 0, 0);
        panel.initWithConnectedDeviceInfos(mc.connectedUsbDevInfos[0]);
        toggle(panel, "togglePortOut1");
    }
    ASSERT_TRUE(list.isTimerRunning());
    list.timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return !mc.isWaitingForAnswer(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    bool found = false;
    for (const auto& r : product->getStorage().usbPortRecords)
        if (r.vidPid == keys)
        {
            found = true;
            EXPECT_EQ(r.mask, 0xFFFFFFFDu);
        }
    EXPECT_TRUE(found);
    auto rows = hostRows(5);
    EXPECT_FALSE(rows.contains("In:KeyStation-2")) << rows.joinIntoString("|");

    // Reserve every device where it sits, then move the synth's input to In slot 5 by hand.
    list.showHideUsbPortsReservation();
    auto& panel = *list.getUsbPortsReservationClass();
    panel.autoReserveAllConnectedDevices();
    auto& table = mc.snvSettings.usbPortReservation;
    int synthIn = -1;
    for (int s = 0; s < 3; ++s)
        if (table[s].word == 0x0A1B0003)
            synthIn = s;
    ASSERT_GE(synthIn, 0);
    table[5] = table[synthIn];
    table[synthIn] = {0xFFFFFFFFu, 127};
    panel.updateDeviceWithPortReservation(5);
    panel.updateDeviceWithPortReservation(synthIn);
    list.showHideUsbPortsReservation();
    ASSERT_TRUE(list.isTimerRunning());
    list.timerCallback();
    ASSERT_TRUE(pumpUntil(
        [&] { return !mc.isWaitingForAnswer() && mc.getQueuedEntries(UsbPortReservation).empty(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    const auto& stored = product->getStorage().reservations;
    EXPECT_EQ(stored[5].vidPid, 0x0A1B0003u);
    EXPECT_EQ(stored[(size_t)synthIn].vidPid, 0xFFFFFFFFu);
    rows = hostRows(5);
    EXPECT_EQ(mc.connectedUsbDevInfos[5].vidPid, 0x0A1B0003u);
    EXPECT_TRUE(rows.joinIntoString("|").contains("In:Desk Synth")) << rows.joinIntoString("|");
}

// Renders both panels for product 6 at the default and the largest window size, to PNG files
// in the temporary folder (run by hand to look at the layout).
TEST_F(UsbPortsEndToEnd, DISABLED_Screenshots)
{
    SimProductConfig config;
    config.productId = 6;
    config.mainFirmware = {4, 5};
    config.devices = {usbDevice("KeyStation 61", 0x0001, 4), usbDevice("PadControl", 0x0002, 2, 2, 3),
                      usbDevice("Desk Synth", 0x0003, 1)};
    connect(config);
    hostRows(14);
    auto& tabs = rig.main->getTabs();
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (tabs.getTabNames()[i] == "MIDI Router")
            tabs.setCurrentTabIndex(i);
    const auto save = [](const juce::Image& image, const juce::String& name)
    {
        const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        std::printf("%s\n", file.getFullPathName().toRawUTF8());
    };
    {
        SettingsUsbDevPortObject panel(&router->getList(), 0, 0);
        auto info = rig.mc->connectedUsbDevInfos[0];
        info.cnOutReal = 2;
        panel.initWithConnectedDeviceInfos(info);
        toggle(panel, "togglePortOut1");
        save(panel.createComponentSnapshot(panel.getLocalBounds()), "usbdevports.png");
        for (const char* id :
             {"togglePortIn0", "togglePortIn1", "togglePortIn2", "togglePortIn3", "togglePortOut0"})
            toggle(panel, id);
        save(panel.createComponentSnapshot(panel.getLocalBounds()), "usbdevports-refused.png");
    }
    router->getList().showHideUsbPortsReservation();
    auto* reservation = router->getList().getUsbPortsReservationClass();
    reservation->setShowAllState(true);
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1680, 1260}})
    {
        rig.main->setSize(w, h);
        pumpFor(50);
        save(rig.main->createComponentSnapshot(rig.main->getLocalBounds()),
             "reservation-" + juce::String(w) + ".png");
    }
    save(reservation->createComponentSnapshot(reservation->getLocalBounds()), "reservation-panel.png");
}
