/*
 * Moves one entry of a settings category between SimStorage and a flat list of 32-bit values.
 * countByte gives how many values an entry holds, layout and encodedLength give their widths on
 * the wire, and entryCount gives how many entries a model serves. get and put choose the storage
 * field by category, then check the index; per-preset categories are read from and written to the
 * preset record picked by the preset argument, the others from the shared fields. Every
 * out-of-range index or preset yields false instead of touching storage.
 */
#include "sim/SimBlocks.h"

#include "device/protocol/ProtocolTypes.h"

#include <algorithm>

using namespace SettingCategory;

namespace SimBlocks
{
namespace
{
// Negative indexes are rejected before the cast, so -1 cannot wrap to a huge size_t.
template <typename T> bool inRange(const T& container, int index)
{
    return index >= 0 && (size_t)index < container.size();
}

// The preset record of a per-preset category, or nullptr.
template <typename Storage> auto* presetOf(Storage& s, int preset)
{
    // A pointer into the storage, so put writes through it in place.
    return inRange(s.presets, preset) ? &s.presets[(size_t)preset] : nullptr;
}

template <typename Array> void copyOut(const Array& words, Values& out)
{
    out.assign(std::begin(words), std::end(words));
}

// The sizes must match exactly; on a mismatch the target is left unchanged.
template <typename Array> bool copyIn(Array& words, const Values& values)
{
    if (values.size() != std::size(words))
        return false;
    std::copy(values.begin(), values.end(), std::begin(words));
    return true;
}
} // namespace

// The number of values in one entry's block, e.g. 6 for a mapper and 32 for a user curve.
int countByte(int category)
{
    switch (category)
    {
    case Router:
    case FilterChannels:
    case FilterStatus:
    case PresetSetting:
    case TrsType:
    case Sync24:
    case PowerDown:
        return 1;
    case UsbDevPorts:
    case UsbPortReservation:
        return 2;
    case PresetNames:
        return 4;
    case Mapper:
    case UsbProductName:
        return 6;
    case UserCurves:
        return 32;
    default:
        return 0;
    }
}

// Every category is all five-byte words except channel filters and the reservation value: the
// short reservation form is {Word, Byte7}, the long one {Word, Int16}.
std::vector<Width> layout(int category, bool longReservationForm)
{
    switch (category)
    {
    case FilterChannels:
        return {Width::Int16};
    case UsbPortReservation:
        return {Width::Word, longReservationForm ? Width::Int16 : Width::Byte7};
    default:
        return std::vector<Width>((size_t)countByte(category), Width::Word);
    }
}

// Sums 5, 3 or 1 bytes per value: a mapper is 6 × 5 = 30, a long reservation 5 + 3 = 8, a short
// one 5 + 1 = 6.
int encodedLength(int category, bool longReservationForm)
{
    int n = 0;
    for (auto w : layout(category, longReservationForm))
        n += w == Width::Word ? 5 : w == Width::Int16 ? 3 : 1;
    return n;
}

// Filters come two per port, so a model with 4 ports serves 8 filter entries; reservations come
// two per host slot.
int entryCount(const SimProductTable::Model& model, int category, float mainFirmwareVersion)
{
    switch (category)
    {
    case Router:
        return model.ports();
    case FilterChannels:
    case FilterStatus:
        return 2 * model.ports();
    case Mapper:
        return model.mapperCount(mainFirmwareVersion);
    case PresetSetting:
    case TrsType:
    case Sync24:
    case PowerDown:
    case UsbProductName:
        return 1;
    case PresetNames:
        return model.presets;
    case UsbDevPorts:
        return SimStorage::kUsbPortRecords;
    case UsbPortReservation:
        return 2 * model.hostSlots;
    case UserCurves:
        return model.userCurves;
    default:
        return 0;
    }
}

bool isPerPreset(int category)
{
    switch (category)
    {
    case Router:
    case FilterChannels:
    case FilterStatus:
    case Mapper:
    case TrsType:
    case Sync24:
    case PowerDown:
        return true;
    default:
        return false;
    }
}

// p stays null for categories outside a preset and is dereferenced only in per-preset cases, which
// returned already when it is null.
bool get(const SimStorage& s, int category, int index, int preset, bool longReservationForm, Values& out)
{
    // Cleared first, so a false return always leaves out empty.
    out.clear();
    const auto* p = presetOf(s, preset);
    if (isPerPreset(category) && p == nullptr)
        return false;
    switch (category)
    {
    case Router:
        if (!inRange(p->router, index))
            return false;
        out = {p->router[(size_t)index]};
        return true;
    case FilterChannels:
        if (!inRange(p->channelFilters, index))
            return false;
        out = {p->channelFilters[(size_t)index]};
        return true;
    case FilterStatus:
        if (!inRange(p->statusFilters, index))
            return false;
        out = {p->statusFilters[(size_t)index]};
        return true;
    case Mapper:
        if (!inRange(p->mappers, index))
            return false;
        copyOut(p->mappers[(size_t)index], out);
        return true;
    case PresetSetting:
        if (index != 0)
            return false;
        out = {s.presetWord};
        return true;
    case TrsType:
        if (index != 0)
            return false;
        out = {p->trsTypes};
        return true;
    case Sync24:
        if (index != 0)
            return false;
        out = {p->sync24};
        return true;
    case PowerDown:
        if (index != 0)
            return false;
        out = {p->powerDown};
        return true;
    case PresetNames:
        // Preset names are indexed by entry, not by the current preset.
        if (!inRange(s.presets, index))
            return false;
        copyOut(s.presets[(size_t)index].name, out);
        return true;
    case UsbDevPorts:
        if (!inRange(s.usbPortRecords, index))
            return false;
        out = {s.usbPortRecords[(size_t)index].vidPid, s.usbPortRecords[(size_t)index].mask};
        return true;
    case UsbPortReservation:
    {
        if (!inRange(s.reservations, index))
            return false;
        const auto& r = s.reservations[(size_t)index];
        // The short form carries the value's low seven bits only.
        out = {r.vidPid, longReservationForm ? r.value : (uint32_t)(r.value & 0x7F)};
        return true;
    }
    case UserCurves:
        if (!inRange(s.curves, index))
            return false;
        copyOut(s.curves[(size_t)index], out);
        return true;
    case UsbProductName:
        if (index != 0)
            return false;
        copyOut(s.usbProductName, out);
        return true;
    default:
        return false;
    }
}

bool put(SimStorage& s, int category, int index, int preset, bool longReservationForm, const Values& values)
{
    auto* p = presetOf(s, preset);
    if (isPerPreset(category) && p == nullptr)
        return false;
    // Rejects a wrong value count before values[0] is read.
    if (values.size() != (size_t)countByte(category))
        return false;
    const uint32_t v = values[0];
    switch (category)
    {
    case Router:
        if (!inRange(p->router, index))
            return false;
        p->router[(size_t)index] = v;
        return true;
    case FilterChannels:
        if (!inRange(p->channelFilters, index))
            return false;
        // Only the low 16 bits of a channel filter are kept.
        p->channelFilters[(size_t)index] = (uint16_t)v;
        return true;
    case FilterStatus:
        if (!inRange(p->statusFilters, index))
            return false;
        p->statusFilters[(size_t)index] = v;
        return true;
    case Mapper:
        return inRange(p->mappers, index) && copyIn(p->mappers[(size_t)index], values);
    case PresetSetting:
        if (index != 0)
            return false;
        s.presetWord = v;
        return true;
    case TrsType:
        if (index != 0)
            return false;
        p->trsTypes = v;
        return true;
    case Sync24:
        if (index != 0)
            return false;
        p->sync24 = v;
        return true;
    case PowerDown:
        if (index != 0)
            return false;
        p->powerDown = v;
        return true;
    case PresetNames:
        return inRange(s.presets, index) && copyIn(s.presets[(size_t)index].name, values);
    case UsbDevPorts:
        if (!inRange(s.usbPortRecords, index))
            return false;
        // The first value is the VID/PID word, the second the mask.
        s.usbPortRecords[(size_t)index] = {values[0], values[1]};
        return true;
    case UsbPortReservation:
        if (!inRange(s.reservations, index))
            return false;
        // Keeps 16 bits in the long form and 7 in the short one: 0x1234 is stored as 0x1234 or
        // 0x34.
        s.reservations[(size_t)index] = {
            values[0], (uint16_t)(longReservationForm ? values[1] & 0xFFFF : values[1] & 0x7F)};
        return true;
    case UserCurves:
        return inRange(s.curves, index) && copyIn(s.curves[(size_t)index], values);
    case UsbProductName:
        return index == 0 && copyIn(s.usbProductName, values);
    default:
        return false;
    }
}
} // namespace SimBlocks
