#include "app/PageTable.h"

#include "device/protocol/ProtocolTypes.h"
#include "device/ui/Settings.h"
#include "firmware/ui/Upgrader.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "processors/ui/Lfo.h"
#include "processors/ui/Mapper.h"

#include "app/MainComponent.h"

using namespace SettingCategory;

namespace
{
template <typename Page> juce::Component* makePage(MainComponent& main)
{
    return new Page(&main);
}

// The Settings page shows the option words, and is released by the first answer of any read of
// the full read after a connection.
// clang-format off
const PageRow kRows[] = {
    // key, tab, page, offered,
    //   locked while sent, enabled while writing, enabled by read answers, enabled by write answers, rebuilt by reads,
    //   reset rank, mode without product, usable with bootloader
    {"Filter", "MIDI Filter", makePage<Filter>, true,
        {FilterChannels, FilterStatus, PresetSetting}, {},
        {FilterChannels, FilterStatus, PresetSetting}, {FilterChannels, FilterStatus, PresetSetting}, {},
        2, 1, false},
    {"Mapper", "MIDI Mapper", makePage<::Mapper>, true,
        {SettingCategory::Mapper, PresetSetting}, {},
        {SettingCategory::Mapper, PresetSetting}, {SettingCategory::Mapper, PresetSetting}, {},
        3, 1, false},
    {"RouterMidi", "MIDI Router", makePage<RouterMidi>, true,
        {Router, PresetSetting}, {UsbDevPorts, UsbPortReservation},
        {Router, PresetSetting, UsbDevPorts, UsbPortReservation}, {Router, PresetSetting, UsbDevPorts, UsbPortReservation},
        {Router, PresetSetting, UsbDevPorts, UsbPortReservation},
        1, 1, false},
    {"Lfo", "MIDI LFO", makePage<::Lfo>, false, {}, {}, {}, {}, {}, -1, 1, false},
    {"AudioRouter", "Audio Router", nullptr, false, {}, {}, {}, {}, {}, -1, 1, false},
    {"Upgrader", "Firmware", makePage<Upgrader>, true, {}, {}, {}, {}, {}, -1, 1, true},
    {"Settings", "Settings", makePage<Settings>, true,
        {PresetSetting, TrsType, Sync24, PowerDown}, {},
        {Router, FilterChannels, FilterStatus, SettingCategory::Mapper, PresetSetting, TrsType, Sync24, PowerDown, UsbProductName},
        {Router, FilterChannels, FilterStatus, SettingCategory::Mapper, PresetSetting, TrsType, Sync24, PowerDown},
        {},
        0, 2, false},
};
// clang-format on

constexpr CategorySet kQuietReads{UsbDevPorts, UsbPortReservation};
} // namespace

namespace PageTable
{
std::span<const PageRow> rows()
{
    return kRows;
}

const PageRow* find(const juce::String& key)
{
    for (const auto& row : kRows)
        if (key == row.key)
            return &row;
    return nullptr;
}

bool isQuietRead(uint8_t category)
{
    return kQuietReads.contains(category);
}
} // namespace PageTable
