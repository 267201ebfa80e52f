/*
 * Drives MainComponent's connection timer by hand against the fixture's fake MIDI ports, and
 * checks what each tick does to the status text, connectionState, the open ports and the frames
 * sent. The fixture points update checks at an unused local port, collects alerts instead of
 * showing them, and stretches the timer interval so that only explicit timerCallback calls move
 * the state machine. Work that a tick schedules, such as a disconnect, is awaited with pumpUntil.
 * One standalone test scans the real JUCE backend instead of the fakes.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "device/core/JuceMidiPortBackend.h"
#include "device/ui/Settings.h"
#include "firmware/ui/Upgrader.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "processors/ui/Mapper.h"
#include "support/ControllerFixture.h"
#include "support/Frames.h"

#include <vector>

using testing_support::Frame;
using testing_support::pumpUntil;

namespace
{
class ConnectionTimerTest : public testing_support::ControllerTest
{
protected:
    // Runs after the base fixture's SetUp, so the MidiController singleton and the fake ports
    // exist before MainComponent is built and reads them.
    void SetUp() override
    {
        ControllerTest::SetUp();
        MidiController::getInstance()->endpoints.updateServer = "http://127.0.0.1:9"; // nothing listens there
        main = std::make_unique<MainComponent>();
        // Alerts are recorded instead of shown, so a test never blocks on a dialog and can compare
        // the texts in order, as FirmwareStartRefusesWhatIsMissing does.
        main->alertInterceptor = [this](bool, juce::String, juce::String text) { alerts.add(text); };
        // Ticks are driven by hand; the real timer must not fire in between.
        main->connectionTimerMs = 600000;
        // The short disconnect delays let pumpUntil see a scheduled disconnect finish within its
        // wait instead of waiting on production timings.
        main->disconnectDelayMs = 1;
        main->disconnectAfterStopReportsDelayMs = 20;
        // Stops the timer the constructor may have started. The first test still finds it running
        // after one manual tick, and with the long interval it never fires by itself during a
        // test.
        main->stopTimerAutoDetectMidiDevice();
    }
    void TearDown() override
    {
        // The component is destroyed before the base TearDown, so it goes away while the
        // controller and ports it refers to still exist.
        main.reset();
        ControllerTest::TearDown();
    }

    MidiController* mc() { return MidiController::getInstance(); }
    juce::String status() { return main->getStatusLabel().getText(); }

    std::unique_ptr<MainComponent> main;
    juce::StringArray alerts;
};

const Frame kIdentifyQueryTavoSide = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x23, 0x01, 0x00, 0x01, 0xF7};
const Frame kStopReportsTavo = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x00, 0x07, 0x07, 0xF7};
const Frame kActiveSensing = {0xFE};
} // namespace

// A port whose name matches no product is ignored: nothing is opened or sent, and lastScanResult
// keeps 255.
TEST_F(ConnectionTimerTest, WithoutProductTheStatusSaysSearching)
{
    ports->plug("Midi Through Port-0");
    main->timerCallback();
    EXPECT_EQ(status(), "Searching USB connected device...");
    EXPECT_EQ(main->connectionState, 0);
    EXPECT_EQ(main->lastScanResult, 255);
    EXPECT_TRUE(main->isTimerRunning());
    EXPECT_TRUE(ports->sent.empty());
}

TEST_F(ConnectionTimerTest, WithoutMidiSystemTheStatusSaysSoAndASequencerLoadedLaterIsUsed)
{
    // The fake backend reports no MIDI system at all, which the status text tells apart from an
    // empty port list.
    ports->midiSystem = false;
    main->timerCallback();
    EXPECT_EQ(status(), "This machine has no ALSA sequencer, so no MIDI ports can be seen");
    EXPECT_EQ(main->connectionState, 0);
    EXPECT_TRUE(main->isTimerRunning());

    // The sequencer module is loaded and a product is plugged in: found without a restart.
    ports->midiSystem = true;
    // Each tick asks the backend again, so a sequencer that appears later is picked up without
    // rebuilding the component.
    main->timerCallback();
    EXPECT_EQ(status(), "Searching USB connected device...");
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    EXPECT_EQ(main->connectionState, 8);
    EXPECT_EQ(ports->sent, std::vector<Frame>{kIdentifyQueryTavoSide});
}

// The system's own ports, on a machine without a sequencer (such as the build machines).
TEST(SystemMidiPorts, WithoutSequencerNothingIsListedAndAlsaComplainsOnlyOnce)
{
    // Only meaningful where the real sequencer device is absent. Elsewhere the backend would list
    // real ports.
    if (juce::File("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    JuceMidiPortBackend backend;
    testing::internal::CaptureStderr();
    // Three scans, so that a message printed on every scan would show up as a repeated line.
    for (int scan = 0; scan < 3; ++scan)
    {
        EXPECT_TRUE(backend.getInputDevices().isEmpty());
        EXPECT_TRUE(backend.getOutputDevices().isEmpty());
        EXPECT_FALSE(backend.isMidiSystemAvailable());
    }
    // ALSA's own message reaches the user, but not on every scan.
    juce::StringArray alsaLines;
    for (const auto& line : juce::StringArray::fromLines(testing::internal::GetCapturedStderr()))
        if (line.startsWith("ALSA lib"))
            alsaLines.add(line);
    // removeDuplicates(false) compares case-sensitively. If any line repeated, for example the
    // same ALSA line once per scan giving three entries, the deduplicated copy would be shorter
    // and the comparison would fail.
    auto distinct = alsaLines;
    distinct.removeDuplicates(false);
    EXPECT_EQ(alsaLines, distinct);
}

// Shows that a tick postpones noticing vanished ports while an identification answer is awaited or
// a settings queue is non-empty, then runs the full disconnect once both are clear.
TEST_F(ConnectionTimerTest, ProductIsQueriedAndPendingExchangesAreNotInterrupted)
{
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    EXPECT_EQ(main->connectionState, 8);
    EXPECT_EQ(ports->sent, std::vector<Frame>{kIdentifyQueryTavoSide});
    EXPECT_TRUE(mc()->isMidiInOpen());

    auto* filter = main->getFilterClassPointer();
    // A non-zero filter word set before the unplug, so the later check proves the disconnect
    // clears the settings image.
    mc()->snvSettings.filterStatus[0][0] = 0x12;
    ports->unplugAll();

    // Waiting for the identification answer: the vanished ports are not noticed yet.
    main->timerCallback();
    EXPECT_FALSE(main->isDisconnectPending());
    EXPECT_EQ(main->connectionState, 8);

    // A queued settings exchange is not interrupted either.
    mc()->cancelSysexExchange();
    mc()->setConnected(true);
    mc()->queueSettingIndex(SettingCategory::Router, 0);
    main->timerCallback();
    EXPECT_FALSE(main->isDisconnectPending());

    // With the queue emptied nothing is pending, so this tick schedules the disconnect, which then
    // runs asynchronously.
    mc()->resetListOfSettingsAndInputsToReadWrite();
    main->timerCallback();
    EXPECT_TRUE(main->isDisconnectPending());
    ASSERT_TRUE(
        pumpUntil([&] { return main->getInfoLabel().getText() == "Information: No device connected"; }));

    EXPECT_EQ(main->connectionState, 0);
    // After a disconnect lastScanResult is -1, unlike the 255 seen while only searching.
    EXPECT_EQ(main->lastScanResult, -1);
    EXPECT_FALSE(mc()->isMidiInOpen());
    EXPECT_FALSE(mc()->isMidiOutOpen());
    EXPECT_FALSE(mc()->isConnected());
    EXPECT_EQ(mc()->getSelectedProduct(), 255);
    EXPECT_EQ(mc()->snvSettings.filterStatus[0][0], 0u);
    // Every processor page drops to UI mode 1 while the Settings page goes to 2, which is the
    // split the disconnect applies.
    EXPECT_EQ(filter->getUiMode(), 1);
    EXPECT_EQ(main->getRouterMidiClassPointer()->getUiMode(), 1);
    EXPECT_EQ(main->getMapperClassPointer()->getUiMode(), 1);
    EXPECT_EQ(main->getUpgraderClassPointer()->getUiMode(), 1);
    EXPECT_EQ(main->getSettingsClassPointer()->getUiMode(), 2);
    EXPECT_FALSE(main->isDisconnectPending());

    // Once the disconnect is complete, the next tick goes back to searching.
    main->timerCallback();
    EXPECT_EQ(status(), "Searching USB connected device...");
}

// When the stop-reports flag is set, the disconnect first sends the stop-reports frame to the
// product that was selected, even though a different product now sits at the same port.
TEST_F(ConnectionTimerTest, DisconnectSendsStopReportsWhenAsked)
{
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    // The identification selected the main product; reports run.
    mc()->setConnected(true);
    mc()->changeSelectedProduct(2);
    mc()->firmwareVersion = 3.805f;
    mc()->setStopReportsOnDisconnect(true);
    ports->sent.clear();

    ports->unplugAll();
    ports->plug("ZarnMIDI-Pro MIDI 1"); // another product at the same place
    main->timerCallback();
    EXPECT_EQ(ports->sent, std::vector<Frame>{kStopReportsTavo});
    // The flag is cleared as the frame is sent, so a later tick does not send it again.
    EXPECT_FALSE(mc()->isStopReportsOnDisconnect());
    // The disconnect finishes only after disconnectAfterStopReportsDelayMs, 20 ms in SetUp, which
    // gives the frame time to go out before the ports close.
    ASSERT_TRUE(pumpUntil([&] { return main->connectionState == 0 && !main->isDisconnectPending(); }));
    EXPECT_EQ(main->getInfoLabel().getText(), "Information: No device connected");
}

TEST_F(ConnectionTimerTest, ABootloaderIsOpenedAndAskedWhichControllerItProgrammes)
{
    ports->plug("QzMIDI Upg");
    main->timerCallback();
    // A bootloader port leads to state 13 instead of 8. Both directions are opened at once so the
    // query can be answered.
    EXPECT_EQ(main->connectionState, 13);
    EXPECT_EQ(status(), "ORV VoRERO Bootloader found");
    EXPECT_TRUE(mc()->isMidiInOpen());
    EXPECT_TRUE(mc()->isMidiOutOpen());
    // The identification query, addressed with product byte 0 as nothing is identified yet.
    EXPECT_EQ(ports->sent,
              (std::vector<Frame>{{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x00, 0x01, 0x00, 0x01, 0xF7}}));

    // Its answer names the controller: the product is selected, but its firmware is not running.
    ports->inject(testing_support::identification(0x00, 1, 0, 0x1F));
    // The answer is processed on the message thread, so the selection is awaited rather than
    // checked straight away.
    ASSERT_TRUE(pumpUntil([&] { return mc()->getSelectedProduct() == 1; }));
    // The product is known, but the controller does not count as connected because its firmware is
    // not running.
    EXPECT_FALSE(mc()->isConnected());
    EXPECT_FALSE(mc()->isWaitingForAnswer());

    ports->unplugAll();
    main->timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return main->connectionState == 0 && !main->isDisconnectPending(); }));
}

// A connected product receives one active-sensing byte per tick only when its power-down word is
// non-zero and its firmware is recent enough: 3.805 sends and 3.705 does not.
TEST_F(ConnectionTimerTest, KeepAliveOnlyWhenPowerDownIsSet)
{
    ports->plug("PelvMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    mc()->setConnected(true);
    mc()->changeSelectedProduct(4);
    mc()->firmwareVersion = 3.805f;
    ports->sent.clear();

    main->timerCallback();
    EXPECT_TRUE(ports->sent.empty());

    mc()->snvSettings.powerDown[0] = 15u << 2;
    main->timerCallback();
    EXPECT_EQ(ports->sent, std::vector<Frame>{kActiveSensing});
    // Sending the keep-alive must not be taken as a lost connection.
    EXPECT_FALSE(main->isDisconnectPending());

    ports->sent.clear();
    mc()->firmwareVersion = 3.705f;
    main->timerCallback();
    EXPECT_TRUE(ports->sent.empty());
}

TEST_F(ConnectionTimerTest, FirmwareStartRefusesWhatIsMissing)
{
    // Checked before any port exists: with no product selected the upgrade stops at the first
    // requirement.
    mc()->changeSelectedProduct(255);
    main->startFwUpgrade();
    EXPECT_EQ(status(), "Error: Please select a product");

    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    ports->sent.clear();
    main->startFwUpgrade();
    EXPECT_EQ(status(), "Error: Please select a firmware");
    // Each refusal raises an alert as well as setting the status, in the order they happened, and
    // neither sends a frame.
    EXPECT_EQ(alerts, juce::StringArray({"Please select a product", "Please select a firmware"}));
    EXPECT_TRUE(ports->sent.empty());
}

// Turning automatic detection off stops the timer and lets the Settings page connect to a chosen
// port pair. Turning it back on restarts the timer after autoModeRestartDelayMs and drops the
// manual connection.
TEST_F(ConnectionTimerTest, ManualConnectionAndBackToAutomatic)
{
    ports->plug("Midi Through Port-0");
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->startTimerAutoDetectMidiDevice();
    auto* settings = main->getSettingsClassPointer();
    auto& toggle = settings->getAutoDetectToggle();
    toggle.setToggleState(false, juce::dontSendNotification);
    // Toggle states are set without notification, so the click handler is called directly to act
    // on the new state.
    settings->buttonClicked(&toggle);
    EXPECT_FALSE(main->isTimerRunning());

    settings->getProductComboBox().setSelectedId(8, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getProductComboBox());
    // Index 1 is the product port here, as the identifier checked below shows. The through port
    // plugged first is not the one chosen.
    settings->getMidiInComboBox().setSelectedItemIndex(1, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getMidiInComboBox());
    settings->getMidiOutComboBox().setSelectedItemIndex(1, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getMidiOutComboBox());
    ASSERT_TRUE(settings->getConnectButton().isEnabled());
    // A manual connect sends the same identification query and reaches the same state 8 as
    // automatic detection.
    settings->buttonClicked(&settings->getConnectButton());
    EXPECT_EQ(main->connectionState, 8);
    EXPECT_EQ(mc()->midiInIdentifier, "in:TavoMIDI-Pro MIDI 1");
    EXPECT_EQ(ports->sent, std::vector<Frame>{kIdentifyQueryTavoSide});

    // Shortened so that pumpUntil sees the timer restart within its wait.
    settings->autoModeRestartDelayMs = 1;
    toggle.setToggleState(true, juce::dontSendNotification);
    settings->buttonClicked(&toggle);
    EXPECT_FALSE(settings->getConnectButton().isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return main->isTimerRunning(); }));
    EXPECT_EQ(main->connectionState, 0);
    // Back in automatic mode the connection is reset to state 0, while the product combo still
    // names the product chosen by hand.
    EXPECT_EQ(settings->getProductComboBox().getText(), "#1 ORV TavoMIDI-Pro");
}

// An answer naming an index the product cannot have ends the whole exchange: the answer timer
// stops and the queue is emptied. An unplug is then noticed on the next tick, unlike the pending
// queue in ProductIsQueriedAndPendingExchangesAreNotInterrupted.
TEST_F(ConnectionTimerTest, ARejectedAnswerEndsTheExchangeSoAnUnplugIsNoticed)
{
    using namespace testing_support;
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    mc()->setConnected(true);
    mc()->changeSelectedProduct(2); // 8 host slots + 3 MIDI ports
    mc()->firmwareVersion = 4.005f;
    auto* router = main->getRouterMidiClassPointer();

    // A read of the routing is under way; the product answers with an index it cannot have.
    for (uint8_t i = 0; i < 11; ++i)
        mc()->queueSettingIndex(SettingCategory::Router, i);
    ASSERT_EQ(mc()->sendCommand(Read, SettingCategory::Router), Result::Ok);
    EXPECT_EQ(router->getUiMode(), 2);
    ports->inject(answer(0x22, Read, SettingCategory::Router, cat({{0x01, 11}, word(1)})));
    ASSERT_TRUE(pumpUntil([&] { return status() == "Error while reading/writing settings errorCode: 7Ch"; }));

    // Mode 2 during the read becomes 0 after the error, and 1 only once the disconnect has
    // happened.
    EXPECT_EQ(router->getUiMode(), 0);
    EXPECT_FALSE(mc()->isAnswerTimerRunning());
    EXPECT_EQ(mc()->getNextSettingIndexToReadWrite(), kQueueEmpty);

    ports->unplugAll();
    main->timerCallback();
    EXPECT_TRUE(main->isDisconnectPending());
    ASSERT_TRUE(pumpUntil([&] { return main->connectionState == 0 && !main->isDisconnectPending(); }));
    EXPECT_EQ(router->getUiMode(), 1);
}
