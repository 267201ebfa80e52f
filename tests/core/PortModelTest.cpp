// Port names and tooltips, renames, the hub queries, the hub re-plug check and device reports.
#include "support/ControllerFixture.h"
#include "support/Frames.h"

#include <map>

using namespace testing_support;

namespace
{
// A window that keeps port renames per serial number, and leaves warning boxes open until told.
class RenamingHost : public FakeHost
{
public:
    juce::String getPropertyValueForSerialNumber(const juce::String& serial,
                                                 const juce::String& name) override
    {
        // The key must match whole, so "SER::MIDI In 1" renames port 32 but not "MIDI In 10" at
        // port 41.
        const auto it = renames.find(serial + "::" + name);
        return it != renames.end() ? it->second : juce::String();
    }
    // Records each alert as "W:" or "I:" plus its text and keeps the close callback without
    // calling it, so the box counts as open until a test calls pendingClose; each new alert
    // replaces the callback held before.
    void showAlert(bool warning, const juce::String&, const juce::String& text,
                   std::function<void()> onClosed) override
    {
        alerts.add((warning ? "W:" : "I:") + text);
        pendingClose = std::move(onClosed);
    }
    std::map<juce::String, juce::String> renames;
    // Holds only the latest alert's close callback; calling it when no alert has been shown would
    // call an empty std::function.
    std::function<void()> pendingClose;
};

// Builds a connected-device record with two input and one output cable, all in use, 64 and 32 byte
// endpoints and similarDevIdx 0. With the hub fields left at 0xFF the tooltip reads "USB Hub: No
// hub", and the default vidPid 0x0A1B2C3D shows as "Vendor Id: A1B" and "Product Id: 2C3D".
_connectedUsbDevInfos device(int32_t devId, const char* name, uint8_t cable, uint32_t vidPid = 0x0A1B2C3D,
                             uint8_t hubId = 0xFF, uint8_t hubPort = 0xFF, uint8_t hubNbPorts = 0xFF)
{
    _connectedUsbDevInfos r;
    r.devId = devId;
    std::strncpy(r.name, name, 16);
    r.cableIdx = cable;
    r.vidPid = vidPid;
    r.hubId = hubId;
    r.hubPort = hubPort;
    r.hubNbPorts = hubNbPorts;
    // Used equal to real means no missing cable, so the replug check stays quiet unless a case
    // lowers cnInUsed or cnOutUsed.
    r.cnInUsed = r.cnInReal = 2;
    r.cnOutUsed = r.cnOutReal = 1;
    // An Out slot's tooltip gives the device's input side ("Buffer size: 64b"), an In slot's its
    // output side ("32b").
    r.epSizeIn = 64;
    r.epSizeOut = 32;
    r.similarDevIdx = 0;
    return r;
}

// Adds a RenamingHost to ControllerTest's controller, so renames, alerts and refused codes from mc
// can be read back from the window.
class PortModel : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Without this the controller would not reach the fake window's renames and alerts.
        mc->setMainComponent(&window);
    }

    juce::String name(int port, const juce::String& dir, bool luma = true, bool mark = true,
                      bool suffix = true, bool similar = true, bool rename = true,
                      juce::String* tip = nullptr)
    {
        return mc->getPortNameAndTootipAtIdx(port, dir, tip, luma, mark, suffix, similar, rename);
    }

    RenamingHost window;
};
} // namespace

