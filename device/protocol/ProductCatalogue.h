#pragma once
#include <cstdint>

// Everything that differs between Qz products, one record per product id.
namespace ProductCatalogue
{
constexpr int kNone = 255;
constexpr int kBootloader = 13;
constexpr int kNotIdentified = 0;
constexpr int kMaxMainProduct = 6;

struct MainProductInfo
{
    const char* displayName;    // "ZarnMIDI Pro"
    const char* deviceSideName; // "ZarnMIDI-Pro"
    const char* shortName;      // "Zarn"
    const char* catalogueKey;   // "zarnmidipro"
    const char* deviceSideCatalogueKey;
    uint8_t productByte;
    int nbMidi;    // non-USB MIDI ports per direction (virtual cables, LUMA Core slot, jacks)
    int nbUsb;     // USB host slots per direction
    int nbVirtual; // USB-C device virtual cables
    int nbPresets;
    int nbUserCurves;
    int nbMappers;         // with firmware before the extended mappers (FirmwareGates)
    int nbMappersExtended; // with firmware that has them
    int nbLfos;
    int nbTrs; // -1 = no TRS type selection
    int firstTrs;
    int sync24Idx; // -1 = no Sync-24 output
    bool hasPowerDown;
    bool singleButton;
    // Default routing of firmware before routing to all host slots pairs jack, virtual cable and
    // host slot of the same number (instead of feeding spare cables to the first host slots).
    bool legacyRoutingByNumber;
    int lumaCoreSlot; // index of the LUMA Core port among the non-USB ports, -1 = none
    uint32_t fwStart, fwEnd;
    uint32_t deviceSideFwStart, deviceSideFwEnd;
};

// Record of main product 1..6, or nullptr.
const MainProductInfo* mainProduct(int productId);

bool isMainProduct(int productId);
bool isDeviceSideProduct(int productId);

// Main product behind a main or device-side id (1..6), or 0.
int mainProductOf(int productId);

// SysEx product byte of any id; 0 for ids without one.
uint8_t productByteForId(int productId);

// Inverse of productByteForId for the twelve controller bytes; 0 for any other byte.
int productIdForByte(int productByte);

bool isDeviceSideByte(int productByte);
bool isMainByte(int productByte);

// Firmware window of an id: application start and end (first address after the area).
struct FirmwareWindow
{
    uint32_t start = 0, end = 0;
    int64_t size() const { return (int64_t)end - (int64_t)start; }
};
FirmwareWindow firmwareWindow(int productId);
} // namespace ProductCatalogue
