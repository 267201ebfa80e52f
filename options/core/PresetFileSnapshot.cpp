/*
 * Decides whether a preset slot differs from what its file last held, without changing the image
 * or the snapshots. It checks the name, the option words, the routers, the filters and the mappers
 * in a fixed order and returns the first kind of difference it finds. Each check covers only what
 * a file for this device and firmware would carry, so a value the file cannot hold never marks the
 * preset as modified.
 */
#include "options/core/PresetFileSnapshot.h"
#include "options/core/PresetNameRules.h"

#include <algorithm>

namespace
{
// Low five bits of presetSetting, left out of the comparison; e.g. 0x23 and 0x21 XOR to 0x02,
// which this mask clears, so the two count as equal.
constexpr uint32_t kPresetNumberBits = 0x1F;

// Compares the half-open range [first, end) element by element; an empty range gives false.
template <typename T> bool anyDiffers(const T* a, const T* b, int first, int end)
{
    for (int i = first; i < end; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}
} // namespace

PresetDifference presetDifferenceFromFile(const juce::String& nameText, const SnvSettings& s, int slot,
                                          const PresetSnapshots& snapshots, const PresetDevice& device)
{
    // The name is checked before the slot, so an invalid name gives InvalidName for any slot; the
    // slot bound also guards every slot index below.
    if (!PresetNameRules::checkIfPresetNameIsValid(nameText).valid || slot < 0 ||
        slot >= SnvCapacity::kPresets)
        return PresetDifference::InvalidName;

    const auto& file = snapshots.slots[(size_t)slot];
    const auto& options = snapshots.options;
    if (nameText != file.name)
        return PresetDifference::Name;
    // Only what a file carries on this firmware counts: an option word the file cannot hold would
    // otherwise mark the preset as changed for good.
    const auto fw = device.firmware;
    if (FirmwareGates::hasPresets(fw) &&
        ((s.presetSetting ^ options.presetSetting) & ~kPresetNumberBits) != 0)
        return PresetDifference::PresetSetting;
    if (device.hasMidiTrs && s.trsType[slot] != options.trsType)
        return PresetDifference::TrsType;
    if (device.hasSync24 && s.sync24[slot] != options.sync24)
        return PresetDifference::Sync24;
    if (device.hasPowerDown && FirmwareGates::hasPowerDown(fw) && s.powerDown[slot] != options.powerDown)
        return PresetDifference::PowerDown;

    // Ports are capped at the image's capacity; a device with zero ports skips the router and
    // filter checks entirely.
    const int n = std::min(device.ports, SnvCapacity::kPorts);
    if (n >= 1)
    {
        if (anyDiffers(s.router[slot], file.router, 0, n))
            return PresetDifference::Router;
        // With output filters each port has an input and an output entry, so 4 ports compare 8
        // filter entries; otherwise only the first 4.
        const int directions = FirmwareGates::hasOutputFilters(fw) ? 2 * n : n;
        if (anyDiffers(s.filterChannels[slot], file.filterChannels, 0, directions))
            return PresetDifference::FilterChannels;
        if (anyDiffers(s.filterStatus[slot], file.filterStatus, 0, directions))
            return PresetDifference::FilterStatus;
    }

    if (FirmwareGates::hasMappers(fw))
    {
        // The clamp keeps a negative or oversized mapper count within the snapshot's array.
        const int m = std::clamp(device.mappers, 0, SnvCapacity::kMappers);
        for (int i = 0; i < m; ++i)
            if (!std::equal(std::begin(s.mapper[slot][i]), std::end(s.mapper[slot][i]),
                            std::begin(file.mapper[i])))
                return PresetDifference::Mapper;
    }
    return PresetDifference::None;
}