// Ports with no device attached. On product 1, port 12 is the luma slot while it is shown. With
// showLuma off and no luma present it joins the MIDI numbering, so 12 becomes "MIDI In 1" and 13
// "MIDI In 2". A present luma keeps the slot even when showLuma is off. The tooltip says not
// installed whenever none is present, and the name adds "(Not installed)" only when mark is on.
TEST_F(PortModel, NamesOfPortsWithoutDevices)
{
    struct Case
    {
        int product;
        bool lumaPresent, showLuma, markNotInstalled;
        int port;
        const char* direction;
        const char* name;
        const char* tooltip;
    };
    // Numbers count from 1 within each section: on product 2, port 0 is "Host In 1" and 8 is
    // "Virtual In 1", while Out 9 is "Virtual Out 2". Product 6 starts its MIDI ports at 32, so
    // Out 43 is "MIDI Out 12". A direction with a leading newline keeps it in the name ("MIDI
    // \nOut 1").
    const Case cases[] = {
        {1, false, true, false, 12, "In", "LUMACore BLE In",
         "Optionnal LUMA Core Bluetooth In\n\nLUMA Core Not installed"},
        {1, false, true, true, 12, "In", "LUMACore BLE In (Not installed)",
         "Optionnal LUMA Core Bluetooth In\n\nLUMA Core Not installed"},
        {1, false, true, true, 13, "In", "MIDI In 1", "MIDI In 1"},
        {1, false, true, true, 14, "Out", "MIDI Out 2", "MIDI Out 2"},
        {1, false, false, true, 12, "In", "MIDI In 1", "MIDI In 1"},
        {1, false, false, true, 13, "In", "MIDI In 2", "MIDI In 2"},
        {1, true, false, true, 12, "Out", "LUMACore BLE Out", "Optionnal LUMA Core Bluetooth Out"},
        {1, true, true, true, 13, "Out", "MIDI Out 1", "MIDI Out 1"},
        {2, false, true, true, 0, "In", "USB-A Host In 1",
         "No USB MIDI device connected to QzMIDI USB-A Host In 1"},
        {2, false, true, true, 8, "In", "USB-C Virtual In 1",
         "USB-C Virtual MIDI In 1 (From computer USB Out)"},
        {2, false, true, true, 9, "Out", "USB-C Virtual Out 2",
         "USB-C Virtual MIDI Out 2 (To computer USB In)"},
        {2, false, true, true, 10, "\nOut", "MIDI \nOut 1", "MIDI \nOut 1"},
        {4, false, true, true, 3, "Out", "USB-C Host Out 4",
         "No USB MIDI device connected to QzMIDI USB-C Host Out 4"},
        {4, false, true, true, 16, "In", "USB-C Virtual In 1",
         "USB-C Virtual MIDI In 1 (From computer USB Out)"},
        {5, false, true, true, 23, "In", "USB-A Host In 24",
         "No USB MIDI device connected to QzMIDI USB-A Host In 24"},
        {6, false, true, true, 32, "In", "MIDI In 1", "MIDI In 1"},
        {6, false, true, true, 43, "Out", "MIDI Out 12", "MIDI Out 12"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.product) + " " + c.direction + juce::String(c.port));
        // Connecting per case lets one loop run through several products; the firmware stays 4.105
        // in every case.
        connectMain(c.product, 4.105f);
        mc->lumaCorePresent = c.lumaPresent;
        juce::String tip;
        EXPECT_EQ(name(c.port, c.direction, c.showLuma, c.markNotInstalled, true, true, true, &tip), c.name);
        EXPECT_EQ(tip, c.tooltip);
    }
}

