#pragma once
#include <cstdint>

// What the simulated product knows about each model of the family, kept apart from the tool's own
// catalogue so that a wrong count or byte on either side shows up in an end-to-end test.
namespace SimProductTable
{
// Application area of one controller's flash: start and end (first address after the area). An
// end of 0 means the model has no published window, so every address falls outside it.
struct FlashWindow
{
    uint32_t start = 0;
    uint32_t end = 0;
    int64_t size() const { return (int64_t)end - (int64_t)start; }
    bool contains(uint32_t address) const { return address >= start && address < end; }
};

struct Model
{
    int id;                             // main product id, 1..6
    const char* displayName;            // "ZarnMIDI Pro"
    const char* deviceSideName;         // "ZarnMIDI-Pro": port names and the default USB product name
    const char* shortName;              // "Zarn": bracket tag of the port names
    const char* catalogueKey;           // firmware catalogue key of the main controller
    const char* deviceSideCatalogueKey; // ... and of the device-side controller
    uint8_t mainByte;                   // SysEx product byte of the main controller
    uint8_t deviceSideByte;             // ... and of the device-side controller
    int hostSlots;                      // USB host slots per direction
    int virtualCables;                  // cables of the USB-C device connector
    bool lumaCoreSlot;                  // a Bluetooth module slot after the virtual cables
    int midiJacks;                      // DIN and TRS jacks
    int presets;
    int mappers;     // below the firmware that adds more
    int moreMappers; // 0, or the count from firmware 4.5 on
    int userCurves;
    int trsOutputs;       // 0 when the model has no TRS type selection
    int firstTrsJackPort; // MIDI port index (among non-host ports) of the first TRS output
    int sync24Port;       // MIDI port index of the Sync-24 output, -1 = none
    bool powerDown;
    bool singleButton;
    int builtInHubPorts; // sockets of the model's own hub; 0 = no built-in hub
    FlashWindow mainFlash;
    FlashWindow deviceSideFlash;

    // Every port that is not a host slot: virtual cables, the LUMA Core slot, the jacks.
    int nonHostPorts() const { return virtualCables + (lumaCoreSlot ? 1 : 0) + midiJacks; }
    // Ports per direction (router entries); port directions are twice as many.
    int ports() const { return hostSlots + nonHostPorts(); }
    // Mappers with a main firmware version number (major.minor + 0.005).
    int mapperCount(float firmwareVersion) const;
    // Storage the model keeps for mappers, whatever firmware it runs.
    int mapperCapacity() const { return moreMappers > mappers ? moreMappers : mappers; }
};

constexpr int kFirstModel = 1;
constexpr int kLastModel = 6;

// The model with main product id 1..6, or nullptr.
const Model* find(int productId);
// The model whose main or device-side controller has this product byte, or nullptr.
const Model* findByByte(uint8_t productByte);
} // namespace SimProductTable
