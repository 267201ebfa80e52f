/*
 * Builds the preset rules' view of a product from a link context. fromCatalogue makes a link
 * context holding only the product id and main firmware and reads the product from it.
 */
#include "options/core/PresetDevice.h"

PresetDevice PresetDevice::fromLinkContext(const LinkContext& link)
{
    PresetDevice d;
    d.firmware = link.mainFirmware;
    const auto* info = link.product();
    // With no product, every count stays 0 and productByte 0, but the firmware is still set.
    if (info == nullptr)
        return d;
    d.productByte = info->productByte;
    d.ports = link.ports();
    d.mappers = link.mappers();
    d.hasMidiTrs = info->nbTrs > 0;
    d.hasSync24 = info->sync24Idx >= 0;
    d.hasPowerDown = info->hasPowerDown;
    return d;
}

PresetDevice PresetDevice::fromCatalogue(int productId, FirmwareVersion mainFirmware)
{
    LinkContext link;
    link.productId = productId;
    link.mainFirmware = mainFirmware;
    return fromLinkContext(link);
}