TEST_F(PortModel, NamesAndTooltipsOfAttachedDevices)
{
    // Product 2 has eight host ports, hence "Port 4/8" for index 3. "Device Input: 1/2" is cable 0
    // plus one over the two real input cables.
    connectMain(2, 3.405f);
    // Output index 3 of product 2 is record 8 + 3; its tooltip tells the device's input side.
    mc->connectedUsbDevInfos[11] = device(5, "KeyStation", 0);
    juce::String tip;
    // The "-1" suffix is the record's cable index 0 plus one.
    EXPECT_EQ(name(3, "Out", true, true, true, true, true, &tip), "KeyStation-1");
    EXPECT_EQ(tip,
              "Connected MIDI device to QzMIDI USB-A Host Out Port 4/8\n\nDevice: KeyStation"
              "\nVendor Id: A1B\nProduct Id: 2C3D\nDevice Input: 1/2\nBuffer size: 64b\n\nUSB Hub: No hub");
    EXPECT_EQ(name(3, "In"), "USB-A Host In 4"); // the In slot of the same index is record 3
    EXPECT_EQ(name(3, "Out", true, true, false), "KeyStation");

    connectMain(4, 3.405f);
    // vidPid 0xFFFFFFFF leaves the vendor and product lines out of the tooltip. Hub 1, port 3 of 6
    // and cable 1 give "Pads-2", "Device Output: 2/1", "Hub Port: 3/6" and "Port 3/16" on a
    // product with sixteen host ports.
    mc->connectedUsbDevInfos[2] = device(5, "Pads", 1, 0xFFFFFFFF, 1, 3, 6);
    EXPECT_EQ(name(2, "In", true, true, true, true, true, &tip), "Pads-2");
    EXPECT_EQ(tip, "Connected MIDI device to PelvMIDI USB-C Host In Port 3/16\n\nDevice: Pads"
                   "\nDevice Output: 2/1\nBuffer size: 32b\n\nUSB Hub Id: 1\nHub Port: 3/6");

    // A record without a device name is named like an empty slot.
    mc->connectedUsbDevInfos[4] = device(6, "", 0);
    // Record 4 of product 4 falls back to the slot's default name, index 4 plus one.
    EXPECT_EQ(name(4, "In"), "USB-C Host In 5");
}

// getSimilarDevicesNumberWithVidPid counts units with the same vendor/product word among the In
// records. It reads -1 before firmware 3.35 and 0 on an unknown product. The name adds "(n)" from
// similarDevIdx only when more than one such unit remains.
TEST_F(PortModel, IdenticalDevicesAreMarkedFromFirmware335)
{
    connectMain(6, 3.405f);
    mc->connectedUsbDevInfos[0] = device(1, "KeyStation", 0);
    mc->connectedUsbDevInfos[1] = device(2, "KeyStation", 0);
    mc->connectedUsbDevInfos[1].similarDevIdx = 1;
    mc->connectedUsbDevInfos[2] = device(2, "KeyStation", 1); // second cable of the same unit
    mc->connectedUsbDevInfos[2].similarDevIdx = 1;
    mc->connectedUsbDevInfos[24] = device(3, "KeyStation", 0); // Out records are not counted
    // Records 0 to 2 hold two units, devId 1 and devId 2. Record 2 is a second cable of devId 2
    // and record 24 is an Out record, so the count is 2.
    EXPECT_EQ(mc->getSimilarDevicesNumberWithVidPid(0x0A1B2C3D), 2);
    EXPECT_EQ(mc->getSimilarDevicesNumberWithVidPid(0x11112222), 0);
    EXPECT_EQ(name(0, "In"), "KeyStation-1");
    EXPECT_EQ(name(1, "In"), "KeyStation(2)-1");
    EXPECT_EQ(name(2, "In"), "KeyStation(2)-2");
    EXPECT_EQ(name(1, "In", true, true, true, false), "KeyStation-1");

    mc->firmwareVersion = 3.305f;
    // Below 3.35 the query gives -1 and the name loses its "(2)" mark although similarDevIdx is
    // still 1.
    EXPECT_EQ(mc->getSimilarDevicesNumberWithVidPid(0x0A1B2C3D), -1);
    EXPECT_EQ(name(1, "In"), "KeyStation-1");

    mc->firmwareVersion = 3.405f;
    mc->connectedUsbDevInfos[0].reset(); // one unit left: no mark
    EXPECT_EQ(name(1, "In"), "KeyStation-1");
    // A product number with no port layout reports 0 identical units, not -1.
    mc->changeSelectedProduct(255);
    EXPECT_EQ(mc->getSimilarDevicesNumberWithVidPid(0x0A1B2C3D), 0);
}

