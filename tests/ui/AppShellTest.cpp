/*
 * Tests the main window's content and the application window with no product attached. It covers
 * property storage keyed by serial number, status texts at the end of settings exchanges and
 * firmware upgrades, and the window's tabs, labels and size limits. Each fixture test gets a fresh
 * controller on a fake port backend. It also gets a MainComponent with auto-detection stopped and
 * a temporary properties file. The window test builds the real MainWindow instead.
 */
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "device/ui/Settings.h"
#include "firmware/ui/Upgrader.h"
#include "support/FakePortBackend.h"

namespace
{
// On a bare X server (no window manager) a desktop window provokes X errors that JUCE tolerates
// only in a standalone application, so this test program presents itself as one, like the tool.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
// Assigned during static initialisation, so it is in place before any test builds a window.
const bool presentsAsStandaloneApp = []
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    return true;
}();

// A fresh controller without any MIDI port: the shell must come up without a product.
void prepareController()
{
    // Deleting first gives each test its own controller, free of state left by the one before.
    MidiController::deleteInstance();
    auto* mc = MidiController::getInstance();
    // No port is ever plugged into this backend, so no device can be found.
    mc->setPortBackend(std::make_shared<testing_support::FakePortBackend>());
    mc->endpoints.updateServer = "http://127.0.0.1:9"; // nothing listens there
}

class AppShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareController();
        main = std::make_unique<MainComponent>();
        // The detection timer is stopped so no background poll touches the controller during a
        // test.
        main->stopTimerAutoDetectMidiDevice();
        main->usePropertiesFile(scratch.getFile());
    }
    void TearDown() override { main.reset(); }

    // Its name ends in .qzProperties, and the TemporaryFile deletes it when the fixture ends.
    juce::TemporaryFile scratch{".qzProperties"};
    std::unique_ptr<MainComponent> main;
};

const juce::String kSerial = "0123456789ABCDEF01234567";
} // namespace

TEST_F(AppShellTest, PropertyKeysAreMatchedWhole)
{
    // Preset 10 to 12 begin with the text Preset 1, so a lookup of Preset 1 must not match any of
    // them.
    for (int preset : {10, 11, 12})
        ASSERT_TRUE(main->setPropertyForSerialNumber(kSerial, "Preset " + juce::String(preset),
                                                     "p" + juce::String(preset)));
    EXPECT_EQ(main->getPropertyValueForSerialNumber(kSerial, "Preset 1"), "");

    ASSERT_TRUE(main->setPropertyForSerialNumber(kSerial, "Preset 1", "first"));
    // Setting the same key twice keeps only the last value.
    ASSERT_TRUE(main->setPropertyForSerialNumber(kSerial, "Preset 1", "second"));
    EXPECT_EQ(main->getPropertyValueForSerialNumber(kSerial, "Preset 1"), "second");
    for (int preset : {10, 11, 12})
        EXPECT_EQ(main->getPropertyValueForSerialNumber(kSerial, "Preset " + juce::String(preset)),
                  "p" + juce::String(preset));
    // Another serial sees none of this serial's keys.
    EXPECT_EQ(main->getPropertyValueForSerialNumber("FFFFFFFFFFFFFFFFFFFFFFFF", "Preset 1"), "");

    EXPECT_TRUE(main->removePropertyForSerialNumber(kSerial, "Preset 1"));
    // A second remove finds nothing and reports false.
    EXPECT_FALSE(main->removePropertyForSerialNumber(kSerial, "Preset 1"));
    EXPECT_EQ(main->getPropertyValueForSerialNumber(kSerial, "Preset 10"), "p10");
    // Removing saves at once.
    EXPECT_TRUE(scratch.getFile().loadFileAsString().contains("Preset 10"));
    // Preset 1 was removed and saved, so its last value is gone from the file.
    EXPECT_FALSE(scratch.getFile().loadFileAsString().contains("second"));
}

TEST_F(AppShellTest, TheUsersOwnKeysSitAtTheTopOfThePropertiesFile)
{
    ASSERT_TRUE(main->setPropertyValue("CurveEditorGrid", "16"));
    EXPECT_EQ(main->getPropertyValue("CurveEditorGrid"), "16");
    // A key stored without a serial is kept apart from serial-keyed ones.
    EXPECT_EQ(main->getPropertyValueForSerialNumber(kSerial, "CurveEditorGrid"), "");
    ASSERT_TRUE(main->getProperties()->saveIfNeeded());
    // The saved file holds the value as a name and val attribute pair.
    EXPECT_TRUE(scratch.getFile().loadFileAsString().contains("name=\"CurveEditorGrid\" val=\"16\""));
}

