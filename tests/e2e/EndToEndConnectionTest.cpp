#include <gtest/gtest.h>

#include "device/ui/Settings.h"
#include "device/core/FactoryDefaults.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "support/EndToEndRig.h"
#include "support/ImageCompare.h"

using namespace SettingCategory;

using namespace testing_support;

namespace
{
SimProductConfig zarn()
{
    SimProductConfig c;
    c.productId = 6;
    c.mainFirmware = {4, 5};
    c.deviceFirmware = {7, 0};
    c.serial = {0x11111111, 0x22222222, 0x33333333};
    return c;
}

SimProductConfig tavo()
{
    SimProductConfig c;
    c.productId = 2;
    c.mainFirmware = {4, 1};
    c.deviceFirmware = {7, 1};
    c.serial = {0x44444444, 0x55555555, 0x66666666};
    return c;
}

// Starts the main component with a fast connection timer and lets it connect.
void startAndConnect(EndToEndRig& rig)
{
    auto& main = rig.start();
    main.connectionTimerMs = 20;
    main.timerCallback();
}

// The factory defaults of the whole image for a product and firmware.
SnvSettings defaultsOf(int productId, FirmwareVersion fw)
{
    SnvSettings defaults;
    FactoryDefaults::applyAll(defaults, productId, fw);
    return defaults;
}

bool disconnected(EndToEndRig& rig)
{
    return rig.info() == "Information: No device connected" && rig.main->connectionState == 0 &&
           !rig.main->isDisconnectPending();
}
} // namespace

TEST(EndToEndConnection, AutomaticConnectionGoesThroughTheDeviceSideControllerToTheMainOne)
{
    EndToEndRig rig;
    auto& product = rig.addProduct(zarn());
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();

    EXPECT_EQ(rig.main->connectionState, 12); // the port names tell the device-side controller
    EXPECT_EQ(rig.mc->getSelectedProduct(), 6);
    EXPECT_EQ(rig.info(),
              "ZarnMIDI Pro\nDevice Firmware: V7.0\nHost Firmware: V4.5\nSerial: 111111112222222233333333");
    EXPECT_EQ(rig.offers, juce::StringArray({"New firmware available (Device core)",
                                             "New firmware available (Host core)"}));
    EXPECT_EQ(product.countCommands(System, SystemKind::StartReports), 1);
    EXPECT_EQ(product.countCommands(Query, QueryKind::Identify), 2); // device side, then main
    EXPECT_EQ(rig.web.getRequestCount("/wy/wy_midi_firmware_v4.json"), 2);
    EXPECT_TRUE(pumpUntil([&] { return rig.status() == "-"; }));
}

TEST(EndToEndConnection, WithoutNetworkTheDeviceSideControllerStillHandsOverToTheMainOne)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(zarn());
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    EXPECT_EQ(rig.mc->getSelectedProduct(), 6);
    EXPECT_TRUE(rig.offers.isEmpty());
    EXPECT_FALSE(rig.mc->hostFwIsBeta);
    EXPECT_EQ(product.countCommands(System, SystemKind::StartReports), 1);
}

TEST(EndToEndConnection, ATimeOutIsReportedOnceAndTheNextReadStartsClean)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(zarn());
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead());
    rig.mc->defaultTimeoutSeconds = 0.05f;

    product.injectFault(SimFault::DropAnswer);
    rig.mc->readAllWholeSettingsFromConnectedDevice();
    ASSERT_TRUE(
        pumpUntil([&] { return rig.status() == "Error while reading/writing settings errorCode: 76h"; }));
    pumpFor(100);
    EXPECT_EQ(rig.alerts,
              juce::StringArray({"I:Sysex Timeout\nNo answer received from the connected device"}));
    EXPECT_EQ(rig.mc->getNextSettingIndexToReadWrite(), kQueueEmpty);

    rig.mc->defaultTimeoutSeconds = 4.0f;
    product.clearCommands();
    rig.mc->readAllWholeSettingsFromConnectedDevice();
    // A whole read of a 44-port product: as long as the first one may take in a sanitized build.
    ASSERT_TRUE(pumpUntil(
        [&]
        { return rig.mc->getNextSettingIndexToReadWrite() == kQueueEmpty && !rig.mc->isWaitingForAnswer(); },
        20000));
    EXPECT_EQ(readsByCategory(product).at(Router), 44);
    EXPECT_EQ(rig.main->connectionState, 12); // still connected
}

TEST(EndToEndConnection, UnpluggingMidReadDisconnectsAndResetsEveryPage)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(zarn());
    startAndConnect(rig);
    ASSERT_TRUE(pumpUntil([&] { return readsByCategory(product)[FilterStatus] > 3; }));
    product.unplug();

    // Answers sent before the unplug still arrive; then the command in flight is never answered
    // and its time-out ends the read, run here rather than waited for.
    ASSERT_TRUE(product.waitUntilIdle(5000));
    bool drained = false;
    juce::MessageManager::callAsync([&] { drained = true; });
    ASSERT_TRUE(pumpUntil([&] { return drained; }));
    if (rig.mc->isAnswerTimerRunning())
        rig.mc->answerTimerExpired();

    ASSERT_TRUE(pumpUntil([&] { return disconnected(rig); }));
    EXPECT_EQ(rig.mc->getSelectedProduct(), 255);
    EXPECT_FALSE(rig.mc->isConnected());
    EXPECT_EQ(rig.mc->getNextSettingIndexToReadWrite(), kQueueEmpty);
    EXPECT_EQ(rig.main->getFilterClassPointer()->getUiMode(), 1);
    EXPECT_EQ(rig.main->getRouterMidiClassPointer()->getUiMode(), 1);
    EXPECT_TRUE(pumpUntil([&] { return rig.status() == "Searching USB connected device..."; }));
}

