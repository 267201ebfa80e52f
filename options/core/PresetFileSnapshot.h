#pragma once
#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>

#include "device/core/SnvSettings.h"
#include "options/core/PresetDevice.h"

// What a preset's file held when it was last written or read, so that the preset bar can tell
// whether the preset has changed since. Sized like the image, so every port of every product is
// tracked.
struct PresetFileSnapshot
{
    juce::String name;
    uint32_t router[SnvCapacity::kPorts] = {};
    uint16_t filterChannels[SnvCapacity::kPortDirections] = {};
    uint32_t filterStatus[SnvCapacity::kPortDirections] = {};
    uint32_t mapper[SnvCapacity::kMappers][SnvCapacity::kMapperWords] = {};
};

// The option words last written to or read from any preset file: one set for all slots.
struct PresetOptionSnapshot
{
    uint32_t presetSetting = 0;
    uint32_t trsType = 0;
    uint32_t sync24 = 0;
    uint32_t powerDown = 0;
};

// Everything the preset bar keeps about its files' contents.
struct PresetSnapshots
{
    std::array<PresetFileSnapshot, SnvCapacity::kPresets> slots;
    PresetOptionSnapshot options;
};

// The first thing found that makes a preset differ from its file, in the order of the checks.
enum class PresetDifference
{
    InvalidName, // the name text is not a valid preset name: Save disabled, modified flag untouched
    None,        // Save disabled, modified flag cleared
    Name,
    PresetSetting, // bits other than the preset number
    TrsType,
    Sync24,
    PowerDown,
    Router,
    FilterChannels,
    FilterStatus,
    Mapper,
};

// Save enabled and the slot's modified flag set.
constexpr bool isModified(PresetDifference d)
{
    return d != PresetDifference::InvalidName && d != PresetDifference::None;
}

// Compares slot `slot` of the image and the name text of the preset selector with what the
// slot's file held. Only what a file of this product and firmware holds counts: its ports,
// mappers and option words, output filters and mappers only where the firmware has them. A slot
// outside the image gives InvalidName.
PresetDifference presetDifferenceFromFile(const juce::String& nameText, const SnvSettings& s, int slot,
                                          const PresetSnapshots& snapshots, const PresetDevice& device);
