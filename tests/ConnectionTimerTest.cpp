/*
 * Tests the main window's connection timer against MIDI ports that a fake backend plugs and
 * unplugs on demand, plus one check of the system backend on a machine without a sequencer. The
 * fixture installs the fake backend in the shared MidiController singleton, points the update
 * server at a loopback port, builds a MainComponent and keeps its timer from firing, so each test
 * calls timerCallback itself. After each tick the tests check the connection state, the status
 * text and the frames the fake recorded. Disconnects finish asynchronously, so tests pump the
 * message loop with pumpUntil until the expected end state appears.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "device/MidiController.h"
#include "device/ui/Settings.h"
#include "firmware/Upgrader.h"
#include "ports/RouterMidi.h"
#include "processors/Filter.h"
#include "processors/Mapper.h"
#include "support/MessageLoop.h"

#include <vector>

using testing_support::pumpUntil;

namespace
{
using Frame = std::vector<uint8_t>;

// Ports that appear and vanish on demand; what the tool sends on any output is recorded.
class PluggablePorts : public MidiPortBackend
{
public:
    // Lists returned by the scan methods; plug and unplugAll edit them directly, and openInput and
    // openOutput refuse any identifier that is not listed at that moment.
    juce::Array<juce::MidiDeviceInfo> ins, outs;
    // Raw bytes of every message sent through any output opened from this backend, in send order;
    // tests clear it to ignore earlier traffic.
    std::vector<Frame> sent;
    // Returned by isMidiSystemAvailable; setting it false makes the tool behave as on a machine
    // without a sequencer.
    bool midiSystem = true;

    // Adds one input and one output with the same display name; the "in:" and "out:" prefixes keep
    // their identifiers distinct.
    void plug(const juce::String& name)
    {
        ins.add({name, "in:" + name});
        outs.add({name, "out:" + name});
    }
    void unplugAll()
    {
        ins.clear();
        outs.clear();
    }

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override { return ins; }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override { return outs; }
    bool isMidiSystemAvailable() override { return midiSystem; }

    // The returned input ignores the callback and never delivers a message, so no device answer
    // ever arrives; tests stand in for answers by setting controller fields directly.
    std::unique_ptr<MidiInputPort> openInput(const juce::String& id, MidiPortCallback*) override
    {
        struct In : MidiInputPort
        {
            juce::String id;
            juce::String getIdentifier() const override { return id; }
            void start() override {}
            void stop() override {}
        };
        // An unlisted identifier yields null, which is how a vanished port looks to the caller.
        if (!listed(ins, id))
            return {};
        auto in = std::make_unique<In>();
        in->id = id;
        return in;
    }

    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& id) override
    {
        struct Out : MidiOutputPort
        {
            // Points back at the backend so that every output opened from it appends to the same
            // sent list.
            PluggablePorts* owner;
            juce::String id;
            juce::String getIdentifier() const override { return id; }
            void sendMessageNow(const juce::MidiMessage& m) override
            {
                owner->sent.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
            }
            void clearAllPendingMessages() override {}
        };
        if (!listed(outs, id))
            return {};
        auto out = std::make_unique<Out>();
        out->owner = this;
        out->id = id;
        return out;
    }

private:
    // Matches by identifier rather than name, because an input and an output share a display name.
    static bool listed(const juce::Array<juce::MidiDeviceInfo>& list, const juce::String& id)
    {
        for (const auto& d : list)
            if (d.identifier == id)
                return true;
        return false;
    }
};

class ConnectionTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ports = std::make_shared<PluggablePorts>();
        auto* mc = MidiController::getInstance();
        mc->setPortBackend(ports);
        // Any update request the component makes is sent to this loopback port, so it never leaves
        // the machine.
        mc->endpoints.updateServer = "http://127.0.0.1:9"; // nothing listens there
        main = std::make_unique<MainComponent>();
        // Alert texts are collected instead of shown, so a test can compare them in the order they
        // were raised.
        main->alertInterceptor = [this](bool, juce::String, juce::String text) { alerts.add(text); };
        // Ticks are driven by hand; the real timer must not fire in between.
        main->connectionTimerMs = 600000;
        // Shortened so that pumpUntil sees an asynchronous disconnect complete after a few
        // message-loop passes.
        main->disconnectDelayMs = 1;
        main->disconnectAfterStopReportsDelayMs = 20;
        // From here on, ticks come only from explicit timerCallback calls.
        main->stopTimerAutoDetectMidiDevice();
    }
    // Only the component is destroyed; the controller is a singleton that persists, which is why
    // each SetUp sets its backend and fields again.
    void TearDown() override { main.reset(); }

    MidiController* mc() { return MidiController::getInstance(); }
    juce::String status() { return main->getStatusLabel().getText(); }

    std::shared_ptr<PluggablePorts> ports;
    std::unique_ptr<MainComponent> main;
    juce::StringArray alerts;
};

// Expected frames, compared byte for byte with what the fake recorded; kActiveSensing is the
// single MIDI Active Sensing status byte.
const Frame kIdentifyQueryTavoSide = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x23, 0x01, 0x00, 0x01, 0xF7};
const Frame kStopReportsTavo = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x00, 0x07, 0x07, 0xF7};
const Frame kActiveSensing = {0xFE};
} // namespace

// A port whose name matches no product leaves the state at 0, sends nothing and keeps the timer
// running; lastScanResult is expected to be 255 after such a scan.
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
    // Availability is checked again on every tick, so once it turns true the same component scans
    // and queries without being rebuilt.
    ports->midiSystem = false;
    main->timerCallback();
    EXPECT_EQ(status(), "This machine has no ALSA sequencer, so no MIDI ports can be seen");
    EXPECT_EQ(main->connectionState, 0);
    EXPECT_TRUE(main->isTimerRunning());

    // The sequencer module is loaded and a product is plugged in: found without a restart.
    ports->midiSystem = true;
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
    // Skipped where the sequencer device exists, since real ports could then be listed.
    if (juce::File("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    JuceMidiPortBackend backend;
    // Stderr is captured around three scans so that the ALSA library's lines can be checked
    // afterwards.
    testing::internal::CaptureStderr();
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
    // Comparing the lines with a case-sensitive deduplicated copy fails if any ALSA line repeats,
    // so one complaint passes but one per scan does not.
    auto distinct = alsaLines;
    distinct.removeDuplicates(false);
    EXPECT_EQ(alsaLines, distinct);
}

TEST_F(ConnectionTimerTest, ProductIsQueriedAndPendingExchangesAreNotInterrupted)
{
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    EXPECT_EQ(main->connectionState, 8);
    EXPECT_EQ(ports->sent, std::vector<Frame>{kIdentifyQueryTavoSide});
    EXPECT_TRUE(mc()->isMidiInOpen());

    auto* filter = main->getFilterClassPointer();
    // A nonzero value set before the disconnect; seeing it zero afterwards shows that the
    // disconnect clears the stored settings.
    mc()->snvSettings.filterStatus[0][0] = 0x12;
    ports->unplugAll();

    // Waiting for the identification answer: the vanished ports are not noticed yet.
    main->timerCallback();
    EXPECT_FALSE(main->isDisconnectPending());
    EXPECT_EQ(main->connectionState, 8);

    // A queued settings exchange is not interrupted either.
    mc()->cancelSysexExchange();
    mc()->connected = 1;
    mc()->queueSettingIndex(SettingCategory::Router, 0);
    main->timerCallback();
    EXPECT_FALSE(main->isDisconnectPending());

    // Emptying the queue removes the last thing holding the disconnect back, so this tick starts
    // it.
    mc()->resetListOfSettingsAndInputsToReadWrite();
    main->timerCallback();
    EXPECT_TRUE(main->isDisconnectPending());
    ASSERT_TRUE(
        pumpUntil([&] { return main->getInfoLabel().getText() == "Information: No device connected"; }));

    EXPECT_EQ(main->connectionState, 0);
    EXPECT_EQ(main->lastScanResult, -1);
    EXPECT_FALSE(mc()->isMidiInOpen());
    EXPECT_FALSE(mc()->isMidiOutOpen());
    EXPECT_EQ(mc()->connected, 0);
    EXPECT_EQ(mc()->selectedProduct, 255);
    EXPECT_EQ(mc()->snvSettings.filterStatus[0][0], 0u);
    // Expected UI modes after a disconnect: 1 for the four processor pages, 2 for the settings
    // page.
    EXPECT_EQ(filter->getUiMode(), 1);
    EXPECT_EQ(main->getRouterMidiClassPointer()->getUiMode(), 1);
    EXPECT_EQ(main->getMapperClassPointer()->getUiMode(), 1);
    EXPECT_EQ(main->getUpgraderClassPointer()->getUiMode(), 1);
    EXPECT_EQ(main->getSettingsClassPointer()->getUiMode(), 2);
    EXPECT_FALSE(main->isDisconnectPending());

    // Once the disconnect has completed, the next tick scans again from the start.
    main->timerCallback();
    EXPECT_EQ(status(), "Searching USB connected device...");
}

TEST_F(ConnectionTimerTest, DisconnectSendsStopReportsWhenAsked)
{
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    // The identification selected the main product; reports run.
    mc()->connected = 1;
    mc()->changeSelectedProduct(2);
    mc()->firmwareVersion = 3.805f;
    mc()->stopReportsOnDisconnect = true;
    ports->sent.clear();

    ports->unplugAll();
    // The tick treats this as the old product leaving: it sends the stop-reports frame once before
    // disconnecting and clears the flag, so the frame is not sent twice.
    ports->plug("ZarnMIDI-Pro MIDI 1"); // another product at the same place
    main->timerCallback();
    EXPECT_EQ(ports->sent, std::vector<Frame>{kStopReportsTavo});
    EXPECT_FALSE(mc()->stopReportsOnDisconnect);
    ASSERT_TRUE(pumpUntil([&] { return main->connectionState == 0 && !main->isDisconnectPending(); }));
    EXPECT_EQ(main->getInfoLabel().getText(), "Information: No device connected");
}

TEST_F(ConnectionTimerTest, BootloaderIsOpenedWithoutQuery)
{
    // A bootloader port is opened in both directions without any identification query, giving
    // state 13.
    ports->plug("QzMIDI Upg");
    main->timerCallback();
    EXPECT_EQ(main->connectionState, 13);
    EXPECT_EQ(status(), "ORV VoRERO Bootloader found");
    EXPECT_TRUE(mc()->isMidiInOpen());
    EXPECT_TRUE(mc()->isMidiOutOpen());
    EXPECT_TRUE(ports->sent.empty());

    ports->unplugAll();
    main->timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return main->connectionState == 0 && !main->isDisconnectPending(); }));
}

TEST_F(ConnectionTimerTest, KeepAliveOnlyWhenPowerDownIsSet)
{
    ports->plug("PelvMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    mc()->connected = 1;
    mc()->changeSelectedProduct(4);
    mc()->firmwareVersion = 3.805f;
    ports->sent.clear();

    main->timerCallback();
    EXPECT_TRUE(ports->sent.empty());

    // Keep-alive needs this field nonzero and a high enough firmware version: at 3.805 each tick
    // sends one Active Sensing byte, at 3.705 none is sent.
    mc()->snvSettings.powerDown[0] = 15u << 2;
    main->timerCallback();
    EXPECT_EQ(ports->sent, std::vector<Frame>{kActiveSensing});
    EXPECT_FALSE(main->isDisconnectPending());

    ports->sent.clear();
    mc()->firmwareVersion = 3.705f;
    main->timerCallback();
    EXPECT_TRUE(ports->sent.empty());
}

TEST_F(ConnectionTimerTest, FirmwareStartRefusesWhatIsMissing)
{
    // Product 255 means none is selected, the value selectedProduct returns to after a disconnect.
    mc()->changeSelectedProduct(255);
    main->startFwUpgrade();
    EXPECT_EQ(status(), "Error: Please select a product");

    ports->plug("TavoMIDI-Pro MIDI 1");
    main->timerCallback();
    mc()->cancelSysexExchange();
    ports->sent.clear();
    // With a product connected but no firmware chosen, the start is refused before any frame goes
    // out; each refusal also raises an alert, checked in order below.
    main->startFwUpgrade();
    EXPECT_EQ(status(), "Error: Please select a firmware");
    EXPECT_EQ(alerts, juce::StringArray({"Please select a product", "Please select a firmware"}));
    EXPECT_TRUE(ports->sent.empty());
}

TEST_F(ConnectionTimerTest, ManualConnectionAndBackToAutomatic)
{
    ports->plug("Midi Through Port-0");
    ports->plug("TavoMIDI-Pro MIDI 1");
    main->startTimerAutoDetectMidiDevice();
    auto* settings = main->getSettingsClassPointer();
    auto& toggle = settings->getAutoDetectToggle();
    // Each control is driven by setting its state without notification and then calling the
    // handler directly, in place of a real click.
    toggle.setToggleState(false, juce::dontSendNotification);
    settings->buttonClicked(&toggle);
    EXPECT_FALSE(main->isTimerRunning());

    // Id 8 selects the product, and item index 1 selects the second listed port, the one plugged
    // after the through port.
    settings->getProductComboBox().setSelectedId(8, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getProductComboBox());
    settings->getMidiInComboBox().setSelectedItemIndex(1, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getMidiInComboBox());
    settings->getMidiOutComboBox().setSelectedItemIndex(1, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getMidiOutComboBox());
    ASSERT_TRUE(settings->getConnectButton().isEnabled());
    settings->buttonClicked(&settings->getConnectButton());
    EXPECT_EQ(main->connectionState, 8);
    EXPECT_EQ(mc()->midiInIdentifier, "in:TavoMIDI-Pro MIDI 1");
    EXPECT_EQ(ports->sent, std::vector<Frame>{kIdentifyQueryTavoSide});

    // Shortened so that the restart of the automatic timer can be awaited; going back to automatic
    // drops the manual connection to state 0 and disables Connect.
    settings->autoModeRestartDelayMs = 1;
    toggle.setToggleState(true, juce::dontSendNotification);
    settings->buttonClicked(&toggle);
    EXPECT_FALSE(settings->getConnectButton().isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return main->isTimerRunning(); }));
    EXPECT_EQ(main->connectionState, 0);
    EXPECT_EQ(settings->getProductComboBox().getText(), "#1 ORV TavoMIDI-Pro");
}
