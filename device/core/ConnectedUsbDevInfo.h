#pragma once
#include <cstdint>
#include <cstring>

// What the product reports about the device cable on one USB host slot.
struct _connectedUsbDevInfos
{
    int32_t devId = -1;
    uint8_t hubPort = 0xFF;
    uint8_t hubId = 0xFF;
    uint8_t hubNbPorts = 0xFF;
    uint8_t cnInUsed = 0xFF;
    uint8_t cnOutUsed = 0xFF;
    uint8_t cnInReal = 0xFF;
    uint8_t cnOutReal = 0xFF;
    uint8_t cableIdx = 0xFF;
    uint8_t similarDevIdx = 0xFF;
    uint16_t epSizeIn = 0xFFFF;
    uint16_t epSizeOut = 0xFFFF;
    char name[17] = {};
    uint32_t vidPid = 0xFFFFFFFF;

    void reset() { *this = _connectedUsbDevInfos(); }
    bool isConnected() const { return devId != -1; }
};

constexpr int kConnectedUsbRecords = 48;