TEST_F(AppShellTest, InvalidPropertiesFileReadsNothingAndWritesNothing)
{
    const juce::String garbage = "this is not a properties file <<<";
    // The garbage is written before the file is used, so MainComponent loads an unreadable file.
    ASSERT_TRUE(scratch.getFile().replaceWithText(garbage));
    main->usePropertiesFile(scratch.getFile());

    EXPECT_EQ(main->getPropertyValueForSerialNumber(kSerial, "Preset 1"), "");
    // With an unreadable file, both setting and removing refuse.
    EXPECT_FALSE(main->setPropertyForSerialNumber(kSerial, "Preset 1", "x"));
    EXPECT_FALSE(main->removePropertyForSerialNumber(kSerial, "Preset 1"));
    // Destroying the component must leave the garbage untouched, so nothing was written back.
    main.reset();
    EXPECT_EQ(scratch.getFile().loadFileAsString(), garbage);
}

TEST_F(AppShellTest, EndOfExchangeAndUpgradeTexts)
{
    auto* mc = MidiController::getInstance();
    // Before the controller is marked connected, codes 0 and 115 leave the status text as it was.
    main->updateStatus("-");
    main->finishSettingsReadWrite(0);
    main->finishSettingsReadWrite(115);
    EXPECT_EQ(main->getStatusLabel().getText(), "-");

    mc->setConnected(true);
    mc->serialNumber = kSerial;
    // Codes are shown in hexadecimal: 118 is 76h and 124 is 7Ch.
    const struct
    {
        int code;
        const char* text;
    } settingsCases[] = {
        {118, "Error while reading/writing settings errorCode: 76h"},
        {124, "Error while reading/writing settings errorCode: 7Ch"},
    };
    for (const auto& c : settingsCases)
    {
        main->finishSettingsReadWrite(c.code);
        EXPECT_EQ(main->getStatusLabel().getText(), c.text);
    }
    auto* reset = dynamic_cast<juce::Button*>(main->findChildWithID("buttonReset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->isEnabled());

    // While connected, 121 (79h) is reported as a communication error. After disconnecting, 118 is
    // reported as a finished upgrade with its code.
    main->finishFwUpgrade(121);
    EXPECT_EQ(main->getStatusLabel().getText(),
              "Communication error: errorCode: 79h, please disconnect the device");
    mc->setConnected(false);
    main->finishFwUpgrade(118);
    EXPECT_EQ(main->getStatusLabel().getText(),
              "Firmware upgrade finished errorCode: 76h, please disconnect the device");
    // A successful upgrade clears the firmware size and returns the upgrade state to 0.
    mc->fwSize = 0x1234;
    mc->setFwUpgradeState(3);
    main->finishFwUpgrade(0);
    EXPECT_EQ(main->getStatusLabel().getText(),
              "Firmware upgrade finished with SUCCESS, please disconnect the device");
    EXPECT_EQ(mc->fwSize, 0u);
    EXPECT_EQ(mc->getFwUpgradeState(), 0);
}

TEST(AppShellWindow, MainWindowShowsTheFiveTabs)
{
    prepareController();
    lumaHostAppApplication::MainWindow window(lumaHostAppApplication::kAppName);
    auto* main = window.getMainComponent();
    ASSERT_NE(main, nullptr);
    main->stopTimerAutoDetectMidiDevice();

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getName(), "QzMIDI Tools");
    EXPECT_EQ(main->getTabs().getTabNames(),
              juce::StringArray({"MIDI Filter", "MIDI Mapper", "MIDI Router", "Firmware", "Settings"}));
    // The third tab, MIDI Router, is current at start.
    EXPECT_EQ(main->getCurrentSelectedTabIdx(), 2);
    EXPECT_NE(main->getFilterClassPointer(), nullptr);
    EXPECT_NE(main->getMapperClassPointer(), nullptr);
    EXPECT_NE(main->getRouterMidiClassPointer(), nullptr);
    ASSERT_NE(main->getUpgraderClassPointer(), nullptr);
    ASSERT_NE(main->getSettingsClassPointer(), nullptr);
    EXPECT_EQ(main->getSettingsClassPointer()->getName(), "Settings");
    EXPECT_EQ(main->getVersionLabel().getText(), "Version 8.6");
    EXPECT_EQ(main->getStatusLabel().getName(), "status");
    EXPECT_EQ(main->getInfoLabel().getName(), "usbInfoLabel");

    EXPECT_EQ(main->getWidth(), 800);
    EXPECT_EQ(main->getHeight(), 600);
    auto* mc = MidiController::getInstance();
    // mainWindowSize holds the height first, then the width.
    EXPECT_EQ(mc->mainWindowSize[0], (float)window.getHeight());
    EXPECT_EQ(mc->mainWindowSize[1], (float)window.getWidth());
    auto* limits = window.getConstrainer();
    // The window ranges from 654 by 490 up to 1680 by 1260, at a fixed 4:3 ratio.
    EXPECT_EQ(limits->getMinimumWidth(), 654);
    EXPECT_EQ(limits->getMinimumHeight(), 490);
    EXPECT_EQ(limits->getMaximumWidth(), 1680);
    EXPECT_EQ(limits->getMaximumHeight(), 1260);
    EXPECT_DOUBLE_EQ(limits->getFixedAspectRatio(), 4.0 / 3.0);

    // An index past the five tabs falls back to the first tab.
    main->setCurrentSelectedTabIdx(7, false);
    EXPECT_EQ(main->getCurrentSelectedTabIdx(), 0);
}
