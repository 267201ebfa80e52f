#pragma once
#include <cstdint>
#include <string>

// What the product puts on one host slot, as its device reports carry it.
struct SimHostSlot
{
    int32_t devId = -1; // -1 = nothing on the slot
    uint8_t hubPort = 0xFF;
    uint8_t hubId = 0xFF; // 0xFF = not behind a hub
    uint8_t hubNbPorts = 0xFF;
    uint8_t cnInUsed = 0xFF;
    uint8_t cnOutUsed = 0xFF;
    uint8_t cnInReal = 0xFF;
    uint8_t cnOutReal = 0xFF;
    uint8_t cableIdx = 0xFF;
    uint8_t similarDevIdx = 0xFF;
    uint16_t epSizeIn = 0xFFFF;
    uint16_t epSizeOut = 0xFFFF;
    std::string name; // the device's product string, at most 16 bytes
    uint32_t vidPid = 0xFFFFFFFF;

    bool isConnected() const { return devId != -1; }
    void clear() { *this = SimHostSlot(); }
};
