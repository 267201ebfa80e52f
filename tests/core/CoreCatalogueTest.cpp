/*
 * Checks the controller's per-product capability answers against a literal table, then a few cases
 * that depend on firmware or options. Each test selects a product id with changeSelectedProduct
 * and reads the getters afterwards, so the selected id is the state every check relies on. SetUp
 * fixes the main firmware at 4.005 before any product is chosen.
 */
#include <gtest/gtest.h>

#include "support/ControllerFixture.h"

namespace
{
// One expected row per product id. It holds port counts, TRS and Sync24 flags with their indices
// (-1 where absent), the product byte the controller should report, and the firmware application
// window.
struct Capabilities
{
    int id, midi, usb, virt, presets, curves, mappers, lfos;
    bool trs;
    int nbTrs, firstTrs;
    bool sync24;
    int sync24Idx;
    bool powerDown, singleButton;
    int productByte;
    uint32_t fwStart, fwEnd;
};

// Ids 1 to 6 carry settings, while ids 7 to 13, 255 and 0 expect zero counts and -1 indices. Where
// fwEnd is 0, as for id 3, the size check expects 0 - 0x3000, a negative value.
const Capabilities kTable[] = {
    {1, 7, 8, 4, 4, 4, 16, 4, false, -1, -1, false, -1, false, true, 0x1F, 0x3000, 0x40000},
    {2, 3, 8, 2, 4, 4, 16, 4, false, -1, -1, false, -1, false, true, 0x22, 0x3000, 0x40000},
    {3, 8, 12, 4, 4, 4, 16, 4, false, -1, -1, false, -1, false, false, 0x24, 0x3000, 0},
    {4, 14, 16, 8, 6, 4, 16, 4, true, 6, 0, false, -1, true, false, 0x26, 0x3000, 0x78000},
    {5, 16, 24, 8, 8, 4, 24, 4, false, -1, -1, false, -1, false, false, 0x28, 0x3000, 0},
    {6, 20, 24, 8, 12, 4, 24, 4, true, 3, 10, true, 9, true, false, 0x2A, 0x3000, 0x80000},
    // Device-side controllers, bootloader, none and not identified have no settings at all.
    {7, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0x21, 0x2800, 0x8000},
    {8, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0x23, 0x2800, 0x8000},
    {9, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0x25, 0x2800, 0},
    {10, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0x27, 0x2800, 0x20000},
    {11, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0x29, 0x2800, 0},
    {12, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0x2B, 0x2800, 0x40000},
    {13, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0, 0, 0},
    {255, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, false, -1, -1, false, -1, false, false, 0, 0, 0},
};

class Catalogue : public testing_support::ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // 4.005 is below the 4.5 step tested in MapperCountOfProduct4FollowsFirmware, which is why
        // product 4's row expects 16 mappers and not 24.
        mc->firmwareVersion = 4.005f;
    }
};
} // namespace

TEST_F(Catalogue, CapabilityTableForEveryId)
{
    for (const auto& c : kTable)
    {
        // Tags each failure with the row's id, since this one test walks all fifteen rows.
        SCOPED_TRACE(c.id);
        mc->changeSelectedProduct(c.id);
        EXPECT_EQ(mc->getNbInsOutsMaxMidiOfConnectedDevice(), c.midi);
        EXPECT_EQ(mc->getNbInsOutsMaxUsbOfConnectedDevice(), c.usb);
        EXPECT_EQ(mc->getNbInsOutsObriVirtualCablesOfConnectedDevice(), c.virt);
        EXPECT_EQ(mc->getNbPresetsSettingssOfConnectedDevice(), c.presets);
        EXPECT_EQ(mc->getNbUserCurvesOfConnectedDevice(), c.curves);
        EXPECT_EQ(mc->getNbRemappersOfConnectedDevice(), c.mappers);
        EXPECT_EQ(mc->getNbLfosOfConnectedDevice(), c.lfos);
        EXPECT_EQ(mc->doesConnectedProductHasMidiTRS(), c.trs);
        EXPECT_EQ(mc->getNbInsOutsWithTrsTypeOfConnectedDevice(), c.nbTrs);
        EXPECT_EQ(mc->getFirstMidiIdxWithTrsTypeOfConnectedDevice(), c.firstTrs);
        EXPECT_EQ(mc->doesConnectedProductHasSync24(), c.sync24);
        EXPECT_EQ(mc->getMidiIdxWithSync24OfConnectedDevice(), c.sync24Idx);
        EXPECT_EQ(mc->doesConnectedProductHasPowerDown(), c.powerDown);
        EXPECT_EQ(mc->doesConnectedProductHasSingleButton(), c.singleButton);
        EXPECT_FALSE(mc->doesConnectedProductHasAudio());
        EXPECT_EQ(mc->getProductIdForSelectedProduct(), c.productByte);
        EXPECT_EQ(mc->fwAppStart, c.fwStart);
        EXPECT_EQ(mc->fwAppEnd, c.fwEnd);
        // The difference is taken in 64 bits so that a row whose fwEnd is below fwStart gives a
        // negative size and does not wrap.
        EXPECT_EQ(mc->fwAppSize, (int64_t)c.fwEnd - (int64_t)c.fwStart);
        EXPECT_EQ(mc->getLumaCoreMidiIndexForProduct(mc->getSelectedProduct(), true), c.id == 1 ? 4 : -1);
        // Only ids 1 to 6 map. Id 1 gives 2*1+31 = 33 (0x21, the byte listed for id 7) and id 6
        // gives 43 (0x2B, listed for id 12); every other id expects -1.
        EXPECT_EQ(mc->getWyMcuSysexHeaderByte5FromQzSysexHeaderByte5(),
                  c.id >= 1 && c.id <= 6 ? 2 * c.id + 31 : -1);
    }
}

