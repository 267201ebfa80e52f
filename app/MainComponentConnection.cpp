// Detection, connection and disconnection of the product, driven by the one-second timer.
#include "app/MainComponent.h"

#include "app/PageTable.h"
#include "device/core/MidiController.h"
#include "device/ui/Settings.h"
#include "options/ui/Presets.h"

namespace
{
using ProductCatalogue::kBootloader;
using ProductCatalogue::kNone;
} // namespace

// The single JUCE timer of the component; timerCallback re-arms it on both of its paths, so one
// call keeps the scanning going until stopTimerAutoDetectMidiDevice.
void MainComponent::startTimerAutoDetectMidiDevice()
{
    startTimer(connectionTimerMs);
}

void MainComponent::stopTimerAutoDetectMidiDevice()
{
    stopTimer();
}

// With state 0 and no port indices or identifiers, the next tick searches from scratch; the scan
// here refreshes the port lists before the timer resumes.
void MainComponent::restartScanningDevices()
{
    connectionState = 0;
    midiInIndex = kNone;
    midiOutIndex = kNone;
    auto* mc = MidiController::getInstance();
    mc->midiInIdentifier = {};
    mc->midiOutIdentifier = {};
    if (auto* settings = getSettingsClassPointer())
        settings->scanMidiDevices();
    startTimerAutoDetectMidiDevice();
}

void MainComponent::timerCallback()
{
    auto* mc = MidiController::getInstance();
    // An exchange in progress is never interrupted, and a disconnection already on its way is
    // not started twice.
    if (mc->isWaitingForAnswer() || disconnectPending)
    {
        startTimer(connectionTimerMs);
        return;
    }

    auto* settings = getSettingsClassPointer();
    // Without the Settings page every scan reports kNone: state 0 keeps searching, and a
    // bootloader or product state counts as lost because kNone differs from what was found.
    auto scan = [settings] { return settings != nullptr ? settings->scanMidiDevices() : kNone; };
    // The port indices before the scan are kept: a product that answers again on other ports also
    // counts as lost, not only a different scan result.
    const int previousIn = midiInIndex;
    const int previousOut = midiOutIndex;
    bool lost = false;

    if (connectionState == kBootloader)
    {
        lost = scan() != kBootloader;
    }
    else if (connectionState >= 1 && connectionState <= 12)
    {
        // While settings are still queued for reading or writing the ports are not scanned, so a
        // connected product is not dropped in the middle of a queue.
        if (mc->getNextSettingIndexToReadWrite() == kQueueEmpty)
        {
            const int result = scan();
            lost = result != lastScanResult || midiInIndex != previousIn || midiOutIndex != previousOut;
        }
    }
    else if (connectionState == 0)
    {
        const int result = scan();
        // Kept so that later ticks in the connected state compare each new scan with the product
        // found here.
        lastScanResult = result;
        if (result == kNone)
        {
            // Without a sequencer no port can ever show up: say why instead of searching forever.
            if (mc->getPortBackend().isMidiSystemAvailable())
                updateStatus(TRANS("Searching USB connected device..."));
            else
                updateStatus(TRANS("This machine has no ALSA sequencer, so no MIDI ports can be seen"));
        }
        else if (result == kBootloader)
        {
            connectionState = kBootloader;
            mc->setBootloaderRestartPending(false);
            updateStatus(TRANS("ORV VoRERO Bootloader found"));
            // The bootloader's identification tells which controller it programs, and its answer
            // continues an upgrade that restarted the product into it.
            if (mc->OpenMidiIn(midiInIndex, mc->midiInIdentifier) == 1 &&
                mc->OpenMidiOut(midiOutIndex, mc->midiOutIdentifier) == 1)
                mc->getConnectedDeviceTypeAndSerial();
        }
        else if (result >= 1 && result <= 12)
        {
            // A result from 1 to 12 becomes both the connection state and the selected product
            // before the ports open; identification is only asked when both opens return 1.
            connectionState = result;
            mc->setBootloaderRestartPending(false);
            mc->changeSelectedProduct(result);
            if (mc->OpenMidiIn(midiInIndex, mc->midiInIdentifier) == 1 &&
                mc->OpenMidiOut(midiOutIndex, mc->midiOutIdentifier) == 1)
                mc->getConnectedDeviceTypeAndSerial();
        }
    }

    // disconnect only schedules finishDisconnect; until that runs, disconnectPending makes each
    // tick re-arm the timer and return without scanning.
    if (lost)
        disconnect();
    startTimer(connectionTimerMs);
    sendKeepAliveIfNeeded();
}

void MainComponent::sendKeepAliveIfNeeded()
{
    // A product set to power down after a while of silence must not do so while it is connected.
    auto* mc = MidiController::getInstance();
    const int product = mc->getSelectedProduct();
    if (!FirmwareGates::hasPowerDown(mc->firmwareVersion) || product == kNone || product == kBootloader ||
        !mc->doesConnectedProductHasPowerDown())
        return;
    const uint32_t powerDown = mc->currentPowerDownWord();
    // The keep-alive goes only when some bit of the power-down word within mask 0x3FC is set and
    // no setting is queued, since a queued exchange already sends traffic.
    if ((powerDown & 0x3FCu) == 0 || mc->getNextSettingIndexToReadWrite() != kQueueEmpty)
        return;
    // 0xFE is the MIDI Active Sensing status byte, sent at most once per tick, about once a second
    // with the default connectionTimerMs.
    mc->sendMessageNow(juce::MidiMessage(0xFE));
}

void MainComponent::disconnect()
{
    if (disconnectPending)
        return;
    disconnectPending = true;
    auto* mc = MidiController::getInstance();
    // Example with the default delays: 10 ms normally, 400 ms when the stop-reporting sysexs were
    // sent and returned 0, leaving them time before the ports close.
    int delay = disconnectDelayMs;
    if (mc->isStopReportsOnDisconnect())
    {
        mc->setStopReportsOnDisconnect(false);
        if (mc->sendStopReportingSysexs() == 0)
            delay = disconnectAfterStopReportsDelayMs;
    }
    // If the window is deleted before the delay ends, the SafePointer is null and nothing runs.
    juce::Component::SafePointer<MainComponent> safe(this);
    delayedCalls.call(delay,
                      [safe]
                      {
                          if (safe != nullptr)
                              safe->finishDisconnect();
                      });
}

void MainComponent::finishDisconnect()
{
    // Cleared first so a later loss can start a new disconnection; state 0 and lastScanResult -1
    // make the next tick search from scratch.
    disconnectPending = false;
    auto* mc = MidiController::getInstance();

    mc->cancelSysexExchange();
    connectionState = 0;
    updateUSBStatus(TRANS("Information: No device connected"));
    lastScanResult = -1;

    if (presets != nullptr)
        presets->clearPerPresetStrings();

    // The ports close only after the sysex exchange was cancelled, so no exchange is left waiting
    // on closed ports.
    mc->CloseMidiIn();
    mc->CloseMidiOut();
    mc->resetMidiBuffers();

    // Only pages whose row has a resetRank return to their defaults, without writing to the
    // device; every present page is told of the disconnection and set to its row's mode without
    // product.
    for (const auto& row : PageTable::rows())
        if (auto* page = getPage(row.key))
        {
            if (row.resetRank >= 0)
                page->initDefault(false, true);
            page->deviceDisconnected();
            page->enableDisableAllUi(row.modeWithoutProduct);
        }

    if (presets != nullptr)
    {
        presets->selectNoPreset();
        presets->initDefault(false);
    }
    enableDisableAllUi(false);

    refreshFullSettings();
}
