#pragma once
#include <cstdint>

// Command types of the maker's SysEx protocol (low four bits of frame byte 6).
enum CommandType : uint8_t
{
    System = 0,
    Query = 1,
    Read = 2,
    Write = 3,
    Firmware = 4,
};

// Kind byte of Read and Write commands. Scoped by a namespace because several of these names
// are also the names of pages (Mapper, Lfo); the values stay plain integers for the frame bytes.
namespace SettingCategory
{
enum : uint8_t
{
    Router = 0,
    FilterChannels = 1,
    FilterStatus = 2,
    Mapper = 3,
    PresetSetting = 4,
    TrsType = 5,
    Sync24 = 6,
    PresetNames = 7,
    UsbDevPorts = 8,
    UsbPortReservation = 9,
    PowerDown = 10,
    UserCurves = 11,
    Lfo = 12,
    UsbProductName = 13,
};
} // namespace SettingCategory

namespace SystemKind
{
constexpr uint8_t RestartBootloader = 1;
constexpr uint8_t FactoryReset = 2;
constexpr uint8_t StartReports = 6;
constexpr uint8_t StopReports = 7;
constexpr uint8_t DescriptorDump = 8;
} // namespace SystemKind

namespace QueryKind
{
constexpr uint8_t Identify = 0;
constexpr uint8_t LumaCore = 1;
constexpr uint8_t UsbHostDeviceReport = 2;
constexpr uint8_t DeviceDescriptor = 3;
constexpr uint8_t ConfigDescriptor = 4;
constexpr uint8_t VendorString = 6;
constexpr uint8_t ProductString = 7;
constexpr uint8_t InfoString = 8;
constexpr uint8_t SettingsReset = 9;
constexpr uint8_t ErrorStatus = 10;
} // namespace QueryKind

namespace FirmwareKind
{
constexpr uint8_t Start = 0;
constexpr uint8_t Erase = 1;
constexpr uint8_t SetAddress = 3;
constexpr uint8_t ProgramRow = 4;
constexpr uint8_t Finish = 6;
constexpr uint8_t Failure = 7;
} // namespace FirmwareKind

// Result codes shared by the builder, the parser and the transfer engine.
namespace Result
{
constexpr int Ok = 0;
constexpr int NothingToSend = 115;
constexpr int Timeout = 118;
constexpr int FirmwareUpgradeFailed = 121;
constexpr int BuildFailure = 122;
constexpr int CountIndexOrGate = 124;
constexpr int Length = 125;
constexpr int Checksum = 126;
constexpr int NoSuchCommand = 127;
} // namespace Result

// Words per settings block: the count byte of Read and Write (0 for categories without a block).
constexpr int wordCountForCategory(int category)
{
    constexpr int counts[] = {1, 1, 1, 6, 1, 1, 1, 4, 2, 2, 1, 32, 0, 6};
    return category >= 0 && category < 14 ? counts[category] : 0;
}

constexpr int kNumQueueRows = 17;
constexpr int kQueueRowSize = 256;
constexpr uint8_t kQueueEmpty = 0xFF;
constexpr int kRxSlots = 64;
constexpr int kRxMaxSysexData = 4096;
// A slot holds a whole frame: F0, up to 4096 data bytes and F7.
constexpr int kRxSlotSize = kRxMaxSysexData + 2;
constexpr uint8_t kAnswerBit = 0x40;
