/*
 * Process-wide device link, created lazily under a lock and handed out as a raw pointer. The
 * constructor takes its web endpoints from the build configuration, zeroes the receive slots,
 * empties the transfer queues and installs the JUCE port backend. Any thread reports through the
 * mailbox, and handleMessage then dispatches each code to the host window on the message thread.
 * Deferred callbacks hold a weak pointer to aliveFlag, so they can tell when the controller is
 * gone; the destructor clears it before stopping the timer and closing both ports.
 */
#include "device/core/MidiController.h"
#include "BuildConfig.h"
#include "device/core/JuceMidiPortBackend.h"
#include <cstring>

MidiController* MidiController::instance = nullptr;
juce::CriticalSection MidiController::instanceLock;

namespace
{
const uint8_t kManufacturerId[3] = {QZ_MANUFACTURER_ID_BYTES};
}

// The lock makes concurrent first callers share one instance instead of each creating one.
MidiController* MidiController::getInstance()
{
    const juce::ScopedLock sl(instanceLock);
    if (instance == nullptr)
        instance = new MidiController();
    return instance;
}

MidiController* MidiController::getInstanceWithoutCreating()
{
    const juce::ScopedLock sl(instanceLock);
    return instance;
}

void MidiController::deleteInstance()
{
    // The pointer is taken and cleared under the lock, but the delete runs after it is released,
    // so the destructor's port closing never holds instanceLock. A later getInstance builds a
    // fresh controller.
    MidiController* toDelete = nullptr;
    {
        const juce::ScopedLock sl(instanceLock);
        toDelete = instance;
        instance = nullptr;
    }
    delete toDelete;
}

MidiController::MidiController()
{
    endpoints = {QZ_UPDATE_SERVER_URL, QZ_FIRMWARE_CATALOGUE_URL, QZ_DEVICE_REPORT_URL};
    std::memset(rxBuffers, 0, sizeof(rxBuffers));
    resetListOfSettingsAndInputsToReadWrite();
    portBackend = std::make_shared<JuceMidiPortBackend>();
}

MidiController::~MidiController()
{
    // Closing the mailbox first drops any message the input thread has already posted. Clearing
    // aliveFlag does the same for pending delayed calls and alert callbacks.
    mailbox->close();
    *aliveFlag = false;
    stopTimer();
    CloseMidiIn();
    CloseMidiOut();
}

void MidiController::setMainComponent(MidiControllerHost* host)
{
    mainComponent = host;
}

void MidiController::setPortBackend(std::shared_ptr<MidiPortBackend> backend)
{
    // Ports opened through the old backend are closed while it still exists. A null backend brings
    // back the JUCE one.
    CloseMidiIn();
    CloseMidiOut();
    portBackend = backend != nullptr ? std::move(backend) : std::make_shared<JuceMidiPortBackend>();
}

MidiPortBackend& MidiController::getPortBackend()
{
    return *portBackend;
}

juce::String MidiController::getFirmwareCatalogueUrl() const
{
    return endpoints.firmwareCatalogue + "/wy/wy_midi_firmware_v4.json";
}

juce::String MidiController::getAppVersionsUrl() const
{
    return endpoints.updateServer + "/api/apps/qzmidi/linux/versions";
}

juce::String MidiController::getDeviceReportUrl() const
{
    return endpoints.deviceReport + "/custom/postQzDevice.php";
}

juce::String MidiController::getSupportEmail()
{
    return QZ_SUPPORT_EMAIL;
}

const uint8_t* MidiController::getManufacturerId()
{
    return kManufacturerId;
}

void MidiController::postMessageExternal(int code, const juce::String& text)
{
    mailbox->post(new AsyncMessage(code, text));
}

void MidiController::handleMessage(const juce::Message& message)
{
    const juce::MessageManagerLock mml;
    auto* m = dynamic_cast<const AsyncMessage*>(&message);
    // Any message that is not an AsyncMessage clears the status line.
    if (m == nullptr)
    {
        if (mainComponent != nullptr)
            mainComponent->updateStatus({});
        return;
    }

    switch (m->code)
    {
    case AlertInfo:
        if (mainComponent != nullptr)
            mainComponent->showAlert(false, "Info", m->text, nullptr);
        break;
    case SysexReceived:
        // The text holds the index of the receive slot to parse; parsing happens here on the
        // message thread.
        handleIncomingMidiMessageCallBack(m->text.getIntValue());
        break;
    case Status:
        if (mainComponent != nullptr)
            mainComponent->updateStatus(m->text);
        break;
    case DeviceInfo:
        if (mainComponent != nullptr)
            mainComponent->updateUSBStatus(m->text);
        break;
    case AlertWarningOnce:
        // At most one warning box is shown at a time, and warnings arriving while it is open are
        // dropped. The box's callback captures this, so it clears the flag only if aliveFlag shows
        // the controller still exists.
        if (!warningBoxOpen && mainComponent != nullptr)
        {
            warningBoxOpen = true;
            std::weak_ptr<bool> alive = aliveFlag;
            mainComponent->showAlert(true, "Info", m->text,
                                     [this, alive]
                                     {
                                         if (auto a = alive.lock(); a && *a)
                                             warningBoxOpen = false;
                                     });
        }
        break;
    default:
        break;
    }
}

void MidiController::displayAlertWithText(const juce::String& text, bool warning, bool /*info*/)
{
    // The third argument is ignored; warnings go through the one-box-at-a-time path.
    postMessageExternal(warning ? AlertWarningOnce : AlertInfo, text);
}

void MidiController::callAfterDelay(int ms, std::function<void()> fn)
{
    // The wrapped call runs only if the controller is still alive when the delay ends; a destroyed
    // controller either expires the weak pointer or leaves the flag false.
    std::weak_ptr<bool> alive = aliveFlag;
    delayedCalls.call(ms,
                      [alive, fn = std::move(fn)]
                      {
                          if (auto a = alive.lock(); a && *a)
                              fn();
                      });
}
