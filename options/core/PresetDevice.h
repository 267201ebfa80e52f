#pragma once
#include <cstdint>

#include "device/protocol/FirmwareGates.h"
#include "device/protocol/ProductCatalogue.h"

// What the preset rules need to know about the connected product: its counts, its option words
// and its main firmware. The page fills it from MidiController's catalogue queries, or from the
// catalogue directly with fromCatalogue.
struct PresetDevice
{
    uint8_t productByte = 0; // SysEx product byte ("ProductID" of a preset file)
    int ports = 0;           // USB host slots + all other ports, per direction
    int mappers = 0;         // for this product and firmware
    bool hasMidiTrs = false;
    bool hasSync24 = false;
    bool hasPowerDown = false;
    FirmwareVersion firmware; // main controller

    // A main product (1..6) with this main firmware; every count 0 for any other id.
    static PresetDevice fromCatalogue(int productId, FirmwareVersion firmware);
};
