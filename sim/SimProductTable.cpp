#include "sim/SimProductTable.h"

namespace SimProductTable
{
namespace
{
// clang-format off
// id, display name, device-side name, short name, catalogue keys (main, device side),
// product bytes (main, device side),
// host slots, virtual cables, LUMA Core slot, jacks, presets, mappers, mappers from firmware 4.5,
// user curves, TRS outputs, first TRS port, Sync-24 port, power-down, single button,
// built-in hub sockets, flash windows (main, device side)
const Model kModels[] = {
    {1, "RilkMIDI WC",  "RilkMIDI-WC",  "Rilk", "rilkmidiwc",  "obrimidiproforrilkmidiwc",  0x1F, 0x21,
     8, 4, true,  2,  4, 16,  0, 4, 0,  -1, -1, false, true,  0, {0x3000, 0x40000}, {0x2800, 0x8000}},
    {2, "TavoMIDI Pro", "TavoMIDI-Pro", "Tavo", "tavomidipro", "obrimidiprofortavomidipro", 0x22, 0x23,
     8, 2, false, 1,  4, 16,  0, 4, 0,  -1, -1, false, true,  0, {0x3000, 0x40000}, {0x2800, 0x8000}},
    {3, "MoskMIDI Pro", "MoskMIDI-Pro", "Mosk", "moskmidipro", "obrimidiproformoskmidipro", 0x24, 0x25,
     12, 4, false, 4, 4, 16,  0, 4, 0,  -1, -1, false, false, 0, {0x3000, 0},       {0x2800, 0}},
    {4, "PelvMIDI Pro", "PelvMIDI-Pro", "Pelv", "pelvmidipro", "xelomidiproforpelvmidipro", 0x26, 0x27,
     16, 8, false, 6, 6, 16, 24, 4, 6,   0, -1, true,  false, 6, {0x3000, 0x78000}, {0x2800, 0x20000}},
    {5, "JuvoMIDI Pro", "JuvoMIDI-Pro", "Juvo", "juvomidipro", "xelomidiproforjuvomidipro", 0x28, 0x29,
     24, 8, false, 8, 8, 24,  0, 4, 0,  -1, -1, false, false, 8, {0x3000, 0},       {0x2800, 0}},
    {6, "ZarnMIDI Pro", "ZarnMIDI-Pro", "Zarn", "zarnmidipro", "xelomidiproforzarnmidipro", 0x2A, 0x2B,
     24, 8, false, 12, 12, 24, 0, 4, 3,  10,  9, true,  false, 12, {0x3000, 0x80000}, {0x2800, 0x40000}},
};
// clang-format on
} // namespace

int Model::mapperCount(float firmwareVersion) const
{
    // Firmware 4.5 is the first with the extra mappers; version numbers sit 0.005 above the text.
    return moreMappers > 0 && (double)firmwareVersion >= 4.45 ? moreMappers : mappers;
}

const Model* find(int productId)
{
    for (const auto& m : kModels)
        if (m.id == productId)
            return &m;
    return nullptr;
}

const Model* findByByte(uint8_t productByte)
{
    for (const auto& m : kModels)
        if (m.mainByte == productByte || m.deviceSideByte == productByte)
            return &m;
    return nullptr;
}
} // namespace SimProductTable
