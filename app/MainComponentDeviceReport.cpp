// The attached-device report to the maker's web service.
#include "app/MainComponent.h"

#include "app/Application.h"
#include "device/core/MidiController.h"
#include "device/ui/EditingPage.h"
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

void MainComponent::usbHostSlotReported(int usbIdx)
{
    auto* mc = MidiController::getInstance();
    const int nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice();
    if (auto* router = getPage("RouterMidi"))
    {
        // The router rebuilds once for a burst of reports, after the last one.
        for (int i = 0; i <= usbIdx; ++i)
            router->updateUsbHostPortNameAtIdx(i);
        if (auto* page = dynamic_cast<EditingPage*>(router);
            page != nullptr && page->getUiMode() == 1 && mc->isConnected())
            router->enableDisableAllUi(0);
    }
    if (usbIdx < nbUsb)
        if (auto* mapper = getPage("Mapper"))
            mapper->updateUsbHostPortNameAtIdx(usbIdx);
    if (auto* filter = getPage("Filter"))
        filter->updateUsbHostPortNameAtIdx(usbIdx);
}