// A rename is keyed by the serial number and the whole default name, cable suffix included. It
// follows that name, not the slot, so the In and Out records of the same cable share it, and it
// moves with the cable to another slot.
TEST_F(PortModel, RenamesMatchTheWholeKeyAndFollowTheCable)
{
    connectMain(6, 4.105f);
    for (uint8_t cable = 0; cable < 3; ++cable)
    {
        mc->connectedUsbDevInfos[cable] = device(9, "Name", cable);
        // On product 6 the Out records start at 24, so Out index 1 reads record 25 and gets the
        // same "Name-2" key as In index 1.
        mc->connectedUsbDevInfos[24 + cable] = device(9, "Name", cable);
    }
    window.renames["SER::Name-2"] = "Lead";
    window.renames["SER::MIDI In 1"] = "Keys";
    EXPECT_EQ(name(1, "In"), "Name-2"); // without a serial number every name is the default
    mc->serialNumber = "SER";
    EXPECT_EQ(name(0, "In"), "Name-1");
    EXPECT_EQ(name(1, "In"), "Lead");
    EXPECT_EQ(name(2, "In"), "Name-3");
    EXPECT_EQ(name(1, "Out"), "Lead");
    EXPECT_EQ(name(32, "In"), "Keys");
    // The leading newline of the direction does not stop the rename of "MIDI In 1" from matching.
    EXPECT_EQ(name(32, "\nIn"), "Keys");
    // "MIDI In 1" is only a prefix of this port's default name, so the key does not match.
    EXPECT_EQ(name(41, "In"), "MIDI In 10");
    EXPECT_EQ(name(1, "In", true, true, true, true, false), "Name-2");
    juce::String tip;
    name(32, "In", true, true, true, true, true, &tip);
    EXPECT_EQ(tip, "MIDI In 1"); // the tooltip tells the port, not the rename

    // The product puts cable 2 on another slot: its name goes along.
    mc->connectedUsbDevInfos[1].reset();
    mc->connectedUsbDevInfos[7] = device(9, "Name", 1);
    // With record 1 emptied, slot 1 shows product 6's default host name again, index 1 plus one.
    EXPECT_EQ(name(1, "In"), "USB-A Host In 2");
    // Record 7 holds cable 1, so its default name is again "Name-2" and the rename applies there.
    EXPECT_EQ(name(7, "In"), "Lead");
}

// getHubIdWithHubIdx walks the records in order, skips direct devices and counts a new hub each
// time the hub id changes: 2 at record 1, 1 at records 2 to 16, then 2 again at 17, so indexes 0,
// 1 and 2 give 2, 1 and 2. The In and Out counters count records, so the two cables of device 3 on
// hub 1 port 3 count as 2. On product 4 the Out records start at 16.
TEST_F(PortModel, HubQueriesWalkTheConnectedRecords)
{
    connectMain(4, 4.105f);
    // With no records there is no hub, and index 0 already gives -1.
    EXPECT_EQ(mc->getHubIdWithHubIdx(0), -1);
    mc->connectedUsbDevInfos[0] = device(1, "Direct", 0);
    mc->connectedUsbDevInfos[1] = device(2, "Pads", 0, 1, 2, 2, 4);
    mc->connectedUsbDevInfos[2] = device(3, "Keys", 0, 2, 1, 3, 6);
    mc->connectedUsbDevInfos[3] = device(3, "Keys", 1, 2, 1, 3, 6);
    mc->connectedUsbDevInfos[16] = device(3, "Keys", 0, 2, 1, 3, 6);
    mc->connectedUsbDevInfos[17] = device(2, "Pads", 0, 1, 2, 2, 4);
    EXPECT_EQ(mc->getHubIdWithHubIdx(0), 2);
    EXPECT_EQ(mc->getHubIdWithHubIdx(1), 1);
    EXPECT_EQ(mc->getHubIdWithHubIdx(2), 2); // record 16 continues hub 1, record 17 is hub 2 again
    EXPECT_EQ(mc->getHubIdWithHubIdx(3), -1);
    EXPECT_TRUE(mc->isHubWithIdEmbedeed(1));
    EXPECT_FALSE(mc->isHubWithIdEmbedeed(2));
    EXPECT_EQ(mc->getHubNbPortsForHubId(2), 4);
    // An unknown hub id reports 0 ports rather than an error value.
    EXPECT_EQ(mc->getHubNbPortsForHubId(7), 0);
    EXPECT_EQ(mc->getNbDevicesInAttachedToHubIdAndHubPortIdx(1, 3), 2);
    EXPECT_EQ(mc->getNbDevicesOutAttachedToHubIdAndHubPortIdx(1, 3), 1);
    EXPECT_EQ(mc->getNbDevicesOutAttachedToHubIdAndHubPortIdx(1, 2), 0);
    EXPECT_TRUE(mc->isUsbDeviceAtIdxAttachedToHubIdAndPort(17, 2, 2));
    EXPECT_EQ(mc->getMaxHubDevicesForConnectedProduct(), 4);

    // A six-port hub 1 is the product's own only on product 4.
    connectMain(2, 4.105f);
    mc->connectedUsbDevInfos[2] = device(3, "Keys", 0, 2, 1, 3, 6);
    EXPECT_FALSE(mc->isHubWithIdEmbedeed(1));
    connectMain(255, 4.105f);
    // A product number with no layout allows no hub devices.
    EXPECT_EQ(mc->getMaxHubDevicesForConnectedProduct(), 0);
}

