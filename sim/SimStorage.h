#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/SimProductTable.h"

// The settings a simulated product keeps, shaped by its model: one entry per port, port direction,
// mapper and preset it has, and no more.
struct SimPresetStore
{
    std::vector<uint32_t> router;         // per input port: bit k routes to output port k
    std::vector<uint16_t> channelFilters; // per port direction, inputs first
    std::vector<uint32_t> statusFilters;  // per port direction, inputs first
    std::vector<std::array<uint32_t, 6>> mappers;
    uint32_t trsTypes = 0;
    uint32_t sync24 = 0;
    uint32_t powerDown = 0;
    std::array<uint32_t, 4> name{}; // 16 characters, first in the top byte of word 0

    bool operator==(const SimPresetStore&) const = default;
};

struct SimUsbPortRecord
{
    uint32_t vidPid = 0; // 0xFFFFFFFF = free record
    uint32_t mask = 0;   // bit 16+c: device input cable c used; bit c: device output cable c used

    bool operator==(const SimUsbPortRecord&) const = default;
};

struct SimReservation
{
    uint32_t vidPid = 0; // 0xFFFFFFFF = slot not reserved
    uint16_t value = 0;  // low byte cable, high byte similar-device index; 127 = no cable

    bool operator==(const SimReservation&) const = default;
};

struct SimStorage
{
    static constexpr int kUserCurves = 4;
    static constexpr int kCurveWords = 32;
    static constexpr int kUsbPortRecords = 16;
    static constexpr int kUsbProductNameWords = 6;

    uint32_t presetWord = 0; // current preset in bits 0-4, preset-change options above
    std::vector<SimPresetStore> presets;
    std::array<std::array<uint32_t, kCurveWords>, kUserCurves> curves{};
    std::array<SimUsbPortRecord, kUsbPortRecords> usbPortRecords{};
    std::vector<SimReservation> reservations;                    // host In slots, then host Out slots
    std::array<uint32_t, kUsbProductNameWords> usbProductName{}; // kept by the device-side controller

    // All zero, with the entries of the model.
    static SimStorage shapedFor(const SimProductTable::Model& model);
    bool hasShapeOf(const SimProductTable::Model& model) const;

    bool operator==(const SimStorage&) const = default;
};
