#pragma once
#include <cstdint>

// Capacities of the settings image. They cover the largest product (44 ports per direction,
// 24 host slots), so no entry of any product lands in another preset's or member's storage.
namespace SnvCapacity
{
constexpr int kPresets = 16;
constexpr int kPorts = 44;
constexpr int kPortDirections = 2 * kPorts;
constexpr int kMappers = 24;
constexpr int kMapperWords = 6;
constexpr int kUserCurves = 4;
constexpr int kCurveWords = 32;
constexpr int kPresetNameWords = 4; // 16 characters, first in the top byte of word 0
constexpr int kUsbDevPorts = 16;
constexpr int kUsbReservations = 48;
constexpr int kUsbProductNameWords = 6; // 24 characters, packed like preset names
// Router words carry one bit per output; outputs from 32 on cannot be routed.
constexpr int kRoutableOutputs = 32;
} // namespace SnvCapacity

struct UsbDevPortEntry
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
};

struct UsbPortReservationEntry
{
    uint32_t word = 0;
    uint16_t value = 0;
};

struct SnvSettings
{
    uint32_t presetSetting = 0;
    uint32_t userCurves[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords] = {};
    uint32_t powerDown[SnvCapacity::kPresets] = {};
    uint32_t trsType[SnvCapacity::kPresets] = {};
    uint32_t sync24[SnvCapacity::kPresets] = {};
    uint32_t router[SnvCapacity::kPresets][SnvCapacity::kPorts] = {};
    uint16_t filterChannels[SnvCapacity::kPresets][SnvCapacity::kPortDirections] = {};
    uint32_t filterStatus[SnvCapacity::kPresets][SnvCapacity::kPortDirections] = {};
    uint32_t mapper[SnvCapacity::kPresets][SnvCapacity::kMappers][SnvCapacity::kMapperWords] = {};
    uint32_t presetNames[SnvCapacity::kPresets][SnvCapacity::kPresetNameWords] = {};
    UsbDevPortEntry usbDevPorts[SnvCapacity::kUsbDevPorts] = {};
    UsbPortReservationEntry usbPortReservation[SnvCapacity::kUsbReservations] = {};
    uint32_t usbProductName[SnvCapacity::kUsbProductNameWords] = {};
};