// Height 44 opens a section and 0 continues one. On product 1 that is port 0, port 12 (the luma
// slot) and port 13 (the first MIDI port, as the names above show); on product 2 it is port 10,
// "MIDI Out 1". A product number with no layout gives 0.
TEST_F(PortModel, SeparatorsOpenEverySection)
{
    connectMain(1, 4.105f);
    for (const auto& [port, height] :
         std::map<int, int>{{0, 44}, {5, 0}, {8, 0}, {12, 44}, {13, 44}, {14, 0}})
        EXPECT_EQ(mc->getSeparatorHeightAtIndex(port), height) << port;
    connectMain(2, 4.105f);
    EXPECT_EQ(mc->getSeparatorHeightAtIndex(10), 44);
    EXPECT_EQ(mc->getSeparatorHeightAtIndex(11), 0);
    connectMain(255, 4.105f);
    EXPECT_EQ(mc->getSeparatorHeightAtIndex(0), 0);
}

// The check asks for a replug only when a device behind a hub uses fewer cables than it has, there
// is still a free slot, and no port record for the device's vidPid has a cleared bit in its mask.
// On firmware 2.805 the port records are not consulted, so a cleared bit does not stop the
// verdict.
TEST_F(PortModel, HubReplugVerdicts)
{
    struct Case
    {
        const char* what;
        float firmware;
        uint8_t hubId, cnInUsed, cnOutUsed;
        uint32_t portMask; // 0 = no port record for the device
        bool fillAllSlots;
        bool expected;
    };
    const Case cases[] = {
        {"all cables used", 4.105f, 1, 2, 1, 0, false, false},
        {"an input cable missing behind a hub", 4.105f, 1, 1, 1, 0, false, true},
        {"an output cable missing behind a hub", 4.105f, 1, 2, 0, 0, false, true},
        {"a missing cable on a direct device", 4.105f, 0xFF, 1, 1, 0, false, false},
        {"the missing cable is switched off", 4.105f, 1, 1, 1, 0xFFFEFFFF, false, false},
        {"switched off, but the firmware has no port records", 2.805f, 1, 1, 1, 0xFFFEFFFF, false, true},
        {"no room left", 4.105f, 1, 1, 1, 0, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        connectMain(2, c.firmware);
        mc->resetConnectedUsbDevInfos();
        // Every port record is filled with 0xFFFFFFFF words, so none matches the device's vidPid
        // unless the case writes entry 0.
        for (auto& e : mc->snvSettings.usbDevPorts)
            e = {0xFFFFFFFF, 0xFFFFFFFF};
        if (c.portMask != 0)
            mc->snvSettings.usbDevPorts[0] = {0x0A1B2C3D, c.portMask};
        // Filling all eight In records of product 2 leaves no free slot, which turns the verdict
        // off.
        const int slots = c.fillAllSlots ? 8 : 1;
        for (int s = 0; s < slots; ++s)
        {
            // Each slot gets its own devId and sits on port 1 of a four-port hub, or directly when
            // hubId is 0xFF.
            auto r = device(s + 1, "Keys", 0, 0x0A1B2C3D, c.hubId, 1, 4);
            r.cnInUsed = c.cnInUsed;
            r.cnOutUsed = c.cnOutUsed;
            mc->connectedUsbDevInfos[s] = r;
        }
        EXPECT_EQ(mc->checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice(), c.expected);
    }
    connectMain(255, 4.105f);
    EXPECT_FALSE(mc->checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice());
}

namespace
{
// Runs report frames through the opened ports into the controller. report() puts 0x00 and the host
// slot index ahead of the data, so the slot travels in the frame. An empty slot is a device id
// word of 0xFFFFFFFF.
class DeviceReports : public PortModel
{
protected:
    void SetUp() override
    {
        PortModel::SetUp();
        openPorts();
    }
    // Report frame of host slot usbIdx for a product 2 (product byte 0x22).
    static Bytes report(uint8_t usbIdx, const Bytes& data)
    {
        return answer(0x22, Query, 2, cat({{0x00, usbIdx}, data}));
    }
    static Bytes name16(const char* text)
    {
        // Zero-filled and cut at 16 bytes, so a shorter name ends at its first zero, which is
        // where EXPECT_STREQ stops reading.
        Bytes b(16, 0);
        for (size_t i = 0; i < 16 && text[i] != 0; ++i)
            b[i] = (uint8_t)text[i];
        return b;
    }
    static Bytes emptySlot() { return word(0xFFFFFFFF); }
};
} // namespace

// The accepted length depends on the firmware: 49 bytes before 2.85, 54 from 2.85 and 58 from
// 3.15. A frame of another length is refused with code 125. Values are spread over two bytes with
// the low nibble first, so {0x00, 0x04} reads as 0x40 and {0x03, 0x00} as 3.
TEST_F(DeviceReports, LengthsAndLayoutsFollowTheFirmware)
{
    // Before 2.85: 49 bytes, no vendor/product id.
    connectMain(2, 2.805f);
    const auto old = report(1, cat({word(7),
                                    {0x03, 0x00, 0x02, 0x00, 0x04, 0x00},
                                    {0x01, 0x02, 0x03, 0x04},
                                    {0x01, 0x00},
                                    {0x00, 0x04},
                                    {0x00, 0x02},
                                    name16("Old")}));
    ASSERT_EQ(old.size(), 49u);
    deliver(old);
    auto r = mc->connectedUsbDevInfos[1];
    EXPECT_EQ(r.devId, 7);
    EXPECT_EQ(r.hubPort, 3);
    EXPECT_EQ(r.hubId, 2);
    EXPECT_EQ(r.hubNbPorts, 4);
    EXPECT_EQ(r.cnOutUsed, 1);
    EXPECT_EQ(r.cnInUsed, 2);
    EXPECT_EQ(r.cnOutReal, 3);
    EXPECT_EQ(r.cnInReal, 4);
    EXPECT_EQ(r.cableIdx, 1);
    EXPECT_EQ(r.epSizeIn, 0x40);
    EXPECT_EQ(r.epSizeOut, 0x20);
    EXPECT_STREQ(r.name, "Old");
    // The 49-byte layout carries no vendor/product word, so vidPid is left at 0xFFFFFFFF.
    EXPECT_EQ(r.vidPid, 0xFFFFFFFFu);

    // From 2.85: 54 bytes, with the ids.
    connectMain(2, 2.855f);
    const auto withIds = report(2, cat({word(8),
                                        {0x01, 0x00, 0x0F, 0x0F, 0x0F, 0x0F},
                                        {0x01, 0x01, 0x01, 0x01},
                                        {0x00, 0x00},
                                        {0x00, 0x04},
                                        {0x00, 0x04},
                                        name16("Mid"),
                                        word(0x0A1B2C3D)}));
    ASSERT_EQ(withIds.size(), 54u);
    deliver(withIds);
    EXPECT_STREQ(mc->connectedUsbDevInfos[2].name, "Mid");
    EXPECT_EQ(mc->connectedUsbDevInfos[2].vidPid, 0x0A1B2C3Du);
    // Two 0x0F nibbles give hubId 0xFF, a device with no hub.
    EXPECT_EQ(mc->connectedUsbDevInfos[2].hubId, 0xFF);
    deliver(old); // the old length is refused now
    EXPECT_EQ(window.refusedCodes.back(), 125);

    // From 3.15: 58 bytes; a one-nibble cable index of 0xF is the sixteenth cable.
    connectMain(2, 3.155f);
    const auto layout2 = report(3, cat({word(9),
                                        {0x01, 0x00, 0x0F, 0x0F, 0x0F, 0x0F},
                                        {0x02, 0x00, 0x01, 0x00},
                                        {0x00, 0x01},
                                        {0x01, 0x00},
                                        {0x0F, 0x0F},
                                        {0x00, 0x04, 0x00, 0x02},
                                        name16("New"),
                                        word(0x0A1B2C3D)}));
    ASSERT_EQ(layout2.size(), 58u);
    deliver(layout2);
    r = mc->connectedUsbDevInfos[3];
    EXPECT_EQ(r.cnInUsed, 2);
    EXPECT_EQ(r.cnOutUsed, 1);
    // The real input count arrives as {0x00, 0x01}: the high nibble 1 makes 0x10, that is 16.
    EXPECT_EQ(r.cnInReal, 16);
    EXPECT_EQ(r.cnOutReal, 1);
    EXPECT_EQ(r.cableIdx, 15);
    EXPECT_EQ(r.similarDevIdx, 0xFF); // not stored before 3.35
    EXPECT_EQ(r.epSizeIn, 0x40);
    EXPECT_EQ(r.epSizeOut, 0x20);
    EXPECT_STREQ(r.name, "New");
    // The cable index 15 plus one gives the "-16" suffix.
    EXPECT_EQ(name(3, "In"), "New-16");
    deliver(withIds);
    EXPECT_EQ(window.refusedCodes.back(), 125);
}

// Only the device id decides whether a slot is empty. A frame whose other fields are all 0x0F and
// whose name is empty still fills the slot, while a device id of 0xFFFFFFFF clears it.
TEST_F(DeviceReports, AnEmptySlotIsMarkedByItsDeviceId)
{
    connectMain(2, 4.105f);
    const auto full = report(4, cat({word(9),
                                     {0x01, 0x00, 0x0F, 0x0F, 0x0F, 0x0F},
                                     {0x0F, 0x0F, 0x0F, 0x0F},
                                     {0x0F, 0x0F},
                                     {0x0F, 0x0F},
                                     {0x0F, 0x0F},
                                     {0x0F, 0x0F, 0x0F, 0x0F},
                                     name16(""),
                                     word(0xFFFFFFFF)}));
    deliver(full); // a device whose other fields look empty is still a device
    EXPECT_TRUE(mc->isUsbDevAtUsbIdxConnected(4));

    // A 17-byte frame naming a device is a truncated report: refused, the device stays.
    const auto truncated = report(4, word(9));
    ASSERT_EQ(truncated.size(), 17u);
    deliver(truncated);
    EXPECT_EQ(window.refusedCodes.back(), 125);
    EXPECT_TRUE(mc->isUsbDevAtUsbIdxConnected(4));

    const auto empty = report(4, emptySlot());
    ASSERT_EQ(empty.size(), 17u);
    EXPECT_EQ(empty, (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x41, 0x02, 0x00, 0x04, 0x0F, 0x7F, 0x7F,
                            0x7F, 0x7F, 0x52, 0xF7}));
    deliver(empty);
    EXPECT_FALSE(mc->isUsbDevAtUsbIdxConnected(4));
    // After slot 4 is cleared no host device remains, so the count drops to 0.
    EXPECT_EQ(mc->getNbUsbHostsInConnectedDevices(), 0);
}

