#include "app/MainComponent.h"
#include "device/ui/Settings.h"
#include "firmware/ui/Upgrader.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "processors/ui/Mapper.h"
#include "support/ControllerFixture.h"

using namespace SettingCategory;

namespace
{
// The exchange events of the device link, played into the real MainComponent: its page table
// must move the pages as the tool always has.
class PageTableTest : public testing_support::ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        mc->endpoints.updateServer = "http://127.0.0.1:9"; // nothing listens there
        main = std::make_unique<MainComponent>();
        main->stopTimerAutoDetectMidiDevice();
    }
    void TearDown() override
    {
        main.reset();
        ControllerTest::TearDown();
    }

    // Every page disabled (mode 1) and the main controls enabled, so each change shows.
    void startFrom()
    {
        for (auto* page : pages())
            page->enableDisableAllUi(1);
        main->enableDisableAllUi(true);
    }

    std::vector<PageProtocol*> pages() const
    {
        return {main->getFilterClassPointer(), main->getMapperClassPointer(),
                main->getRouterMidiClassPointer(), main->getUpgraderClassPointer(),
                main->getSettingsClassPointer()};
    }

    // The modes as text, "F M R U S" with each page's mode, then "+" when the main controls are
    // enabled and "-" when not: "1 1 2 1 1 -".
    juce::String state() const
    {
        juce::String text;
        text << main->getFilterClassPointer()->getUiMode() << " "
             << main->getMapperClassPointer()->getUiMode() << " "
             << main->getRouterMidiClassPointer()->getUiMode() << " "
             << main->getUpgraderClassPointer()->getUiMode() << " "
             << main->getSettingsClassPointer()->getUiMode() << " "
             << (main->findChildWithID("buttonReset")->isEnabled() ? "+" : "-");
        return text;
    }

    std::unique_ptr<MainComponent> main;
};

struct Expectation
{
    uint8_t category;
    const char *readSent, *writeSent, *readAnswered, *writeAnswered;
};

// From all pages disabled with the main controls enabled: F M R U S, main controls.
const Expectation kExpected[] = {
    {Router, "1 1 2 1 1 -", "1 1 2 1 1 -", "1 1 0 1 0 +", "1 1 0 1 0 +"},
    {FilterChannels, "2 1 1 1 1 -", "2 1 1 1 1 -", "0 1 1 1 0 +", "0 1 1 1 0 +"},
    {FilterStatus, "2 1 1 1 1 -", "2 1 1 1 1 -", "0 1 1 1 0 +", "0 1 1 1 0 +"},
    {SettingCategory::Mapper, "1 2 1 1 1 -", "1 2 1 1 1 -", "1 0 1 1 0 +", "1 0 1 1 0 +"},
    {PresetSetting, "2 2 2 1 2 -", "2 2 2 1 2 -", "0 0 0 1 0 +", "0 0 0 1 0 +"},
    {TrsType, "1 1 1 1 2 -", "1 1 1 1 2 -", "1 1 1 1 0 +", "1 1 1 1 0 +"},
    {Sync24, "1 1 1 1 2 -", "1 1 1 1 2 -", "1 1 1 1 0 +", "1 1 1 1 0 +"},
    {PresetNames, "1 1 1 1 1 -", "1 1 1 1 1 -", "1 1 1 1 1 +", "1 1 1 1 1 +"},
    // Reading the USB port tables touches no control; writing them leaves the router usable.
    {UsbDevPorts, "1 1 1 1 1 +", "1 1 0 1 1 -", "1 1 0 1 1 +", "1 1 0 1 1 +"},
    {UsbPortReservation, "1 1 1 1 1 +", "1 1 0 1 1 -", "1 1 0 1 1 +", "1 1 0 1 1 +"},
    {PowerDown, "1 1 1 1 2 -", "1 1 1 1 2 -", "1 1 1 1 0 +", "1 1 1 1 0 +"},
    {UserCurves, "1 1 1 1 1 -", "1 1 1 1 1 -", "1 1 1 1 1 +", "1 1 1 1 1 +"},
    {UsbProductName, "1 1 1 1 1 -", "1 1 1 1 1 -", "1 1 1 1 0 +", "1 1 1 1 1 +"},
};
} // namespace

TEST_F(PageTableTest, ExchangesLockAndReleaseThePagesOfTheirCategory)
{
    for (const auto& e : kExpected)
    {
        SCOPED_TRACE((int)e.category);
        startFrom();
        main->exchangeStarted(Read, e.category, 0);
        EXPECT_EQ(state(), e.readSent);
        startFrom();
        main->exchangeStarted(Write, e.category, 0);
        EXPECT_EQ(state(), e.writeSent);
        startFrom();
        main->settingBlockApplied(Read, e.category, 0);
        EXPECT_EQ(state(), e.readAnswered);
        startFrom();
        main->settingBlockApplied(Write, e.category, 0);
        EXPECT_EQ(state(), e.writeAnswered);
    }
}

TEST_F(PageTableTest, AFailedExchangeReleasesItsPagesAndShowsTheErrorOnce)
{
    startFrom();
    main->exchangeStarted(Read, PresetSetting, 0);
    main->exchangeFinished(Read, PresetSetting, Result::Timeout);
    EXPECT_EQ(state(), "0 0 0 1 0 -");
    EXPECT_EQ(main->getStatusLabel().getText(), "Error while reading/writing settings errorCode: 76h");

    // An exchange that went through changes nothing more: its answers released the pages.
    startFrom();
    main->updateStatus("-");
    main->exchangeFinished(Write, Router, Result::Ok);
    EXPECT_EQ(state(), "1 1 1 1 1 +");
    EXPECT_EQ(main->getStatusLabel().getText(), "-");
}

TEST_F(PageTableTest, IdentificationAndBootloader)
{
    startFrom();
    main->deviceIdentified(true);
    EXPECT_EQ(state(), "1 1 1 0 1 +");
    for (auto* page : pages())
        page->enableDisableAllUi(0);
    main->deviceIdentified(false);
    EXPECT_EQ(state(), "1 1 1 0 2 -");
}

TEST_F(PageTableTest, TabsComeFromTheTableAndPagesAreFoundByKey)
{
    EXPECT_EQ(main->getTabs().getTabNames(),
              juce::StringArray({"MIDI Filter", "MIDI Mapper", "MIDI Router", "Firmware", "Settings"}));
    for (const char* key : {"Filter", "Mapper", "RouterMidi", "Upgrader", "Settings"})
    {
        ASSERT_NE(main->findPage(key), nullptr) << key;
        EXPECT_EQ(main->findPage(key)->getComponentID(), key);
    }
    EXPECT_EQ(main->findPage("Lfo"), nullptr); // built and removed: not offered
}
