#pragma once
#include <cstdint>

#include "device/core/SettingCategories.h"
#include "device/protocol/FirmwareGates.h"

// What the preset rules need to know about the connected product: its counts, its option words
// and its main firmware. The page takes it from the controller's link context.
struct PresetDevice
{
    uint8_t productByte = 0; // SysEx product byte ("ProductID" of a preset file)
    int ports = 0;           // USB host slots + all other ports, per direction
    int mappers = 0;         // for this product and firmware
    bool hasMidiTrs = false;
    bool hasSync24 = false;
    bool hasPowerDown = false;
    FirmwareVersion firmware; // main controller

    // Every count 0 unless a main product (1..6) is selected.
    static PresetDevice fromLinkContext(const LinkContext& link);
    static PresetDevice fromCatalogue(int productId, FirmwareVersion mainFirmware);
};
