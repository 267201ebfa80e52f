// The settings image as pages see it: the current preset and its blocks, and the resets.
#include "device/core/MidiController.h"

using namespace SettingCategory;

namespace
{
// The current preset lives in the low five bits of presetSetting.
constexpr uint32_t kCurrentPresetBits = 0x1F;
}

LinkContext MidiController::getLinkContext() const
{
    return {selectedProduct, firmwareVersion, deviceFirmwareVersion};
}

int MidiController::getCurrentPreset() const
{
    // Bits 0-4 may name up to 32 presets; the image holds 16 slots, and no product has more.
    return (int)(snvSettings.presetSetting & kCurrentPresetBits) % SnvCapacity::kPresets;
}

bool MidiController::setCurrentPreset(int slot)
{
    if (slot < 0 || slot >= SnvCapacity::kPresets)
        return false;
    // Only the low five bits are replaced, and the other presetSetting bits are kept.
    snvSettings.presetSetting = (snvSettings.presetSetting & ~kCurrentPresetBits) | (uint32_t)slot;
    return true;
}

uint32_t& MidiController::currentRouterWord(int port)
{
    // An out-of-range port gets a scratch word that is zeroed on each call, so writes through it
    // reach no preset.
    if (port < 0 || port >= SnvCapacity::kPorts)
        return scratchWord = 0;
    return snvSettings.router[getCurrentPreset()][port];
}

uint16_t& MidiController::currentFilterChannels(int direction)
{
    if (direction < 0 || direction >= SnvCapacity::kPortDirections)
        return scratchValue = 0;
    return snvSettings.filterChannels[getCurrentPreset()][direction];
}

uint32_t& MidiController::currentFilterStatus(int direction)
{
    if (direction < 0 || direction >= SnvCapacity::kPortDirections)
        return scratchWord = 0;
    return snvSettings.filterStatus[getCurrentPreset()][direction];
}

std::span<uint32_t, SnvCapacity::kMapperWords> MidiController::currentMapper(int mapper)
{
    if (mapper < 0 || mapper >= SnvCapacity::kMappers)
    {
        // An out-of-range mapper likewise gets a scratch block that is zeroed on each call.
        scratchMapper.fill(0);
        return scratchMapper;
    }
    return std::span<uint32_t, SnvCapacity::kMapperWords>(snvSettings.mapper[getCurrentPreset()][mapper],
                                                          SnvCapacity::kMapperWords);
}

uint32_t& MidiController::currentTrsTypeWord()
{
    return snvSettings.trsType[getCurrentPreset()];
}

uint32_t& MidiController::currentSync24Word()
{
    return snvSettings.sync24[getCurrentPreset()];
}

uint32_t& MidiController::currentPowerDownWord()
{
    return snvSettings.powerDown[getCurrentPreset()];
}

void MidiController::resetCategoryToDefaults(uint8_t category, bool allPresets)
{
    // An unknown category resets nothing, and -1 asks the row to reset every preset.
    if (const auto* row = SettingCategories::find(category))
        row->reset(snvSettings, getLinkContext(), allPresets ? -1 : getCurrentPreset());
}

void MidiController::resetSettingsToDefaults(bool allPresets)
{
    SettingCategories::resetAll(snvSettings, getLinkContext(), allPresets ? -1 : getCurrentPreset());
}