TEST_F(DeviceReports, TheReplugWarningIsShownOnceAtATime)
{
    connectMain(2, 4.105f);
    // A 1 ms delay lets the check run within the pump loops below.
    mc->hubReplugCheckDelayMs = 1;
    // The device name goes into the warning text that is checked below.
    mc->deviceName = "TavoMIDI-Pro";
    auto missingCable = device(1, "Keys", 0, 0x0A1B2C3D, 1, 1, 4);
    missingCable.cnInUsed = 1;
    mc->connectedUsbDevInfos[0] = missingCable;
    // Each device report starts a check, so these two reports give two chances to warn while the
    // record at slot 0 lacks an input cable behind hub 1.
    deliver(report(5, emptySlot()));
    deliver(report(6, emptySlot()));
    ASSERT_TRUE(pumpUntil([&] { return window.alerts.size() >= 1; }, 5000));
    // Leaves time for the second check to run, so that a second alert would have shown up.
    pumpFor(50);
    ASSERT_EQ(window.alerts.size(), 1); // the second check found the box still open
    EXPECT_TRUE(
        window.alerts[0].startsWith("W:Please disconnect and reconnect the USB hub to your TavoMIDI-Pro\n\n"
                                    "One of the connected devices was not using all its USB virtual cables"));
    // Closing the box lets the next report's check show the warning again.
    window.pendingClose();
    deliver(report(5, emptySlot()));
    ASSERT_TRUE(pumpUntil([&] { return window.alerts.size() >= 2; }, 5000));

    // Nothing to say without a hub-connected device.
    mc->connectedUsbDevInfos[0].hubId = 0xFF;
    // The box is closed first, so only the missing hub can be the reason no third alert follows.
    window.pendingClose();
    deliver(report(5, emptySlot()));
    pumpFor(50);
    EXPECT_EQ(window.alerts.size(), 2);
}

