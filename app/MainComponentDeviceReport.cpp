// The attached-device report to the maker's web service.
#include "app/MainComponent.h"

#include "device/core/MidiController.h"
#include "device/ui/EditingPage.h"

void MainComponent::postAttachedDevicesToOrvServer()
{
    // The report thread arrives with the attached-device report; until then nothing is posted.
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
