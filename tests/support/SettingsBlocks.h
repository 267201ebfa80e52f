#pragma once
#include "device/protocol/ProtocolTypes.h"
#include "device/core/SnvSettings.h"
#include "sim/SimBlocks.h"
#include "sim/SimProductTable.h"
#include "sim/SimulatedProduct.h"

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Compares the tool's settings image with a simulated product block by block: both sides are
// seen as "the values of category C, entry I, preset P" as the wire carries them, so neither
// side's storage layout leaks into the other. Entry counts come from the product's own table.
namespace testing_support
{
struct BlockRef
{
    int category = 0;
    int index = 0;
    int preset = 0; // used by per-preset categories only
};

using BlockValues = std::vector<uint32_t>;
using BlockSource = std::function<BlockValues(const BlockRef&)>;
// Mismatch descriptions by category.
using BlockMismatches = std::map<int, std::vector<std::string>>;

inline bool longReservationForm(float mainFirmwareVersion)
{
    return (double)mainFirmwareVersion > 3.35;
}

inline const char* categoryName(int category)
{
    static const char* const names[] = {
        "Router",    "FilterChannels", "FilterStatus", "Mapper",        "PresetSetting",
        "TrsType",   "Sync24",         "PresetNames",  "UsbDevPorts",   "UsbPortReservation",
        "PowerDown", "UserCurves",     "Lfo",          "UsbProductName"};
    return category >= 0 && category < 14 ? names[category] : "?";
}

// Per-preset categories of one preset.
inline void addPresetBlocks(std::vector<BlockRef>& refs, const SimProductTable::Model& m, float mainFw,
                            int preset, bool powerDown)
{
    for (int i = 0; i < m.ports(); ++i)
        refs.push_back({SettingCategory::Router, i, preset});
    for (int i = 0; i < 2 * m.ports(); ++i)
    {
        refs.push_back({SettingCategory::FilterChannels, i, preset});
        refs.push_back({SettingCategory::FilterStatus, i, preset});
    }
    for (int i = 0; i < m.mapperCount(mainFw); ++i)
        refs.push_back({SettingCategory::Mapper, i, preset});
    if (m.trsOutputs > 0)
        refs.push_back({SettingCategory::TrsType, 0, preset});
    if (m.sync24Port >= 0)
        refs.push_back({SettingCategory::Sync24, 0, preset});
    if (powerDown)
        refs.push_back({SettingCategory::PowerDown, 0, preset});
}

// What a full read brings over, with the product's current preset: the firmware gates of the
// read and the product's own counts.
inline std::vector<BlockRef> fullReadBlocks(const SimProductTable::Model& m, float mainFw, float deviceFw,
                                            int preset)
{
    std::vector<BlockRef> refs;
    if (mainFw >= 1.05f)
        refs.push_back({SettingCategory::PresetSetting, 0, 0});
    addPresetBlocks(refs, m, mainFw, preset, m.powerDown && mainFw > 3.75f);
    if (mainFw >= 2.75f)
        for (int p = 0; p < m.presets; ++p)
            refs.push_back({SettingCategory::PresetNames, p, 0});
    if (mainFw >= 2.85f)
        for (int i = 0; i < SimStorage::kUsbPortRecords; ++i)
            refs.push_back({SettingCategory::UsbDevPorts, i, 0});
    if (mainFw >= 3.05f)
        for (int i = 0; i < 2 * m.hostSlots; ++i)
            refs.push_back({SettingCategory::UsbPortReservation, i, 0});
    if (deviceFw > 6.95f)
        refs.push_back({SettingCategory::UsbProductName, 0, 0});
    return refs;
}

// Every block the product keeps, in all its presets.
inline std::vector<BlockRef> allBlocks(const SimProductTable::Model& m, float mainFw)
{
    std::vector<BlockRef> refs = {{SettingCategory::PresetSetting, 0, 0}};
    for (int p = 0; p < m.presets; ++p)
        addPresetBlocks(refs, m, mainFw, p, m.powerDown);
    for (int p = 0; p < m.presets; ++p)
        refs.push_back({SettingCategory::PresetNames, p, 0});
    for (int c = 0; c < m.userCurves; ++c)
        refs.push_back({SettingCategory::UserCurves, c, 0});
    for (int i = 0; i < SimStorage::kUsbPortRecords; ++i)
        refs.push_back({SettingCategory::UsbDevPorts, i, 0});
    for (int i = 0; i < 2 * m.hostSlots; ++i)
        refs.push_back({SettingCategory::UsbPortReservation, i, 0});
    refs.push_back({SettingCategory::UsbProductName, 0, 0});
    return refs;
}

// The tool's side. The only place in the tests that knows how the tool's image is laid out.
inline BlockValues toolBlock(const SnvSettings& s, const BlockRef& r)
{
    const int p = r.preset;
    const int i = r.index;
    const bool presetOk = p >= 0 && p < SnvCapacity::kPresets;
    auto words = [](const uint32_t* w, int n) { return BlockValues(w, w + n); };
    switch (r.category)
    {
    case SettingCategory::Router:
        if (presetOk && i >= 0 && i < SnvCapacity::kPorts)
            return {s.router[p][i]};
        break;
    case SettingCategory::FilterChannels:
        if (presetOk && i >= 0 && i < SnvCapacity::kPortDirections)
            return {s.filterChannels[p][i]};
        break;
    case SettingCategory::FilterStatus:
        if (presetOk && i >= 0 && i < SnvCapacity::kPortDirections)
            return {s.filterStatus[p][i]};
        break;
    case SettingCategory::Mapper:
        if (presetOk && i >= 0 && i < SnvCapacity::kMappers)
            return words(s.mapper[p][i], SnvCapacity::kMapperWords);
        break;
    case SettingCategory::PresetSetting:
        return {s.presetSetting};
    case SettingCategory::TrsType:
        if (presetOk)
            return {s.trsType[p]};
        break;
    case SettingCategory::Sync24:
        if (presetOk)
            return {s.sync24[p]};
        break;
    case SettingCategory::PowerDown:
        if (presetOk)
            return {s.powerDown[p]};
        break;
    case SettingCategory::PresetNames:
        if (i >= 0 && i < SnvCapacity::kPresets)
            return words(s.presetNames[i], SnvCapacity::kPresetNameWords);
        break;
    case SettingCategory::UsbDevPorts:
        if (i >= 0 && i < SnvCapacity::kUsbDevPorts)
            return {s.usbDevPorts[i].word0, s.usbDevPorts[i].word1};
        break;
    case SettingCategory::UsbPortReservation:
        if (i >= 0 && i < SnvCapacity::kUsbReservations)
        {
            // Not masked: in the short form the tool must hold exactly the byte that came.
            return {s.usbPortReservation[i].word, s.usbPortReservation[i].value};
        }
        break;
    case SettingCategory::UserCurves:
        if (i >= 0 && i < SnvCapacity::kUserCurves)
            return words(s.userCurves[i], SnvCapacity::kCurveWords);
        break;
    case SettingCategory::UsbProductName:
        return words(s.usbProductName, SnvCapacity::kUsbProductNameWords);
    default:
        break;
    }
    return {};
}

inline BlockSource toolBlocks(const SnvSettings& image)
{
    return [&image](const BlockRef& r) { return toolBlock(image, r); };
}

// The product's side from any storage of its own (its live storage or its default image).
inline BlockSource productBlocks(const SimStorage& storage, float mainFw)
{
    return [&storage, mainFw](const BlockRef& r)
    {
        SimBlocks::Values v;
        SimBlocks::get(storage, r.category, r.index, r.preset, longReservationForm(mainFw), v);
        return v;
    };
}

// The product's side, live.
inline BlockSource productBlocks(const SimulatedProduct& product)
{
    return [&product](const BlockRef& r) { return product.getBlock(r.category, r.index, r.preset); };
}

inline std::string describeValues(const BlockValues& v)
{
    std::ostringstream o;
    o << std::hex << "{";
    for (size_t i = 0; i < v.size(); ++i)
        o << (i ? " " : "") << v[i];
    o << "}";
    return o.str();
}

inline BlockMismatches compareBlocks(const std::vector<BlockRef>& refs, const BlockSource& tool,
                                     const BlockSource& product)
{
    BlockMismatches mismatches;
    for (const auto& r : refs)
    {
        const auto t = tool(r);
        const auto d = product(r);
        if (t != d || d.empty())
            mismatches[r.category].push_back(
                std::string(categoryName(r.category)) + " " + std::to_string(r.index) + " preset " +
                std::to_string(r.preset) + ": tool " + describeValues(t) + ", product " + describeValues(d));
    }
    return mismatches;
}

// A readable summary: the number of mismatches per category and the first few of each.
inline std::string describeMismatches(const BlockMismatches& mismatches, size_t perCategory = 3)
{
    std::string text;
    for (const auto& [category, lines] : mismatches)
    {
        text += std::string(categoryName(category)) + ": " + std::to_string(lines.size()) +
                (lines.size() == 1 ? " block differs\n" : " blocks differ\n");
        for (size_t i = 0; i < lines.size() && i < perCategory; ++i)
            text += "  " + lines[i] + "\n";
    }
    return text;
}
} // namespace testing_support
