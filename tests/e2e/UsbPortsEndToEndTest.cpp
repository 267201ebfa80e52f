// The USB device port panel and the reservation panel against the simulated product: what they
// write lands in the product's storage, and the product enumerates its devices again.
#include <gtest/gtest.h>

#include "ports/ui/RouterMidi.h"
#include "processors/core/MapperCodec.h"
#include "ports/ui/SettingsUsbDevPortObject.h"
#include "ports/ui/UsbPortsReservation.h"
#include "ports/ui/FullMap.h"
#include "ports/ui/FullMapWindow.h"
#include "sim/DemoProducts.h"
#include "support/EndToEndRig.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Builds a simulated USB device with the same number of input and output cables, under the fixed
// vendor id 0x0A1B.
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

// Depth-first search that checks the component itself before its children, in child order, and
// returns the first match or nullptr.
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
    // A missing id, or a component that is not a Button, leaves the panel untouched without
    // failing the test.
    if (auto* b = dynamic_cast<juce::Button*>(findById(panel, id)))
    {
        b->triggerClick();
        // Lets the message loop handle what the click queued.
        pumpFor(5);
    }
}

class UsbPortsEndToEnd : public ::testing::Test
{
protected:
    // The steps run in a set order: add the product, start the rig, connect, wait for the full
    // settings read and for the product to go idle, and only then fetch the router whose list the
    // tests drive.
    void connect(const SimProductConfig& config)
    {
        product = &rig.addProduct(config);
        rig.start();
        ASSERT_TRUE(rig.connectDirectly(config.productId, product->getPortNames()[0]));
        ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
        ASSERT_TRUE(product->waitUntilIdle(2000));
        router = rig.main->getRouterMidiClassPointer();
        ASSERT_NE(router, nullptr);
        // hostRows waits until no list rebuild is pending, so this delay sets how long each settle
        // takes.
        router->getList().rebuildDelayMs = 300;
    }

