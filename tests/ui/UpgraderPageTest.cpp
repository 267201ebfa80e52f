// The Firmware page: its buttons, the file chooser's read-only name box, and what it shows while
// an upgrade runs.
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "firmware/ui/Upgrader.h"
#include "support/FakePortBackend.h"
#include "support/MessageLoop.h"

namespace
{
class UpgraderPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiController::deleteInstance();
        mc = MidiController::getInstance();
        mc->setPortBackend(std::make_shared<testing_support::FakePortBackend>());
        mc->endpoints = {"http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9"};
        main = std::make_unique<MainComponent>();
        main->stopTimerAutoDetectMidiDevice();
        main->usePropertiesFile(scratch.getFile());
        page = main->getUpgraderClassPointer();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { main.reset(); }

    // Writes a PNG of the main window at this size with the Firmware tab shown, when the
    // environment names a folder for it (used to look at the page; nothing is compared).
    void snapshot(int width, int height, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable("QZ_SCREENSHOT_DIR", "");
        if (folder.isEmpty())
            return;
        main->setSize(width, height);
        main->getTabs().setCurrentTabIndex(3);
        testing_support::pumpFor(1500); // the progress bar moves towards its value by itself
        const auto image = main->createComponentSnapshot(main->getLocalBounds(), true, 1.0f);
        juce::File file = juce::File(folder).getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }

    juce::TemporaryFile scratch{".qzProperties"};
    std::unique_ptr<MainComponent> main;
    MidiController* mc = nullptr;
    Upgrader* page = nullptr;
};
} // namespace

TEST_F(UpgraderPage, ManualToggleGatesLoadAndStart)
{
    page->enableDisableAllUi(0);
    EXPECT_FALSE(page->getLoadButton().isEnabled()); // the toggle is off
    EXPECT_FALSE(page->getStartButton().isEnabled());

    page->getManualToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(page->getLoadButton().isEnabled());
    EXPECT_FALSE(page->getStartButton().isEnabled()); // nothing loaded

    mc->fwSize = 0x1000;
    page->updateManualButton(0);
    EXPECT_TRUE(page->getStartButton().isEnabled());
    page->enableDisableAllUi(1); // during an upgrade
    EXPECT_FALSE(page->getLoadButton().isEnabled());
    EXPECT_FALSE(page->getStartButton().isEnabled());

    page->getManualToggle().setToggleState(false, juce::sendNotificationSync);
    page->updateManualButton(0);
    EXPECT_FALSE(page->getLoadButton().isEnabled());
    EXPECT_FALSE(page->getStartButton().isEnabled());
    mc->fwSize = 0;
}

TEST_F(UpgraderPage, TheChoosersNameBoxIsReadOnly)
{
    const int flags = Upgrader::fileChooserFlags();
    EXPECT_NE(flags & juce::FileBrowserComponent::filenameBoxIsReadOnly, 0);
    EXPECT_NE(flags & juce::FileBrowserComponent::openMode, 0);
    EXPECT_NE(flags & juce::FileBrowserComponent::canSelectFiles, 0);
    EXPECT_EQ(flags & juce::FileBrowserComponent::saveMode, 0);
}

TEST_F(UpgraderPage, ProgressBarAndDisconnectNote)
{
    EXPECT_FALSE(page->getProgressBar().isVisible());
    snapshot(800, 600, "firmware-idle-800x600");

    page->upgradeStarted();
    EXPECT_TRUE(page->getProgressBar().isVisible());
    EXPECT_EQ(page->getUpgradeProgress(), 0.0);
    EXPECT_EQ(page->getUpgradeNote(), "Firmware upgrade in progress: do not disconnect the device");

    main->fwUpgradeProgress(6, 19); // as the link reports the seventh row of nineteen
    EXPECT_DOUBLE_EQ(page->getUpgradeProgress(), 6.0 / 19.0);
    main->updateStatus("Programming Flash at address 3600 (33 %)");
    snapshot(800, 600, "firmware-upgrading-800x600");
    snapshot(1680, 1260, "firmware-upgrading-1680x1260");

    main->fwUpgradeProgress(40, 19); // never past the end
    EXPECT_EQ(page->getUpgradeProgress(), 1.0);

    main->finishFwUpgrade(0);
    EXPECT_EQ(page->getUpgradeNote(), "Upgrade finished: it is now safe to disconnect the device");
    EXPECT_EQ(page->getUpgradeProgress(), 1.0);
    EXPECT_FALSE(page->getProgressBar().isVisible()); // nothing left to watch
    snapshot(800, 600, "firmware-finished-800x600");

    page->upgradeStarted();
    main->finishFwUpgrade(Result::Timeout);
    EXPECT_EQ(page->getUpgradeNote(), "Upgrade stopped: it is now safe to disconnect the device");
    EXPECT_TRUE(page->getProgressBar().isVisible()); // where it stopped
    snapshot(1680, 1260, "firmware-stopped-1680x1260");
}

TEST_F(UpgraderPage, AFailedStartCommandLeavesStartUsable)
{
    page->getManualToggle().setToggleState(true, juce::sendNotificationSync);
    mc->fwSize = 0x1000;
    page->upgradeStarted();
    page->enableDisableAllUi(1); // as the upgrade's start sets it
    main->exchangeFinished(Firmware, FirmwareKind::Start, Result::Timeout);
    EXPECT_EQ(main->getStatusLabel().getText(), "Error while reading/writing settings errorCode: 76h");
    EXPECT_EQ(page->getUpgradeNote(), "Upgrade stopped: it is now safe to disconnect the device");
    EXPECT_TRUE(page->getStartButton().isEnabled()); // the image is still loaded
    mc->fwSize = 0;
}
