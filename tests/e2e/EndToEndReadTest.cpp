#include <gtest/gtest.h>

#include "device/protocol/ProductCatalogue.h"
#include "support/EndToEndRig.h"

using namespace SettingCategory;

using namespace testing_support;

namespace
{
struct ReadCase
{
    int product;
    int major, minor;       // main firmware
    int devMajor, devMinor; // device-side firmware
};

std::string caseName(const ::testing::TestParamInfo<ReadCase>& info)
{
    const auto& c = info.param;
    return "P" + std::to_string(c.product) + "_F" + std::to_string(c.major) + std::to_string(c.minor) + "_D" +
           std::to_string(c.devMajor) + std::to_string(c.devMinor);
}

// What a full read must ask for, worked out from the product's counts and firmware gates.
std::map<int, int> expectedReads(const ReadCase& c)
{
    const auto* info = ProductCatalogue::mainProduct(c.product);
    const float f = (float)c.major + (float)c.minor / 10.0f + 0.005f;
    const float d = (float)c.devMajor + (float)c.devMinor / 10.0f + 0.005f;
    const int ports = info->nbUsb + info->nbMidi;
    std::map<int, int> reads;
    if (f >= 1.05f)
        reads[PresetSetting] = 1;
    if (c.product == 4 || c.product == 6)
        reads[TrsType] = 1;
    if (c.product == 6)
        reads[Sync24] = 1;
    if ((c.product == 4 || c.product == 6) && f > 3.75f)
        reads[PowerDown] = 1;
    reads[Router] = ports;
    reads[FilterChannels] = 2 * ports;
    reads[FilterStatus] = 2 * ports;
    reads[SettingCategory::Mapper] = (c.product >= 5 || (c.product == 4 && f >= 4.45f)) ? 24 : 16;
    if (f >= 2.75f)
        reads[PresetNames] = info->nbPresets;
    if (f >= 2.85f)
        reads[UsbDevPorts] = 16;
    if (f >= 3.05f)
        reads[UsbPortReservation] = 2 * info->nbUsb;
    if (d > 6.95f)
        reads[UsbProductName] = 1;
    return reads;
}

// Compares what the tool holds with what the product stores, for everything a read covers.
void expectImageMatches(const ReadCase& c, const SnvSettings& tool, const SnvSettings& dev, int preset)
{
    const auto reads = expectedReads(c);
    const auto* info = ProductCatalogue::mainProduct(c.product);
    const int ports = info->nbUsb + info->nbMidi;
    const float f = (float)c.major + (float)c.minor / 10.0f + 0.005f;
    for (int i = 0; i < ports; ++i)
        EXPECT_EQ(tool.router[preset][i], dev.router[preset][i]) << "router " << i;
    for (int i = 0; i < 2 * ports; ++i)
    {
        EXPECT_EQ(tool.filterChannels[preset][i], dev.filterChannels[preset][i]) << "channels " << i;
        EXPECT_EQ(tool.filterStatus[preset][i], dev.filterStatus[preset][i]) << "status " << i;
    }
    for (int m = 0; m < reads.at(SettingCategory::Mapper); ++m)
        for (int w = 0; w < 6; ++w)
            EXPECT_EQ(tool.mapper[preset][m][w], dev.mapper[preset][m][w]) << "mapper " << m;
    if (reads.count(PresetSetting))
    {
        EXPECT_EQ(tool.presetSetting, dev.presetSetting & 0x7FFFFFFFu);
    }
    if (reads.count(TrsType))
    {
        EXPECT_EQ(tool.trsType[preset], dev.trsType[preset]);
    }
    if (reads.count(Sync24))
    {
        EXPECT_EQ(tool.sync24[preset], dev.sync24[preset]);
    }
    if (reads.count(PowerDown))
    {
        EXPECT_EQ(tool.powerDown[preset], dev.powerDown[preset]);
    }
    if (reads.count(PresetNames))
    {
        for (int p = 0; p < info->nbPresets; ++p)
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(tool.presetNames[p][w], dev.presetNames[p][w]);
    }
    if (reads.count(UsbDevPorts))
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(tool.usbDevPorts[i].word0, dev.usbDevPorts[i].word0);
            EXPECT_EQ(tool.usbDevPorts[i].word1, dev.usbDevPorts[i].word1);
        }
    if (reads.count(UsbPortReservation))
        for (int i = 0; i < 2 * info->nbUsb; ++i)
        {
            EXPECT_EQ(tool.usbPortReservation[i].word, dev.usbPortReservation[i].word);
            const uint16_t mask = f > 3.35f ? 0xFFFF : 0x7F;
            EXPECT_EQ(tool.usbPortReservation[i].value, dev.usbPortReservation[i].value & mask);
        }
    if (reads.count(UsbProductName))
    {
        for (int w = 0; w < 6; ++w)
            EXPECT_EQ(tool.usbProductName[w], dev.usbProductName[w]);
    }
}