    // The host rows shown now, as "In:<name>" and "Out:<name>", once the reports have settled.
    juce::StringArray hostRows(int expectedConnected)
    {
        // Waits for the connected in and out counts to reach the total asked for and for the
        // rebuild to finish, so the rows come from the final layout.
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
        // Hidden buttons are skipped, so only slots in use give rows.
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

    // Gives an empty string when the label is missing or hidden.
    juce::String label(const juce::String& id)
    {
        auto* l = dynamic_cast<juce::Label*>(findById(*router, id));
        return l != nullptr && l->isVisible() ? l->getText() : juce::String();
    }

    // Owns the simulated product and the connection; product and router point at objects reached
    // through it.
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
    // 6 rows: KeyStation's two cables each way make 4, and Desk Synth's single cable each way
    // makes 2.
    EXPECT_EQ(hostRows(6).size(), 6);
    auto& list = router->getList();
    auto& mc = *rig.mc;
    // The vendor id in the high half and KeyStation's product id 0x0001 in the low half, the form
    // of the vidPid in the stored records.
    const uint32_t keys = 0x0A1B0001;

    // The keyboard's second output cable off: one record written, the device enumerated again.
    {
        // Scoped so the panel is destroyed once the toggle has queued its change.
        SettingsUsbDevPortObject panel(&list, 0, 0);
        panel.initWithConnectedDeviceInfos(mc.connectedUsbDevInfos[0]);
        toggle(panel, "togglePortOut1");
    }
    // A running timer shows a write was scheduled; calling timerCallback directly sends it without
    // waiting for the delay.
    ASSERT_TRUE(list.isTimerRunning());
    list.timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return !mc.isWaitingForAnswer(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    bool found = false;
    for (const auto& r : product->getStorage().usbPortRecords)
        if (r.vidPid == keys)
        {
            found = true;
            // Only bit 1 is clear in 0xFFFFFFFD, matching the toggle at index 1.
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
    // Slots 0 to 2 hold the three input cables the two devices bring (2 + 1), so the synth's
    // reservation is among them.
    for (int s = 0; s < 3; ++s)
        if (table[s].word == 0x0A1B0003)
            synthIn = s;
    ASSERT_GE(synthIn, 0);
    // Copies the synth entry to slot 5 and overwrites its old slot with the all-ones word; both
    // slots are pushed to the panel so each one's row updates.
    table[5] = table[synthIn];
    table[synthIn] = {0xFFFFFFFFu, 127};
    panel.updateDeviceWithPortReservation(5);
    panel.updateDeviceWithPortReservation(synthIn);
    // Closing the panel schedules the write of the reservation table, flushed below like the port
    // record.
    list.showHideUsbPortsReservation();
    ASSERT_TRUE(list.isTimerRunning());
    list.timerCallback();
    // Waits until the device has answered and no UsbPortReservation entries remain queued, so the
    // whole table has reached the product.
    ASSERT_TRUE(pumpUntil(
        [&] { return !mc.isWaitingForAnswer() && mc.getQueuedEntries(UsbPortReservation).empty(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    const auto& stored = product->getStorage().reservations;
    EXPECT_EQ(stored[5].vidPid, 0x0A1B0003u);
    EXPECT_EQ(stored[(size_t)synthIn].vidPid, 0xFFFFFFFFu);
    rows = hostRows(5);
    // After enumeration the synth shows in slot 5, the one reserved for it.
    EXPECT_EQ(mc.connectedUsbDevInfos[5].vidPid, 0x0A1B0003u);
    EXPECT_TRUE(rows.joinIntoString("|").contains("In:Desk Synth")) << rows.joinIntoString("|");
}

// Renders, for the demo's ZarnMIDI Pro (44 ports), the reservation panel in the router, the USB
// device port panel on its slot and the summary window, at the default and the largest window
// size (and the smallest), to PNG files in the temporary folder's qz-shots (run by hand to look at the
// layout).
TEST_F(UsbPortsEndToEnd, DISABLED_Screenshots)
{
    // Gtest skips this test because of its DISABLED_ prefix unless disabled tests are asked for
    // explicitly.
    const auto config = demoZarnConfig();
    connect(config);
    hostRows(8);
    auto& tabs = rig.main->getTabs();
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (tabs.getTabNames()[i] == "MIDI Router")
            tabs.setCurrentTabIndex(i);
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qz-shots");
    folder.createDirectory();
    const auto save = [&](const juce::Image& image, const juce::String& name)
    {
        const auto file = folder.getChildFile(name);
        // Deleted first, because a FileOutputStream on an existing file writes at its end.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        std::printf("%s\n", file.getFullPathName().toRawUTF8());
    };
    auto& list = router->getList();
    // Something to show: the pads' second output cable off, every device reserved where it sits.
    {
        SettingsUsbDevPortObject panel(&list, 1, 0);
        panel.initWithConnectedDeviceInfos(rig.mc->connectedUsbDevInfos[1]);
        toggle(panel, "togglePortOut1");
    }
    // Flushes the port record write directly, as in the test above; hostRows(7) then waits for one
    // cable fewer than the 8 seen at connect.
    list.timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return !rig.mc->isWaitingForAnswer(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    hostRows(7);
    list.showHideUsbPortsReservation();
    list.getUsbPortsReservationClass()->autoReserveAllConnectedDevices();
    list.showHideUsbPortsReservation();
    list.timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return !rig.mc->isWaitingForAnswer(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    hostRows(7);

    // The summary with some content: filters and mappers on virtual cable 1 and on host slot 0
    // (kept in the image only).
    {
        auto& s = rig.mc->snvSettings;
        const int preset = rig.mc->getCurrentPreset();
        // Filter and mapper values are written straight into the settings copy, so they show only
        // in the rendered images and are never sent to the product.
        s.filterChannels[preset][24] = 0x8005;
        s.filterStatus[preset][24] = 0x2A5;
        s.filterStatus[preset][44 + 24] = 0x3FFFF;
        const auto ctx = MapperContext::fromLink(rig.mc->getLinkContext(), true);
        for (int m = 0; m < 4; ++m)
        {
            MapperUiState ui;
            ui.inputChecked[24] = true;
            ui.inputChecked[0] = m == 0;
            ui.inputMessage = m * 2;
            ui.outputMessage = m + 1;
            ui.inChannelMax = 7;
            ui.outChannel = m;
            ui.channelFollow = m == 1;
            ui.value1 = {0, 127, 20, 100, m != 2, false, false, m == 3, false, 0};
            ui.skip = m == 0 ? 10 : 0;
            // Four mappers, each set up with different messages, channel and value options, so the
            // summary has varied rows to draw.
            MapperCodec::updateMapperStructFromUi(ui, ctx, s.mapper[preset][m]);
        }
    }
    rig.main->showHideFullSettings();
    auto* summary = rig.main->getFullMapWindow();
    ASSERT_NE(summary, nullptr);
    // Each pair holds a main window size and a summary size; the files are tagged by the main
    // width: 800, 1680 and 654.
    const std::pair<juce::Point<int>, juce::Point<int>> sizes[] = {
        {{800, 600}, {1120, 620}}, {{1680, 1260}, {1680, 900}}, {{654, 490}, {980, 525}}};
    for (const auto& [mainSize, summarySize] : sizes)
    {
        const auto tag = juce::String(mainSize.x);
        rig.main->setSize(mainSize.x, mainSize.y);
        pumpFor(50);
        save(rig.main->createComponentSnapshot(rig.main->getLocalBounds()), "router-" + tag + ".png");

        list.showHideUsbPortsReservation();
        pumpFor(20);
        save(rig.main->createComponentSnapshot(rig.main->getLocalBounds()), "reservation-" + tag + ".png");
        list.getUsbPortsReservationClass()->setShowAllState(true);
        pumpFor(20);
        save(list.createComponentSnapshot(list.getLocalBounds()), "reservation-showall-list-" + tag + ".png");
        list.showHideUsbPortsReservation();

        // The port panel in its call-out box on the pads' "Ports" button, inside the main window.
        {
            SettingsUsbDevPortObject panel(&list, 1, 0);
            panel.initWithConnectedDeviceInfos(rig.mc->connectedUsbDevInfos[1]);
            auto* anchor = findById(*router, "buttonPortsIn1");
            ASSERT_NE(anchor, nullptr);
            // Declared after the panel, so it is destroyed first and never outlives the content it
            // shows.
            juce::CallOutBox box(panel, rig.main->getLocalArea(anchor, anchor->getLocalBounds()),
                                 rig.main.get());
            pumpFor(20);
            save(rig.main->createComponentSnapshot(rig.main->getLocalBounds()),
                 "usbdevports-" + tag + ".png");
        }

        summary->setSize(summarySize.x, summarySize.y);
        pumpFor(50);
        auto* content = summary->getFullMap();
        save(content->createComponentSnapshot(content->getLocalBounds()), "summary-" + tag + ".png");
        auto& entries = content->getList();
        // Every entry, in slices of a screen's height.
        for (int top = 0, k = 1; top < entries.getHeight(); top += 1000, ++k)
            save(entries.createComponentSnapshot(
                     {0, top, entries.getWidth(), std::min(1000, entries.getHeight() - top)}),
                 "summary-all-" + tag + "-" + juce::String(k) + ".png");
    }
}