TEST_F(Catalogue, MapperCountOfProduct4FollowsFirmware)
{
    mc->changeSelectedProduct(4);
    // The firmware is given as a parsed text version, and "4.4" and "4.5" sit either side of the
    // step where product 4 goes from 16 to 24 mappers.
    mc->firmwareVersion = FirmwareVersion::fromReported(juce::String("4.4").getFloatValue());
    EXPECT_EQ(mc->getNbRemappersOfConnectedDevice(), 16);
    mc->firmwareVersion = FirmwareVersion::fromReported(juce::String("4.5").getFloatValue());
    EXPECT_EQ(mc->getNbRemappersOfConnectedDevice(), 24);
}

TEST_F(Catalogue, LumaCoreSlotCountsOnlyWhenAskedOrFitted)
{
    mc->changeSelectedProduct(1);
    // With lumaCorePresent unset, the two-argument form gives 6 or 2 depending on its second
    // argument, unlike the 7 of the default call in the table. Setting the flag raises the first
    // to 7 and gives index 4 even when not asked for.
    EXPECT_EQ(mc->getNbInsOutsMaxMidiOfConnectedDevice(false, true), 6);
    EXPECT_EQ(mc->getNbInsOutsMaxMidiOfConnectedDevice(false, false), 2);
    EXPECT_EQ(mc->getLumaCoreMidiIndexForProduct(1, false), -1);
    mc->lumaCorePresent = true;
    EXPECT_EQ(mc->getNbInsOutsMaxMidiOfConnectedDevice(false, true), 7);
    EXPECT_EQ(mc->getLumaCoreMidiIndexForProduct(1, false), 4);
}

TEST_F(Catalogue, ShortNamesAndReportGate)
{
    const char* names[] = {"", "Rilk", "Tavo", "Mosk", "Pelv", "Juvo", "Zarn", ""};
    // Ids 0 and 7 have no short name and expect an empty string.
    for (int id = 0; id <= 7; ++id)
        EXPECT_EQ(mc->getConnectedProductShortStringFromId(id), names[id]);
    mc->changeSelectedProduct(6);
    // Product 6 turns to report sysexes between firmware 0.505 and 0.605, and id 13 does not at
    // all.
    mc->firmwareVersion = 0.505f;
    EXPECT_FALSE(mc->isConnectedProductUsingReportsSysexsToSoftware());
    mc->firmwareVersion = 0.605f;
    EXPECT_TRUE(mc->isConnectedProductUsingReportsSysexsToSoftware());
    mc->changeSelectedProduct(13);
    EXPECT_FALSE(mc->isConnectedProductUsingReportsSysexsToSoftware());
}

TEST_F(Catalogue, SwitchesBetweenControllers)
{
    mc->changeSelectedProduct(7);
    mc->switchQzToObriProduct(); // a device-side id stays as it is
    EXPECT_EQ(mc->getSelectedProduct(), 7);
    // From device-side id 7 the switch lands on main id 1 and loads that id's window end, 0x40000
    // in the table; switching back then returns 7.
    mc->switchObriToQzProduct();
    EXPECT_EQ(mc->getSelectedProduct(), 1);
    EXPECT_EQ(mc->fwAppEnd, 0x40000u);
    mc->switchQzToObriProduct();
    EXPECT_EQ(mc->getSelectedProduct(), 7);
    mc->changeSelectedProduct(255);
    testing_support::pumpFor(600); // the delayed identification queries find no output and send nothing
}
