#include "device/protocol/ProductCatalogue.h"

namespace ProductCatalogue
{
namespace
{
// Products 3 and 5 have no published firmware window: their end address is 0, so every
// address falls outside it.
// clang-format off
// name, device-side name, short name, catalogue keys (main, device side), product byte,
// nbMidi, nbUsb, nbVirtual, presets, user curves, mappers (before, with extended mappers), LFOs,
// TRS count, first TRS port, Sync-24 port, power-down, single button, legacy routing by number,
// LUMA Core slot, firmware windows (main, device side)
const MainProductInfo kProducts[kMaxMainProduct] = {
    {"RilkMIDI WC",  "RilkMIDI-WC",  "Rilk", "rilkmidiwc",  "obrimidiproforrilkmidiwc",  0x1F,  7,  8, 4,  4, 4, 16, 16, 4, -1, -1, -1, false, true,  false,  4, 0x3000, 0x40000, 0x2800, 0x8000},
    {"TavoMIDI Pro", "TavoMIDI-Pro", "Tavo", "tavomidipro", "obrimidiprofortavomidipro", 0x22,  3,  8, 2,  4, 4, 16, 16, 4, -1, -1, -1, false, true,  false, -1, 0x3000, 0x40000, 0x2800, 0x8000},
    {"MoskMIDI Pro", "MoskMIDI-Pro", "Mosk", "moskmidipro", "obrimidiproformoskmidipro", 0x24,  8, 12, 4,  4, 4, 16, 16, 4, -1, -1, -1, false, false, false, -1, 0x3000, 0,       0x2800, 0},
    {"PelvMIDI Pro", "PelvMIDI-Pro", "Pelv", "pelvmidipro", "xelomidiproforpelvmidipro", 0x26, 14, 16, 8,  6, 4, 16, 24, 4,  6,  0, -1, true,  false, true,  -1, 0x3000, 0x78000, 0x2800, 0x20000},
    {"JuvoMIDI Pro", "JuvoMIDI-Pro", "Juvo", "juvomidipro", "xelomidiproforjuvomidipro", 0x28, 16, 24, 8,  8, 4, 24, 24, 4, -1, -1, -1, false, false, false, -1, 0x3000, 0,       0x2800, 0},
    {"ZarnMIDI Pro", "ZarnMIDI-Pro", "Zarn", "zarnmidipro", "xelomidiproforzarnmidipro", 0x2A, 20, 24, 8, 12, 4, 24, 24, 4,  3, 10,  9, true,  false, false, -1, 0x3000, 0x80000, 0x2800, 0x40000},
};
// clang-format on
} // namespace

const MainProductInfo* mainProduct(int productId)
{
    return isMainProduct(productId) ? &kProducts[productId - 1] : nullptr;
}

bool isMainProduct(int productId)
{
    return productId >= 1 && productId <= kMaxMainProduct;
}

bool isDeviceSideProduct(int productId)
{
    return productId >= 7 && productId <= 12;
}

int mainProductOf(int productId)
{
    if (isMainProduct(productId))
        return productId;
    if (isDeviceSideProduct(productId))
        return productId - 6;
    return 0;
}

uint8_t productByteForId(int productId)
{
    if (isMainProduct(productId))
        return kProducts[productId - 1].productByte;
    if (isDeviceSideProduct(productId))
        return (uint8_t)(2 * (productId - 6) + 31);
    return 0;
}

int productIdForByte(int productByte)
{
    for (int p = 1; p <= kMaxMainProduct; ++p)
    {
        if (kProducts[p - 1].productByte == productByte)
            return p;
        if (2 * p + 31 == productByte)
            return p + 6;
    }
    return 0;
}

bool isDeviceSideByte(int productByte)
{
    return isDeviceSideProduct(productIdForByte(productByte));
}

bool isMainByte(int productByte)
{
    return isMainProduct(productIdForByte(productByte));
}

FirmwareWindow firmwareWindow(int productId)
{
    if (isMainProduct(productId))
        return {kProducts[productId - 1].fwStart, kProducts[productId - 1].fwEnd};
    if (isDeviceSideProduct(productId))
        return {kProducts[productId - 7].deviceSideFwStart, kProducts[productId - 7].deviceSideFwEnd};
    return {};
}
} // namespace ProductCatalogue
