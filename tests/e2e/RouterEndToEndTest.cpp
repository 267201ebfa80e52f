// The router page against the simulated product: devices plugged and unplugged, behind hubs and
// straight on a socket, and what a write leaves in the product.
#include <gtest/gtest.h>

#include "ports/ui/RouterMidi.h"
#include "support/EndToEndRig.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Builds a simulated USB device with equal input and output cable counts; these tests leave hubId
// at -1 for devices not placed behind an added hub.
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

// Depth-first search that checks the component itself before its children and returns the first
// match or nullptr; hidden components are found too, so callers check visibility.
juce::Component* findById(juce::Component& parent, const juce::String& id)
{
    if (parent.getComponentID() == id)
        return &parent;
    for (auto* child : parent.getChildren())
        if (auto* found = findById(*child, id))
            return found;
    return nullptr;
}

class RouterEndToEnd : public ::testing::Test
{
protected:
    // Adds and starts the product, connects to its first port and waits for the tool's full read
    // and the product's idle state before taking the router page. The 300 ms rebuild delay gathers
    // a burst of device reports into one rebuild, which RowsAndNamesFollowDevicesBehindHubs
    // counts.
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
        // Each connected cable counts once on its side, so KeyStation with one cable each way plus
        // PadControl with two gives 2 + 4 = 6; the wait's result is not checked, so a timeout
        // shows up as wrong rows.
        pumpUntil(
            [&]
            {
                return rig.mc->getNbUsbHostsInConnectedDevices() +
                               rig.mc->getNbUsbHostsOutConnectedDevices() ==
                           expectedConnected &&
                       !router->getList().isRebuildPending();
            });
        juce::StringArray rows;
        // Buttons are found by id with the slot number appended, for every slot of the connected
        // product, and only visible ones become rows.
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
        // A missing or hidden label reads as an empty string.
        return l != nullptr && l->isVisible() ? l->getText() : juce::String();
    }

    EndToEndRig rig{false};
    SimulatedProduct* product = nullptr;
    RouterMidi* router = nullptr;
};
} // namespace

TEST_F(RouterEndToEnd, RowsAndNamesFollowDevicesBehindHubs)
{
    SimProductConfig config;
    config.productId = 6;
    config.mainFirmware = {4, 5};
    // PadControl sits on port 3 of hub 2.
    config.devices = {usbDevice("KeyStation", 0x0001, 1), usbDevice("PadControl", 0x0002, 2, 2, 3)};
    connect(config);
    auto rows = hostRows(6);
    EXPECT_EQ(rows.size(), 6) << rows.joinIntoString("|");
    EXPECT_TRUE(rows.contains("In:KeyStation-1")) << rows.joinIntoString("|");
    EXPECT_TRUE(rows.contains("In:PadControl-2")) << rows.joinIntoString("|");
    EXPECT_EQ(label("groupLabelIn1"), "PadControl [Hub 3/4]");
    EXPECT_TRUE(label("groupLabelIn0").startsWith("KeyStation [In ")) << label("groupLabelIn0");

    // A burst of reports for a new device rebuilds the matrix once.
    const int before = router->getList().getRebuildCount();
    // Desk Synth adds two cables each way, so the expected count goes from 6 to 10, and the
    // rebuild counter must rise by exactly one across that burst.
    const int synth = product->plugUsbDevice(usbDevice("Desk Synth", 0x0003, 2));
    rows = hostRows(10);
    EXPECT_TRUE(rows.contains("Out:Desk Synth-2")) << rows.joinIntoString("|");
    EXPECT_EQ(router->getList().getRebuildCount(), before + 1);
    EXPECT_EQ(label("summaryIn"), "Available host In ports: 19");

    ASSERT_TRUE(product->unplugUsbDevice(synth));
    rows = hostRows(6);
    EXPECT_FALSE(rows.joinIntoString("|").contains("Desk Synth"));
}

TEST_F(RouterEndToEnd, DirectDevicesAndAWriteReachTheProduct)
{
    SimProductConfig config;
    config.productId = 2;
    config.mainFirmware = {4, 1};
    config.devices = {usbDevice("KeyStation", 0x0001, 1)};
    connect(config);
    auto rows = hostRows(2);
    EXPECT_EQ(rows, juce::StringArray({"In:KeyStation-1", "Out:KeyStation-1"}));
    EXPECT_EQ(label("sectionHostIn"), "USB-A Host Ins");

    auto& list = router->getList();
    // The list's timer callback is called by hand so the three clicks are written now rather than
    // when the timer fires.
    list.HandleMidiInButtonClicked(10);
    list.HandleMidiOutButtonClicked(0);
    list.HandleMidiOutButtonClicked(9);
    list.timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return !rig.mc->isWaitingForAnswer(); }));
    ASSERT_TRUE(product->waitUntilIdle(2000));
    // The product's stored router block for its current preset must match, port by port, the 11
    // words the tool holds, which shows every write arrived.
    const auto preset = (size_t)rig.mc->getCurrentPreset();
    const auto stored = product->getStorage().presets[preset].router;
    for (int port = 0; port < 11; ++port)
        EXPECT_EQ(stored[(size_t)port], rig.mc->currentRouterWord(port)) << port;

    // Unplugged: the host section says so.
    product->unplugUsbDevice(product->getUsbDeviceHandles().front());
    // With the only device gone, no host cable is connected on either side.
    rows = hostRows(0);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(label("summaryIn"), "No MIDI device connected");
}

// Renders the main window on the router tab with the demo's devices, at the default and the
// largest window size, to PNG files in the temporary folder (run by hand to look at the layout).
TEST_F(RouterEndToEnd, DISABLED_Screenshots)
{
    SimProductConfig config;
    config.productId = 6;
    config.mainFirmware = {4, 5};
    config.devices = {usbDevice("KeyStation 61", 0x0001, 1), usbDevice("PadControl", 0x0002, 2, 2, 3),
                      usbDevice("Desk Synth", 0x0003, 1)};
    // Three devices with 1, 2 and 1 cables each way give the 8 connected rows waited for below.
    connect(config);
    hostRows(8);
    auto& tabs = rig.main->getTabs();
    // Picks the tab by its name, so tab order does not matter.
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (tabs.getTabNames()[i] == "MIDI Router")
            tabs.setCurrentTabIndex(i);
    router->getList().HandleMidiInButtonClicked(33);
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1680, 1260}})
    {
        rig.main->setSize(w, h);
        // A short pump lets the new size lay out before the snapshot.
        pumpFor(50);
        const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("router-" + juce::String(w) + ".png");
        // JUCE's FileOutputStream appends to an existing file, so the old image is deleted first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(
            rig.main->createComponentSnapshot(rig.main->getLocalBounds()), out);
        std::printf("%s\n", file.getFullPathName().toRawUTF8());
    }
}
