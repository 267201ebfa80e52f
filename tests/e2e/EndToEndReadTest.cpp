#include <gtest/gtest.h>

#include "support/EndToEndRig.h"
#include "support/SettingsBlocks.h"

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

float versionNumber(int major, int minor)
{
    return (float)major + (float)minor / 10.0f + 0.005f;
}

// What a full read must ask for, worked out from the product's own counts and the firmware gates.
std::map<int, int> expectedReads(const ReadCase& c)
{
    const auto& m = *SimProductTable::find(c.product);
    const float f = versionNumber(c.major, c.minor);
    const float d = versionNumber(c.devMajor, c.devMinor);
    std::map<int, int> reads;
    for (const auto& block : fullReadBlocks(m, f, d, 0))
        ++reads[block.category];
    return reads;
}

// Compares what the tool holds with what the product stores, for everything a read covers.
void expectImageMatches(const ReadCase& c, const MidiController& mc, const SimulatedProduct& product,
                        int preset)
{
    const auto& m = *SimProductTable::find(c.product);
    const float f = versionNumber(c.major, c.minor);
    const float d = versionNumber(c.devMajor, c.devMinor);
    const auto mismatches =
        compareBlocks(fullReadBlocks(m, f, d, preset), toolBlocks(mc.snvSettings), productBlocks(product));
    EXPECT_TRUE(mismatches.empty()) << describeMismatches(mismatches);
}

// The tool's connected-device table against the product's host slots, for the fields the
// product's firmware reports.
void expectHostSlotsMatch(const ReadCase& c, const MidiController& mc, const std::vector<SimHostSlot>& slots)
{
    const float f = versionNumber(c.major, c.minor);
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
        EXPECT_STREQ(tool.name, dev.name.c_str());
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
    auto storage =
        EndToEndRig::randomStorage(c.product, (uint32_t)(c.product * 100 + c.major * 10 + c.minor));
    const int preset = c.major * 10 + c.minor >= 11 ? 2 % SimProductTable::find(c.product)->presets : 0;
    storage.presetWord = 0x4300u | (uint32_t)preset;
    ASSERT_TRUE(product.setStorage(storage));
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
    expectImageMatches(c, *rig.mc, product, preset);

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