// The tool's connected-device table against the product's host slots, for the fields the
// product's firmware reports.
void expectHostSlotsMatch(const ReadCase& c, const MidiController& mc,
                          const std::vector<_connectedUsbDevInfos>& slots)
{
    const float f = (float)c.major + (float)c.minor / 10.0f + 0.005f;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        SCOPED_TRACE("usbIdx " + std::to_string(i));
        const auto& tool = mc.connectedUsbDevInfos[i];
        const auto& dev = slots[i];
        ASSERT_EQ(tool.isConnected(), dev.isConnected());
        if (!dev.isConnected())
            continue;
        EXPECT_EQ(tool.devId, dev.devId);
        EXPECT_EQ(tool.hubPort, dev.hubPort);
        EXPECT_EQ(tool.hubId, dev.hubId);
        EXPECT_EQ(tool.hubNbPorts, dev.hubNbPorts);
        EXPECT_EQ(tool.cnInUsed, dev.cnInUsed);
        EXPECT_EQ(tool.cnOutUsed, dev.cnOutUsed);
        EXPECT_EQ(tool.cnInReal, dev.cnInReal);
        EXPECT_EQ(tool.cnOutReal, dev.cnOutReal);
        EXPECT_EQ(tool.cableIdx, dev.cableIdx);
        EXPECT_EQ(tool.epSizeIn, dev.epSizeIn);
        EXPECT_EQ(tool.epSizeOut, dev.epSizeOut);
        EXPECT_STREQ(tool.name, dev.name);
        if (f >= 2.85f)
        {
            EXPECT_EQ(tool.vidPid, dev.vidPid);
        }
        if (f >= 3.35f)
        {
            EXPECT_EQ(tool.similarDevIdx, dev.similarDevIdx);
        }
    }
}

class FullRead : public ::testing::TestWithParam<ReadCase>
{
};
} // namespace

TEST_P(FullRead, ImageEqualsTheProductsStorageAndOnlyTheGatedCategoriesAreRead)
{
    const auto c = GetParam();
    EndToEndRig rig(false);
    SimProductConfig config;
    config.productId = c.product;
    config.mainFirmware = {c.major, c.minor};
    config.deviceFirmware = {c.devMajor, c.devMinor};
    // Two identical devices with two cables each, behind an external hub.
    SimUsbDevice keys;
    keys.vendorId = 0x0A1B;
    keys.productId = 0x2C3D;
    keys.name = "KeyStation 88 Pro MkII"; // longer than the 16 bytes a report carries
    keys.cablesIn = 2;
    keys.cablesOut = 2;
    keys.hubId = 3;
    keys.hubPort = 2;
    config.devices = {keys, keys};
    auto& product = rig.addProduct(config);
    auto storage = EndToEndRig::randomStorage((uint32_t)(c.product * 100 + c.major * 10 + c.minor));
    const int preset =
        c.major * 10 + c.minor >= 11 ? 2 % ProductCatalogue::mainProduct(c.product)->nbPresets : 0;
    storage.presetSetting = 0x4300u | (uint32_t)preset;
    product.setStorage(storage);
    product.setCurrentPreset(preset);

    rig.start();
    // The device-side controller answers first; the firmware check (no network here) then
    // switches to the main controller, which is read.
    ASSERT_TRUE(rig.connectDirectly(c.product + 6, product.getPortNames()[0]));
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    EXPECT_EQ(rig.mc->getSelectedProduct(), c.product);
    ASSERT_TRUE(product.waitUntilIdle(2000)); // StartReports has reached the product

    EXPECT_EQ(readsByCategory(product), expectedReads(c));
    EXPECT_EQ(product.countCommands(System, SystemKind::StartReports), 1);
    EXPECT_EQ(rig.mc->getCurrentPreset(), preset);
    expectImageMatches(c, rig.mc->snvSettings, product.getStorage(), preset);

    // Reporting has started: every host slot is reported in the layout of the firmware.
    const auto slots = product.getHostSlots();
    const auto connectedSlots =
        std::count_if(slots.begin(), slots.end(), [](auto& r) { return r.isConnected(); });
    EXPECT_EQ(connectedSlots, 8);
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            int n = 0;
            for (int i = 0; i < kConnectedUsbRecords; ++i)
                n += rig.mc->isUsbDevAtUsbIdxConnected(i) ? 1 : 0;
            return n == connectedSlots;
        }));
    expectHostSlotsMatch(c, *rig.mc, slots);
    EXPECT_TRUE(rig.alerts.isEmpty()) << rig.alerts.joinIntoString("|");
}

// Every product, with firmware on both sides of each gate.
std::vector<ReadCase> gateCases()
{
    std::vector<ReadCase> cases;
    const int versions[][2] = {{1, 0}, {1, 1}, {2, 7}, {2, 8}, {2, 9}, {3, 0}, {3, 1},
                               {3, 2}, {3, 3}, {3, 4}, {3, 7}, {3, 8}, {4, 4}, {4, 5}};
    for (int product = 1; product <= 6; ++product)
    {
        for (const auto& v : versions)
            cases.push_back({product, v[0], v[1], 7, 0});
        cases.push_back({product, 4, 5, 6, 9});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Gates, FullRead, ::testing::ValuesIn(gateCases()), caseName);

TEST(FullReadGate, FirmwareBelowTheMinimumReadsNothing)
{
    EndToEndRig rig(false);
    SimProductConfig config;
    config.productId = 2;
    config.mainFirmware = {0, 5};
    auto& product = rig.addProduct(config);
    rig.start();
    ASSERT_TRUE(rig.connectDirectly(2, product.getPortNames()[0]));
    ASSERT_TRUE(pumpUntil([&] { return rig.status() == "Firmware must be updated"; }));
    pumpFor(50);
    EXPECT_TRUE(readsByCategory(product).empty());
    EXPECT_EQ(product.countCommands(System, SystemKind::StartReports), 0);
}