// Reports that arrive within deviceReportPostDelayMs of each other are gathered into a single
// post, after which deviceReportPending is cleared. A report for an empty slot does not set it.
TEST_F(DeviceReports, ABurstOfDeviceReportsLeadsToOnePost)
{
    connectMain(2, 4.105f);
    mc->deviceReportPostDelayMs = 300;
    auto deviceOn = [&](uint8_t usbIdx)
    {
        // The device id equals the slot index, so the three reports describe three separate
        // devices.
        return report(usbIdx, cat({word(usbIdx),
                                   {0x01, 0x00, 0x0F, 0x0F, 0x0F, 0x0F},
                                   {0x01, 0x00, 0x01, 0x00},
                                   {0x01, 0x00},
                                   {0x01, 0x00},
                                   {0x00, 0x00},
                                   {0x00, 0x04, 0x00, 0x04},
                                   name16("Keys"),
                                   word(0x0A1B2C3D)}));
    };
    for (uint8_t usbIdx = 0; usbIdx < 3; ++usbIdx)
        ports->inject(deviceOn(usbIdx));
    ASSERT_TRUE(pumpUntil([&] { return window.devicePosts == 1; }, 5000));
    EXPECT_FALSE(mc->deviceReportPending);
    EXPECT_EQ(mc->getNbUsbHostsInConnectedDevices(), 3);
    // An empty slot starts no post.
    deliver(report(0, emptySlot()));
    EXPECT_FALSE(mc->deviceReportPending);
}
