// Firmware upgrades of the simulated product through its simulated bootloader, from the Firmware
// page: a chosen HEX file, a product already in its bootloader or restarted into it, failures
// reported by the bootloader, and the firmware offered by the catalogue.
#include <gtest/gtest.h>

#include "device/protocol/SysexEncoding.h"
#include "firmware/core/FirmwareUpgradeSteps.h"
#include "firmware/ui/Upgrader.h"
#include "support/EndToEndRig.h"
#include "support/HexFixtures.h"
#include "support/TempDirectory.h"

using namespace testing_support;

namespace
{
const juce::String kSuccess = "Firmware upgrade finished with SUCCESS, please disconnect the device";

struct HexFile
{
    std::vector<uint8_t> bytes;
    std::string text;
};

// A firmware of size bytes for a product's main controller: varied bytes (many above 0x7F, for
// the 7-bit word encoding) with the product marker at 0x100, in 16-byte records.
HexFile firmwareFor(int productId, size_t size, uint32_t seed)
{
    HexFile f;
    f.bytes.resize(size);
    uint32_t x = seed;
    for (auto& b : f.bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    const auto m = HexFixtures::marker(ProductCatalogue::productByteForId(productId));
    std::copy(m.begin(), m.end(), f.bytes.begin() + 0x100);
    const auto window = ProductCatalogue::firmwareWindow(productId);
    f.text = HexFixtures::hexText(HexFixtures::splitIntoRecords({{window.start, f.bytes}}, 16));
    return f;
}

SimProductConfig productConfig(int productId)
{
    SimProductConfig c;
    c.productId = productId;
    c.mainFirmware = {4, 5};
    c.deviceFirmware = {7, 0};
    return c;
}

// The Firmware commands the product received, as (kind, address of ADDRESS commands or -1).
std::vector<std::pair<int, int64_t>> firmwareCommands(const SimulatedProduct& product)
{
    std::vector<std::pair<int, int64_t>> out;
    for (const auto& c : product.getCommands())
        if (c.type == Firmware)
            out.emplace_back(c.kind, c.kind == FirmwareKind::SetAddress
                                         ? (int64_t)SysexEncoding::wordFromBufferNibbles(c.frame.data() + 8)
                                         : -1);
    return out;
}

// The tool with no pauses before START and ERASE and a short wait after the restart command.
MainComponent& startTool(EndToEndRig& rig)
{
    auto& main = rig.start();
    rig.mc->fwStartPauseMs = 0;
    rig.mc->fwErasePauseMs = 0;
    rig.mc->bootloaderRestartWaitMs = 20;
    main.connectionTimerMs = 20;
    main.timerCallback();
    return main;
}

// A product already in its main controller's bootloader when the tool starts; once the
// bootloader is identified the connection timer is slowed down so that the end of the upgrade
// (the product restarting into its firmware) does not replace the status line at once.
struct BootloaderAtStart
{
    explicit BootloaderAtStart(int productId = 1) : product(rig.addProduct(productConfig(productId)))
    {
        product.restartIntoBootloader(false);
        product.waitUntilIdle();
        startTool(rig);
        identified = pumpUntil([&] { return rig.mc->getSelectedProduct() == productId; });
        rig.main->connectionTimerMs = 600000;
        rig.main->startTimerAutoDetectMidiDevice();
        product.clearCommands();
    }

    Upgrader& page() { return *rig.main->getUpgraderClassPointer(); }

    void load(const HexFile& hex)
    {
        const auto file = dir.file("firmware.hex");
        file.replaceWithText(juce::String(hex.text));
        page().fileSelected(file.getFullPathName());
    }

    void pressStart() { page().buttonClicked(&page().getStartButton()); }

    EndToEndRig rig{false};
    SimulatedProduct& product;
    TempDirectory dir;
    bool identified = false;
};
} // namespace

TEST(FirmwareUpgrade, ABootloaderFoundAtStartIsIdentifiedAndProgrammedRowByRow)
{
    BootloaderAtStart t(1);
    ASSERT_TRUE(t.identified) << t.rig.status();
    EXPECT_EQ(t.rig.main->connectionState, 13);
    EXPECT_FALSE(t.rig.mc->isConnected());
    EXPECT_TRUE(t.rig.info().contains("Bootloader")) << t.rig.info();

    // Start before any image: refused, nothing sent.
    t.pressStart();
    EXPECT_TRUE(t.rig.alerts.contains("W:Please select a firmware"));
    EXPECT_EQ(t.rig.status(), "Error: Please select a firmware");

    const auto hex = firmwareFor(1, 0x1234, 7);
    t.load(hex);
    EXPECT_EQ(t.rig.mc->fwSize, 0x1234u);
    EXPECT_TRUE(pumpUntil([&] { return t.rig.status() == "Firmware file successfully loaded"; }));
    pumpFor(20);
    EXPECT_TRUE(firmwareCommands(t.product).empty());

    t.pressStart();
    EXPECT_EQ(t.page().getUpgradeNote(), "Firmware upgrade in progress: do not disconnect the device");
    ASSERT_TRUE(pumpUntil([&] { return t.rig.status() == kSuccess; }, 20000)) << t.rig.status();

    // START, ERASE, 19 ADDRESS/ROW pairs from 0x3000 to 0x4200, FINISH.
    std::vector<std::pair<int, int64_t>> expected{{FirmwareKind::Start, -1}, {FirmwareKind::Erase, -1}};
    for (uint32_t a = 0x3000; a <= 0x4200; a += 0x100)
    {
        expected.emplace_back(FirmwareKind::SetAddress, a);
        expected.emplace_back(FirmwareKind::ProgramRow, -1);
    }
    expected.emplace_back(FirmwareKind::Finish, -1);
    EXPECT_EQ(firmwareCommands(t.product), expected);

    // The programmed image is the file byte for byte, 0xFF beyond (the last row's padding too).
    const auto programmed = t.product.getProgrammedImage(false);
    ASSERT_GE(programmed.size(), hex.bytes.size());
    EXPECT_TRUE(std::equal(hex.bytes.begin(), hex.bytes.end(), programmed.begin()));
    EXPECT_TRUE(std::all_of(programmed.begin() + (long)hex.bytes.size(), programmed.end(),
                            [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(t.product.getCompletedUpgrades(), 1);

    EXPECT_EQ(t.page().getUpgradeProgress(), 1.0);
    EXPECT_EQ(t.page().getUpgradeNote(), "Upgrade finished: it is now safe to disconnect the device");
    EXPECT_EQ(t.rig.mc->fwSize, 0u); // success clears the image
    EXPECT_EQ(t.rig.mc->getFwUpgradeState(), 0);

    // Pressing Start again has nothing to program.
    t.rig.alerts.clear();
    t.pressStart();
    EXPECT_TRUE(t.rig.alerts.contains("W:Please select a firmware"));
}

TEST(FirmwareUpgrade, FailuresReportedByTheBootloaderEndTheUpgradeWithTheirCode)
{
    struct Case
    {
        int atKind;
        bool kind7;
        uint8_t status;
        const char* text;
    };
    const Case cases[] = {
        {FirmwareKind::ProgramRow, true, 0,
         "Firmware upgrade finished errorCode: 79h, please disconnect the device"},
        // 115 is no status the tool names; it must not leave the upgrade waiting for nothing.
        {FirmwareKind::ProgramRow, false, 115,
         "Firmware upgrade finished errorCode: 73h, please disconnect the device"},
        {FirmwareKind::Erase, false, 0x21,
         "Firmware upgrade finished errorCode: 21h, please disconnect the device"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        BootloaderAtStart t(1);
        ASSERT_TRUE(t.identified);
        t.load(firmwareFor(1, 0x800, 3));
        t.product.setBootloaderFailure(c.atKind, c.kind7, c.status);
        t.pressStart();
        ASSERT_TRUE(pumpUntil([&] { return t.rig.status() == c.text; }, 10000)) << t.rig.status();
        EXPECT_FALSE(t.rig.mc->isWaitingForAnswer());
        EXPECT_EQ(t.rig.mc->getFwUpgradeState(), 0);
        EXPECT_EQ(t.rig.mc->fwSize, 0x800u); // kept: Start can be pressed again
        EXPECT_EQ(t.page().getUpgradeNote(), "Upgrade stopped: it is now safe to disconnect the device");
        EXPECT_EQ(firmwareCommands(t.product).back().first, c.atKind);

        // A second attempt programs the whole image.
        t.pressStart();
        ASSERT_TRUE(pumpUntil([&] { return t.rig.status() == kSuccess; }, 20000)) << t.rig.status();
        EXPECT_EQ(t.product.getCompletedUpgrades(), 1);
    }
}

TEST(FirmwareUpgrade, StartOnTheRunningFirmwareRestartsIntoTheBootloaderAndContinues)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(productConfig(6));
    startTool(rig);
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    ASSERT_EQ(rig.mc->getSelectedProduct(), 6);

    TempDirectory dir;
    const auto hex = firmwareFor(6, 0x2345 & ~3u, 11);
    const auto file = dir.file("zarn.hex");
    file.replaceWithText(juce::String(hex.text));
    auto& page = *rig.main->getUpgraderClassPointer();
    page.fileSelected(file.getFullPathName());
    ASSERT_EQ(rig.mc->fwSize, (uint32_t)hex.bytes.size());
    product.clearCommands();

    page.buttonClicked(&page.getStartButton());
    // The running firmware is asked to restart; its ports give way to the bootloader's, which is
    // identified and then programmed.
    ASSERT_TRUE(pumpUntil([&] { return product.getCompletedUpgrades() == 1 && rig.mc->fwSize == 0; }, 30000))
        << rig.status();
    EXPECT_EQ(product.countCommands(System, SystemKind::RestartBootloader), 1);
    EXPECT_EQ(product.countCommands(Firmware, FirmwareKind::Start), 1);
    EXPECT_EQ(product.countCommands(Firmware, FirmwareKind::ProgramRow),
              FirmwareUpgradeSteps::rowCount((uint32_t)hex.bytes.size()));
    const auto programmed = product.getProgrammedImage(false);
    EXPECT_TRUE(std::equal(hex.bytes.begin(), hex.bytes.end(), programmed.begin()));
    EXPECT_EQ(page.getUpgradeNote(), "Upgrade finished: it is now safe to disconnect the device");

    // The product comes back on its firmware and is connected again.
    EXPECT_TRUE(pumpUntil([&] { return rig.mc->isConnected() && rig.mc->getSelectedProduct() == 6; }, 10000))
        << rig.status();
}

TEST(FirmwareUpgrade, YesUpgradeDownloadsTheCataloguesFirmwareAndProgramsItAtOnce)
{
    EndToEndRig rig;
    auto& product = rig.addProduct(productConfig(6));
    const auto hex = firmwareFor(6, 0x1000, 5);
    rig.web.setCatalogueVersion(12, "7.0"); // nothing for the device side
    rig.web.setCatalogueVersion(6, "4.6");
    rig.web.setFirmwareFile(WebServiceSim::firmwareFileNameFor(6, "4.6"), juce::String(hex.text));

    auto& main = rig.start();
    // Only the first offer is accepted: the product comes back with the same version number.
    int offers = 0;
    main.optionBoxInterceptor =
        [&](juce::String title, juce::String, juce::String, juce::String, std::function<void(int)> answer)
    {
        rig.offers.add(title);
        answer(++offers == 1 ? 0 : 1);
    };
    rig.mc->fwStartPauseMs = 0;
    rig.mc->fwErasePauseMs = 0;
    rig.mc->bootloaderRestartWaitMs = 20;
    main.connectionTimerMs = 20;
    main.timerCallback();

    ASSERT_TRUE(pumpUntil([&] { return product.getCompletedUpgrades() == 1; }, 30000)) << rig.status();
    EXPECT_EQ(rig.offers[0], "New firmware available (Host core)");
    EXPECT_EQ(product.countCommands(System, SystemKind::RestartBootloader), 1);
    const auto programmed = product.getProgrammedImage(false);
    EXPECT_TRUE(std::equal(hex.bytes.begin(), hex.bytes.end(), programmed.begin()));
    EXPECT_TRUE(pumpUntil([&] { return rig.mc->fwSize == 0; }));
}

TEST(FirmwareUpgrade, AFileForAnotherProductIsProgrammedOnlyAfterTheWarningIsAccepted)
{
    BootloaderAtStart t(1);
    ASSERT_TRUE(t.identified);
    juce::StringArray boxes;
    std::function<void(int)> answerBox;
    t.rig.main->optionBoxInterceptor = [&](juce::String title, juce::String message, juce::String button1,
                                           juce::String button2, std::function<void(int)> answer)
    {
        boxes.add(title + "|" + message + "|" + button1 + "|" + button2);
        answerBox = std::move(answer);
    };
    const auto zarnFile = firmwareFor(6, 0x800, 9); // fits product 1's window, carries product 6's byte

    t.load(zarnFile);
    ASSERT_EQ(boxes,
              juce::StringArray({"Warning|Product ID in firmware does not match connected product ID, "
                                 "upgrading may result in a bricked product, would you like to upgrade "
                                 "anyway?|Yes: Upgrade anyway|Cancel"}));
    EXPECT_EQ(t.rig.mc->fwSize, 0x800u); // loaded until the user answers
    EXPECT_FALSE(t.page().getStartButton().isEnabled());
    EXPECT_TRUE(t.rig.alerts.isEmpty()); // Error 9 has its own box
    answerBox(0);
    EXPECT_EQ(t.rig.mc->fwSize, 0u);

    t.load(zarnFile);
    answerBox(1);
    EXPECT_TRUE(pumpUntil([&] { return t.rig.status() == "Firmware file loaded with warning"; }));
    EXPECT_TRUE(t.page().getStartButton().isEnabled());
    t.pressStart();
    ASSERT_TRUE(pumpUntil([&] { return t.rig.status() == kSuccess; }, 20000)) << t.rig.status();
    const auto programmed = t.product.getProgrammedImage(false);
    EXPECT_TRUE(std::equal(zarnFile.bytes.begin(), zarnFile.bytes.end(), programmed.begin()));
}
