// USB device port records (one mask per device model) and what switching cables off does to the
// host port reservations.
#include "ports/core/UsbDevPortRules.h"
#include "support/ControllerFixture.h"

using namespace testing_support;
using namespace UsbDevPortRules;

namespace
{
constexpr uint32_t kKeys = 0x0A1B2C3D, kPads = 0x11112222;
constexpr uint32_t kNone = 0xFFFFFFFFu;

class UsbDevPortRecords : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        for (auto& e : mc->snvSettings.usbDevPorts)
            e = {kNone, kNone};
        for (auto& e : mc->snvSettings.usbPortReservation)
            e = {kNone, 127};
    }
};
} // namespace

TEST_F(UsbDevPortRecords, StoreFindsKeepsOrTakesARecord)
{
    EXPECT_EQ(mc->getUsbDevPortsMaskForVidPid(kKeys), kNone);
    EXPECT_EQ(mc->getSnvSettingsIdxForVidPid(kKeys, false), -1);
    EXPECT_EQ(mc->getSnvSettingsIdxForVidPid(kKeys, true), 0);
    EXPECT_FALSE(
        mc->setSnvSettingsUsbDevPortsForVidPid(kKeys, 0xFFFFFFFE, false)); // no record, no allocation

    mc->snvSettings.usbDevPorts[0] = {kPads, 0x0001FFFF};
    EXPECT_TRUE(mc->setSnvSettingsUsbDevPortsForVidPid(kKeys, 0xFFFFFFFE, true));
    EXPECT_EQ(mc->getSnvSettingsIdxForVidPid(kKeys, false), 1);
    EXPECT_EQ(mc->getUsbDevPortsMaskForVidPid(kKeys), 0xFFFFFFFEu);
    EXPECT_FALSE(mc->setSnvSettingsUsbDevPortsForVidPid(kKeys, 0xFFFFFFFE, true)); // equal: no change
    EXPECT_TRUE(mc->setSnvSettingsUsbDevPortsForVidPid(kKeys, kNone, true));       // reset keeps its record
    EXPECT_EQ(mc->snvSettings.usbDevPorts[1].word0, kKeys);

    // The free-record key itself is never a device.
    EXPECT_EQ(mc->getUsbDevPortsMaskForVidPid(kNone), kNone);
    EXPECT_FALSE(mc->setSnvSettingsUsbDevPortsForVidPid(kNone, 0, true));

    // Every record taken by other devices: a new device cannot be stored.
    for (int i = 0; i < SnvCapacity::kUsbDevPorts; ++i)
        mc->snvSettings.usbDevPorts[i] = {0x100u + (uint32_t)i, kNone};
    EXPECT_EQ(mc->getSnvSettingsIdxForVidPid(kKeys, true), -1);
    EXPECT_FALSE(mc->setSnvSettingsUsbDevPortsForVidPid(kKeys, 0, true));

    EXPECT_EQ(MidiController::getNbUsbInsPortsDisabled(0x0005FFFF), 14);
    EXPECT_EQ(MidiController::getNbUsbOutsPortsDisabled(0xFFFF0005), 14);
    EXPECT_EQ(MidiController::getNbUsbOutsPortsDisabled(kNone), 0);
}

TEST_F(UsbDevPortRecords, AtLeastOneRealCableMustStayOn)
{
    struct Case
    {
        uint32_t mask;
        int cnIn, cnOut;
        bool keeps;
    } cases[] = {
        {kNone, 4, 2, true},        {0x00000000, 4, 2, false}, {0x00080000, 4, 2, true}, // input cable 4
        {0x00100000, 4, 2, false}, // input cable 5: the device has 4
        {0x00000002, 4, 2, true},  // output cable 2
        {0x00000004, 4, 2, false}, // output cable 3: the device has 2
        {0x00010000, 0, 1, false}, // no input cable at all
        {kNone, 0xFF, 0xFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepsAtLeastOneCable(c.mask, c.cnIn, c.cnOut), c.keeps) << std::hex << c.mask;
}

TEST_F(UsbDevPortRecords, SwitchedOffCablesLoseTheirReservationsOnSimilarIndexFirmware)
{
    connectMain(6, 4.505f);
    const int nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice();
    _connectedUsbDevInfos keys;
    keys.devId = 3;
    keys.vidPid = kKeys;
    keys.similarDevIdx = 1;
    auto& table = mc->snvSettings.usbPortReservation;
    table[2] = {kKeys, 0x0101};         // In slot 2: cable 2 of the second such keyboard
    table[3] = {kKeys, 0x0001};         // the first keyboard's cable 2: kept
    table[4] = {kKeys, 0x0100};         // cable 1: still on
    table[5] = {kPads, 0x0101};         // another device
    table[nbUsb + 1] = {kKeys, 0x0101}; // Out slot 1: the keyboard's input cable 2, still on
    table[nbUsb + 6] = {kKeys, 0x0100}; // Out slot 6: input cable 1, switched off

    const uint32_t mask = kNone & ~outBit(1) & ~inBit(0);
    EXPECT_EQ(removeReservationsOfDisabledCables(*mc, keys, mask), (std::vector<int>{2, nbUsb + 6}));
    EXPECT_EQ(table[2].word, kNone);
    EXPECT_EQ(table[2].value, 127);
    EXPECT_EQ(table[nbUsb + 6].word, kNone);
    for (int kept : {3, 4, 5, nbUsb + 1})
        EXPECT_NE(table[kept].word, kNone) << kept;

    // Older firmware has no similar index: no reservation qualifies.
    mc->firmwareVersion = 3.3f;
    table[2] = {kKeys, 0x0001};
    EXPECT_TRUE(removeReservationsOfDisabledCables(*mc, keys, mask).empty());
}

TEST_F(UsbDevPortRecords, UnqueueKeepsTheOtherEntriesInOrder)
{
    connectMain(6, 4.505f);
    for (uint8_t i : {5, 2, 9})
        mc->queueSettingIndex(SettingCategory::UsbDevPorts, i);
    unqueueSettingIndex(*mc, SettingCategory::UsbDevPorts, 2);
    EXPECT_EQ(mc->getQueuedEntries(SettingCategory::UsbDevPorts), (std::vector<uint8_t>{5, 9}));
    unqueueSettingIndex(*mc, SettingCategory::UsbDevPorts, 7); // not queued: nothing moves
    EXPECT_EQ(mc->getQueuedEntries(SettingCategory::UsbDevPorts), (std::vector<uint8_t>{5, 9}));
}
