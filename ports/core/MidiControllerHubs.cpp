// USB hubs seen in the connected-device table: what the router's host section is grouped by.
#include "device/core/MidiController.h"

#include <algorithm>

using namespace ProductCatalogue;

namespace
{
// Hub id of records that are not behind a hub.
constexpr uint8_t kNoHub = 0xFF;
constexpr int kHubPositions = 4;
constexpr int kSectionSeparator = 44;

// The products with a hub of their own report it as hub 1 with this many ports.
struct BuiltInHub
{
    int productId, hubPorts;
};
constexpr BuiltInHub kBuiltInHubs[] = {{4, 6}, {5, 8}, {6, 12}};
} // namespace

// Walks the connected records (in and out halves, capped at kConnectedUsbRecords) and counts a new
// hub each time the id differs from the previous hub record's. Ids 1, 1, 2, 1 give indices 0 → 1,
// 1 → 2 and 2 → 1. Returns -1 when hubIdx is past the last hub or the product is not a main one.
int MidiController::getHubIdWithHubIdx(int hubIdx) const
{
    if (hubIdx < 0 || !isMainProduct(selectedProduct))
        return -1;
    const int records = std::min(2 * getNbInsOutsMaxUsbOfConnectedDevice(), kConnectedUsbRecords);
    int count = -1;
    int previous = -1;
    for (int i = 0; i < records; ++i)
    {
        const auto& r = connectedUsbDevInfos[i];
        if (!r.isConnected() || r.hubId == kNoHub)
            continue;
        if (r.hubId != previous)
        {
            previous = r.hubId;
            if (++count == hubIdx)
                return r.hubId;
        }
    }
    return -1;
}

// Only hub 1 can be built in, and only when the selected product and hub 1's port count match an
// entry, e.g. product 5 with an 8-port hub.
bool MidiController::isHubWithIdEmbedeed(int hubId) const
{
    if (hubId != 1)
        return false;
    const int ports = getHubNbPortsForHubId(hubId);
    for (const auto& hub : kBuiltInHubs)
        if (hub.productId == selectedProduct && hub.hubPorts == ports)
            return true;
    return false;
}

// The first connected record with this id supplies the port count; the result is 0 when none
// matches or the id is kNoHub.
int MidiController::getHubNbPortsForHubId(int hubId) const
{
    const int records = std::min(2 * getNbInsOutsMaxUsbOfConnectedDevice(), kConnectedUsbRecords);
    for (int i = 0; i < records; ++i)
        if (connectedUsbDevInfos[i].isConnected() && connectedUsbDevInfos[i].hubId == hubId &&
            hubId != kNoHub)
            return connectedUsbDevInfos[i].hubNbPorts;
    return 0;
}

int MidiController::getMaxHubDevicesForConnectedProduct() const
{
    return isMainProduct(selectedProduct) ? kHubPositions : 0;
}

bool MidiController::isUsbDeviceAtIdxAttachedToHubIdAndPort(int usbIdx, int hubId, int hubPort) const
{
    if (!isUsbDevAtUsbIdxConnected(usbIdx))
        return false;
    const auto& r = connectedUsbDevInfos[usbIdx];
    return r.hubId == hubId && r.hubPort == hubPort;
}

// Input records are indices 0..usb-1; the output count below walks usb..2*usb-1.
int MidiController::getNbDevicesInAttachedToHubIdAndHubPortIdx(int hubId, int hubPort) const
{
    int n = 0;
    for (int i = 0; i < getNbInsOutsMaxUsbOfConnectedDevice(); ++i)
        n += isUsbDeviceAtIdxAttachedToHubIdAndPort(i, hubId, hubPort) ? 1 : 0;
    return n;
}

int MidiController::getNbDevicesOutAttachedToHubIdAndHubPortIdx(int hubId, int hubPort) const
{
    const int usb = getNbInsOutsMaxUsbOfConnectedDevice();
    int n = 0;
    for (int i = usb; i < 2 * usb; ++i)
        n += isUsbDeviceAtIdxAttachedToHubIdAndPort(i, hubId, hubPort) ? 1 : 0;
    return n;
}

// A separator goes before port 0, before the first port after host slots and virtual cables, and
// before the next one when the product has a LUMA slot. With nbUsb 4 and nbVirtual 8, that is
// ports 0, 12 and 13.
int MidiController::getSeparatorHeightAtIndex(int portIndex) const
{
    const auto* info = mainProduct(selectedProduct);
    if (info == nullptr)
        return 0;
    const int afterCables = info->nbUsb + info->nbVirtual;
    if (portIndex == 0 || portIndex == afterCables ||
        (info->lumaCoreSlot >= 0 && portIndex == afterCables + 1))
        return kSectionSeparator;
    return 0;
}
