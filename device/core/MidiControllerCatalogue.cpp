/*
 * Answers product-dependent questions by looking up the selected product in the product catalogue.
 * changeSelectedProduct is the one setter. It stores the id and copies that product's firmware
 * window into fwAppStart, fwAppEnd and fwAppSize, which the firmware upgrade reads. Most getters
 * fetch the entry with mainProduct(selectedProduct) and fall back to 0, -1 or false when the id
 * has no main-product entry. The two switch methods move between a main product and its
 * device-side counterpart, six ids apart, and then ask the connected device to identify itself
 * again after a delay.
 */
#include "device/core/MidiController.h"

using namespace ProductCatalogue;

void MidiController::changeSelectedProduct(int productId)
{
    selectedProduct = productId;
    // The window is refreshed on every selection, so the upgrade's row addresses and sizes always
    // follow the product selected last.
    const auto window = firmwareWindow(productId);
    fwAppStart = window.start;
    fwAppEnd = window.end;
    fwAppSize = window.size();
}

int MidiController::getProductIdForSelectedProduct() const
{
    return productByteForId(selectedProduct);
}

int MidiController::getWyMcuSysexHeaderByte5FromQzSysexHeaderByte5() const
{
    // Only main products get a value. For example, selectedProduct 3 gives 2 * 3 + 31 = 37, and
    // any other id gives -1.
    return isMainProduct(selectedProduct) ? 2 * selectedProduct + 31 : -1;
}

bool MidiController::isObriForQzProduct() const
{
    return isDeviceSideProduct(selectedProduct);
}

void MidiController::switchObriToQzProduct()
{
    postMessageExternal(Status, "Switching to Qz core...");
    if (!isDeviceSideProduct(selectedProduct))
        return;
    // The device-side id is six above its main product's id. After the switch, the identity query
    // runs again once controllerSwitchDelayMs has passed, so the device's own answer settles the
    // product.
    changeSelectedProduct(selectedProduct - 6);
    callAfterDelay(controllerSwitchDelayMs, [this] { getConnectedDeviceTypeAndSerial(); });
}

void MidiController::switchQzToObriProduct()
{
    postMessageExternal(Status, "Switching to Wy device...");
    if (!isMainProduct(selectedProduct))
        return;
    changeSelectedProduct(selectedProduct + 6);
    callAfterDelay(controllerSwitchDelayMs, [this] { getConnectedDeviceTypeAndSerial(); });
}

int MidiController::getLumaCoreMidiIndexForProduct(int productId, bool ignorePresence) const
{
    // The asked product only decides whether a Luma core slot exists at all. The index returned is
    // the selected product's nbVirtual. With no selected main product it returns 0, and with the
    // core absent it returns -1 unless ignorePresence is set.
    const auto* asked = mainProduct(productId);
    if (asked == nullptr || asked->lumaCoreSlot < 0)
        return -1;
    const auto* info = mainProduct(selectedProduct);
    if (info == nullptr)
        return 0;
    if (!ignorePresence && !lumaCorePresent)
        return -1;
    return info->nbVirtual;
}

juce::String MidiController::getConnectedProductShortStringFromId(int productId) const
{
    const auto* info = mainProduct(productId);
    return info != nullptr ? info->shortName : "";
}

int MidiController::getNbInsOutsMaxMidiOfConnectedDevice(bool always, bool withVirtualCables) const
{
    const auto* info = mainProduct(selectedProduct);
    if (info == nullptr)
        return 0;
    // Example: nbMidi 10, a Luma core slot, core absent, always false, withVirtualCables false and
    // nbVirtual 2 give 10 - 1 - 2 = 7.
    int n = info->nbMidi;
    if (info->lumaCoreSlot >= 0 && !always && !lumaCorePresent)
        --n;
    if (!withVirtualCables)
        n -= info->nbVirtual;
    return n;
}

int MidiController::getNbInsOutsMaxUsbOfConnectedDevice(bool) const
{
    const auto* info = mainProduct(selectedProduct);
    // Only the catalogue's nbUsb decides this count.
    return info != nullptr ? info->nbUsb : 0;
}

int MidiController::getNbInsOutsObriVirtualCablesOfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr ? info->nbVirtual : 0;
}

int MidiController::getNbPresetsSettingssOfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr ? info->nbPresets : 0;
}

int MidiController::getNbUserCurvesOfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr ? info->nbUserCurves : 0;
}

int MidiController::getNbRemappersOfConnectedDevice() const
{
    // The remapper count is derived from the link context (the product and both firmware
    // versions), not read directly from the catalogue entry.
    return getLinkContext().mappers();
}

int MidiController::getNbLfosOfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr ? info->nbLfos : 0;
}

bool MidiController::doesConnectedProductHasMidiTRS() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr && info->nbTrs > 0;
}

int MidiController::getNbInsOutsWithTrsTypeOfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    // Returning -1 here tells "no product selected" apart from a product with zero TRS ports,
    // which returns 0.
    return info != nullptr ? info->nbTrs : -1;
}

int MidiController::getFirstMidiIdxWithTrsTypeOfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr ? info->firstTrs : -1;
}

bool MidiController::doesConnectedProductHasSync24() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr && info->sync24Idx >= 0;
}

int MidiController::getMidiIdxWithSync24OfConnectedDevice() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr ? info->sync24Idx : -1;
}

bool MidiController::doesConnectedProductHasPowerDown() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr && info->hasPowerDown;
}

bool MidiController::doesConnectedProductHasSingleButton() const
{
    const auto* info = mainProduct(selectedProduct);
    return info != nullptr && info->singleButton;
}

bool MidiController::isConnectedProductUsingReportsSysexsToSoftware() const
{
    // Reports are used only when a real product is selected (neither bootloader nor none) and the
    // host firmware passes the gate.
    return selectedProduct != kBootloader && selectedProduct != kNone &&
           FirmwareGates::hasReportsToSoftware(firmwareVersion);
}

int MidiController::getNbPortsOfConnectedDevice() const
{
    // The total is the USB ports plus the MIDI ports, each worked out from the selected product.
    return getNbInsOutsMaxUsbOfConnectedDevice() + getNbInsOutsMaxMidiOfConnectedDevice();
}
