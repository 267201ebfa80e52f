#include "options/core/PresetDevice.h"

PresetDevice PresetDevice::fromCatalogue(int productId, FirmwareVersion firmware)
{
    PresetDevice d;
    d.firmware = firmware;
    const auto* info = ProductCatalogue::mainProduct(productId);
    if (info == nullptr)
        return d;
    d.productByte = info->productByte;
    d.ports = info->nbUsb + info->nbMidi;
    d.mappers = FirmwareGates::hasExtendedMappers(firmware) ? info->nbMappersExtended : info->nbMappers;
    d.hasMidiTrs = info->nbTrs > 0;
    d.hasSync24 = info->sync24Idx >= 0;
    d.hasPowerDown = info->hasPowerDown;
    return d;
}
