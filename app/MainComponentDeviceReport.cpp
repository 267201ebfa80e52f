// The attached-device report to the maker's web service.
#include "app/MainComponent.h"

#include "app/Application.h"
#include "device/core/MidiController.h"
#include "firmware/core/DeviceReport.h"

DeviceReportInput MainComponent::collectDeviceReportInput() const
{
    // Copied here, on the message thread: the report thread must not read the controller, which
    // new device reports and disconnection change meanwhile.
    const auto* mc = MidiController::getInstance();
    DeviceReportInput input;
    input.productId = mc->getSelectedProduct();
    input.swVersion = lumaHostAppApplication::kAppVersion;
    input.fwVerDev = mc->deviceFirmwareText;
    input.fwVerHost = mc->hostFirmwareText;
    input.serial = mc->serialNumber;
    input.product = mc->deviceName;
    input.hostInSlotsConnected = mc->getNbUsbHostsInConnectedDevices();
    input.hostOutSlotsConnected = mc->getNbUsbHostsOutConnectedDevices();
    const int nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice(true);
    for (int usbIdx = 0; usbIdx < juce::jmin(2 * nbUsb, kConnectedUsbRecords); ++usbIdx)
    {
        const auto& r = mc->connectedUsbDevInfos[usbIdx];
        input.records.push_back({DeviceReport::nameFromDevice(r.name, sizeof(r.name)), r.vidPid, r.hubId,
                                 r.cnInReal, r.cnOutReal});
    }
    return input;
}

void MainComponent::postAttachedDevicesToOrvServer()
{
    deviceReportThread = nullptr; // stops a report still running and waits for it
    auto* mc = MidiController::getInstance();
    deviceReportThread = std::make_unique<SendDevicesToOrvServerThread>(
        collectDeviceReportInput(), mc->getDeviceReportUrl(), mc->getReportedVidPidsList());
    deviceReportThread->startThread();
}