TEST(EndToEndConnection, UnplugAndReplugConnectsAgainWithAFreshRead)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(zarn());
    ASSERT_TRUE(product.setStorage(EndToEndRig::randomStorage(6, 9)));
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead());

    product.unplug();
    ASSERT_TRUE(pumpUntil([&] { return disconnected(rig); }));
    EXPECT_FALSE(rig.mc->areReportsStarted());
    // Nothing read from the product is left in the image: it holds the defaults of no product,
    // with the default names of the product just left.
    auto expected = defaultsOf(ProductCatalogue::kNone, {});
    FactoryDefaults::applyDefaultPresetNames(expected, 6);
    EXPECT_TRUE(sameImage(rig.mc->snvSettings, expected));

    product.replug();
    ASSERT_TRUE(rig.waitForFullRead());
    EXPECT_EQ(rig.mc->getSelectedProduct(), 6);
    EXPECT_EQ(product.countCommands(System, SystemKind::StartReports), 2); // one per connection
}

TEST(EndToEndConnection, TwoProductsAreListedAndABootloaderIsChosenFirst)
{
    EndToEndRig rig(false);
    rig.addProduct(zarn());
    auto& second = rig.addProduct(tavo());
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead());

    auto& products = rig.main->getSettingsClassPointer()->getProductComboBox();
    ASSERT_EQ(products.getNumItems(), 2);
    EXPECT_EQ(products.getItemText(0), "#1 ORV ZarnMIDI-Pro");
    EXPECT_EQ(products.getItemText(1), "#2 ORV TavoMIDI-Pro");
    EXPECT_EQ(rig.mc->getSelectedProduct(), 6);

    // The second product restarts into its bootloader: the tool leaves the first product for it.
    second.restartIntoBootloader(false);
    ASSERT_TRUE(pumpUntil([&] { return rig.main->connectionState == 13; }, 10000)) << rig.status();
    // The bootloader is asked which controller it programs: the second product's main one.
    EXPECT_TRUE(pumpUntil([&] { return rig.status() == "Bootloader connected"; })) << rig.status();
    EXPECT_EQ(rig.mc->getSelectedProduct(), 2);
    EXPECT_FALSE(rig.mc->isConnected());
}

TEST(EndToEndConnection, ResetButtonRestoresFactoryDefaultsOnTheProduct)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(zarn());
    ASSERT_TRUE(product.setStorage(EndToEndRig::randomStorage(6, 7)));
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead());

    auto* reset = dynamic_cast<juce::Button*>(rig.main->findChildWithID("buttonReset"));
    ASSERT_NE(reset, nullptr);
    reset->triggerClick();
    ASSERT_TRUE(pumpUntil(
        [&] {
            return product.countCommands(System, SystemKind::FactoryReset) == 1 &&
                   !rig.mc->isWaitingForAnswer();
        }));
    ASSERT_TRUE(product.waitUntilIdle());
    const auto defaults = product.getFactoryDefaults();
    const auto stored = product.getStorage();
    ASSERT_EQ(stored.presets.size(), defaults.presets.size());
    for (size_t p = 0; p < defaults.presets.size(); ++p)
    {
        EXPECT_EQ(stored.presets[p].router, defaults.presets[p].router) << "preset " << p;
        EXPECT_EQ(stored.presets[p].mappers, defaults.presets[p].mappers) << "preset " << p;
    }
    // The tool's own image went back to the defaults too: every category, not only the filters,
    // the preset word, the names and the option words.
    EXPECT_TRUE(sameImage(rig.mc->snvSettings, defaultsOf(6, product.getConfig().mainFirmware.value())));
    EXPECT_TRUE(rig.alerts.isEmpty()) << rig.alerts.joinIntoString("|");
    EXPECT_FALSE(rig.status().startsWith("Error"));
}

TEST(EndToEndConnection, ASettingsResetReportedByTheProductResetsTheImage)
{
    EndToEndRig rig(false);
    auto& product = rig.addProduct(zarn());
    ASSERT_TRUE(product.setStorage(EndToEndRig::randomStorage(6, 8)));
    startAndConnect(rig);
    ASSERT_TRUE(rig.waitForFullRead());
    const int cp = rig.mc->getCurrentPreset();
    ASSERT_NE(rig.mc->snvSettings.filterStatus[cp][0], 0u);

    ASSERT_TRUE(product.resetSettingsOnProduct());
    EXPECT_TRUE(pumpUntil([&] { return rig.mc->snvSettings.filterStatus[cp][0] == 0; }));
    EXPECT_FALSE(rig.status().startsWith("Error"));
    EXPECT_TRUE(sameImage(rig.mc->snvSettings, defaultsOf(6, product.getConfig().mainFirmware.value())));
}
