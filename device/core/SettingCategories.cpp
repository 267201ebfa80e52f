/*
 * Describes each setting category the product holds as one row of a constant table. Each row gives
 * its entry count for the connected product and firmware, whether the category can be reached at
 * all (gate) and during the full read (inFullRead), and the byte length of one entry's block on
 * the wire. It also says how to encode, decode and reset that entry in SnvSettings. LinkContext
 * supplies the product's port, mapper, preset and curve counts, each 0 with no product. indexLimit
 * turns these into the number of entries actually queued, and find, all and resetAll hand the rows
 * to callers.
 */
#include "device/core/SettingCategories.h"

#include "device/core/FactoryDefaults.h"
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"

#include <algorithm>
#include <type_traits>

using namespace SettingCategory;
using namespace SysexEncoding;

int LinkContext::usbPorts() const
{
    const auto* p = product();
    return p != nullptr ? p->nbUsb : 0;
}

int LinkContext::ports() const
{
    const auto* p = product();
    // USB plus MIDI ports: 2 USB and 3 MIDI give 5, and the per-direction filter rows then have 10
    // entries.
    return p != nullptr ? p->nbUsb + p->nbMidi : 0;
}

int LinkContext::mappers() const
{
    const auto* p = product();
    if (p == nullptr)
        return 0;
    // The extended mapper count applies only when the main firmware passes the extended-mappers
    // gate.
    return FirmwareGates::hasExtendedMappers(mainFirmware) ? p->nbMappersExtended : p->nbMappers;
}

int LinkContext::presets() const
{
    const auto* p = product();
    return p != nullptr ? p->nbPresets : 0;
}

int LinkContext::userCurves() const
{
    const auto* p = product();
    return p != nullptr ? p->nbUserCurves : 0;
}

int SettingCategoryInfo::indexLimit(const LinkContext& c) const
{
    // The gate wins over everything: when it is false the row has 0 entries, whatever the product.
    // Otherwise entries is clamped to the table: 12 entries with capacity 8 give 8, and a negative
    // count gives 0.
    return gate(c) ? std::clamp(entries(c), 0, capacity) : 0;
}

namespace
{
using Ctx = LinkContext;
using Fw = FirmwareVersion;
using namespace SnvCapacity;

// A 32-bit word travels as 5 bytes carrying 4 + 7 + 7 + 7 + 7 bits, and a 16-bit value as 3 bytes
// carrying 2 + 7 + 7 bits, which keeps every byte below 0x80.
constexpr int kWordBytes = 5;
constexpr int kInt16Bytes = 3;

void putWords(uint8_t* out, const uint32_t* words, int n)
{
    // Word i starts at byte 5*i, so n words need 5*n bytes of out.
    for (int i = 0; i < n; ++i)
        assignWordToBufferNibbles(out + kWordBytes * i, words[i]);
}

void getWords(const uint8_t* in, uint32_t* words, int n)
{
    for (int i = 0; i < n; ++i)
        words[i] = wordFromBufferNibbles(in + kWordBytes * i);
}

// Calls fn(slot) for one preset slot or, with -1, for every slot.
template <typename Fn> void forPresets(int preset, Fn fn)
{
    // Any slot other than -1 and outside 0 to kPresets-1 does nothing.
    if (preset == -1)
        for (int p = 0; p < kPresets; ++p)
            fn(p);
    else if (preset >= 0 && preset < kPresets)
        fn(preset);
}

// Small row helpers: one entry, always or never reachable, and isMain, which is true only when a
// product is present.
int one(const Ctx&)
{
    return 1;
}
bool always(const Ctx&)
{
    return true;
}
bool never(const Ctx&)
{
    return false;
}
bool isMain(const Ctx& c)
{
    return c.product() != nullptr;
}

template <int Words> int wordsBlock(Fw)
{
    // The firmware argument is unused here: 2 words give 10 bytes for every firmware.
    return Words * kWordBytes;
}
constexpr auto wordBlock = wordsBlock<1>;

// The words of entry i of a table held once (PresetNames, UserCurves), or of the one block
// (UsbProductName, with i always 0).
template <auto Member, int Words> void encodeEntryWords(const SnvSettings& s, int, int i, Fw, uint8_t* out)
{
    // Chosen at compile time. When an element of Member is itself an array, Member is a table and
    // entry i is used, as for PresetNames. Otherwise Member is the word array itself and i is
    // ignored, as for UsbProductName.
    if constexpr (std::is_array_v<std::remove_reference_t<decltype((s.*Member)[0])>>)
        putWords(out, (s.*Member)[i], Words);
    else
        putWords(out, s.*Member, Words);
}
template <auto Member, int Words> void decodeEntryWords(SnvSettings& s, int, int i, Fw, const uint8_t* in)
{
    if constexpr (std::is_array_v<std::remove_reference_t<decltype((s.*Member)[0])>>)
        getWords(in, (s.*Member)[i], Words);
    else
        getWords(in, s.*Member, Words);
}

// The words of entry i of preset slot p (Mapper).
template <auto Member, int Words>
void encodePresetEntryWords(const SnvSettings& s, int p, int i, Fw, uint8_t* out)
{
    // Member[p][i] holds the Words words of entry i in preset slot p.
    putWords(out, (s.*Member)[p][i], Words);
}
template <auto Member, int Words>
void decodePresetEntryWords(SnvSettings& s, int p, int i, Fw, const uint8_t* in)
{
    getWords(in, (s.*Member)[p][i], Words);
}

// Zeroes one slot, or every slot, of a per-preset table (the filters).
template <auto Member> void zeroPresetTable(SnvSettings& s, const Ctx&, int preset)
{
    // Each slot's whole row of entries is set to 0; -1 zeroes every slot.
    forPresets(preset,
               [&](int p)
               {
                   auto& table = (s.*Member)[p];
                   std::fill(std::begin(table), std::end(table), 0);
               });
}

// One 32-bit word per entry and preset slot (Router, FilterStatus).
template <auto Member> void encodePresetWord(const SnvSettings& s, int p, int i, Fw, uint8_t* out)
{
    // Sends the single word at slot p, entry i, through its address.
    putWords(out, &(s.*Member)[p][i], 1);
}
template <auto Member> void decodePresetWord(SnvSettings& s, int p, int i, Fw, const uint8_t* in)
{
    getWords(in, &(s.*Member)[p][i], 1);
}

// One 32-bit option word per preset slot (TrsType, Sync24, PowerDown).
template <auto Member> void encodeOptionWord(const SnvSettings& s, int p, int, Fw, uint8_t* out)
{
    // One word per preset slot; the entry index is ignored because these rows have one entry.
    putWords(out, &(s.*Member)[p], 1);
}
template <auto Member> void decodeOptionWord(SnvSettings& s, int p, int, Fw, const uint8_t* in)
{
    getWords(in, &(s.*Member)[p], 1);
}
template <auto Member, uint32_t Default> void resetOptionWord(SnvSettings& s, const Ctx&, int preset)
{
    // Default goes into one slot or, with -1, into every slot.
    forPresets(preset, [&](int p) { (s.*Member)[p] = Default; });
}

// clang-format off
const SettingCategoryInfo kCategories[] = {
    {.category = Router, .name = "Router", .wordCount = 1, .capacity = kPorts,
     .perPreset = true, .fromQueue = true,
     .entries = [](const Ctx& c) { return c.ports(); },
     .gate = always,
     .inFullRead = always,
     .blockLength = wordBlock,
     .encode = encodePresetWord<&SnvSettings::router>,
     .decode = decodePresetWord<&SnvSettings::router>,
     .reset = [](SnvSettings& s, const Ctx& c, int preset)
     { FactoryDefaults::applyDefaultRouting(s, c.productId, c.mainFirmware, preset); }},

    {.category = FilterChannels, .name = "FilterChannels", .wordCount = 1, .capacity = kPortDirections,
     .perPreset = true, .fromQueue = true,
     .entries = [](const Ctx& c) { return 2 * c.ports(); },
     .gate = always,
     .inFullRead = always,
     .blockLength = [](Fw) { return kInt16Bytes; },
     .encode = [](const SnvSettings& s, int p, int i, Fw, uint8_t* out)
     { assignInt16ToBufferNibbles(out, s.filterChannels[p][i]); },
     .decode = [](SnvSettings& s, int p, int i, Fw, const uint8_t* in)
     { s.filterChannels[p][i] = int16FromBufferNibbles(in); },
     .reset = zeroPresetTable<&SnvSettings::filterChannels>},

    {.category = FilterStatus, .name = "FilterStatus", .wordCount = 1, .capacity = kPortDirections,
     .perPreset = true, .fromQueue = true,
     .entries = [](const Ctx& c) { return 2 * c.ports(); },
     .gate = always,
     .inFullRead = always,
     .blockLength = wordBlock,
     .encode = encodePresetWord<&SnvSettings::filterStatus>,
     .decode = decodePresetWord<&SnvSettings::filterStatus>,
     .reset = zeroPresetTable<&SnvSettings::filterStatus>},

    {.category = SettingCategory::Mapper, .name = "Mapper", .wordCount = kMapperWords, .capacity = kMappers,
     .perPreset = true, .fromQueue = true,
     .entries = [](const Ctx& c) { return c.mappers(); },
     .gate = always,
     .inFullRead = always,
     .blockLength = wordsBlock<kMapperWords>,
     .encode = encodePresetEntryWords<&SnvSettings::mapper, kMapperWords>,
     .decode = decodePresetEntryWords<&SnvSettings::mapper, kMapperWords>,
     .reset = [](SnvSettings& s, const Ctx& c, int preset)
     { FactoryDefaults::applyMapperDefaults(s, c.mainFirmware, preset); }},

    // Bits 0-4 are the current preset; bit 31 of a received word asks for a fresh read.
    {.category = PresetSetting, .name = "PresetSetting", .wordCount = 1, .capacity = 1,
     .leadsFullRead = true,
     .entries = one,
     .gate = always,
     .inFullRead = [](const Ctx& c) { return FirmwareGates::hasPresets(c.mainFirmware); },
     .blockLength = wordBlock,
     .encode = [](const SnvSettings& s, int, int, Fw, uint8_t* out) { putWords(out, &s.presetSetting, 1); },
     .decode = [](SnvSettings& s, int, int, Fw, const uint8_t* in)
     { s.presetSetting = wordFromBufferNibbles(in) & 0x7FFFFFFFu; },
     .reset = [](SnvSettings& s, const Ctx&, int) { s.presetSetting = FactoryDefaults::kPresetSetting; }},

    {.category = TrsType, .name = "TrsType", .wordCount = 1, .capacity = 1,
     .perPreset = true,
     .entries = one,
     .gate = always,
     .inFullRead = [](const Ctx& c) { return isMain(c) && c.product()->nbTrs > 0; },
     .blockLength = wordBlock,
     .encode = encodeOptionWord<&SnvSettings::trsType>,
     .decode = decodeOptionWord<&SnvSettings::trsType>,
     .reset = resetOptionWord<&SnvSettings::trsType, FactoryDefaults::kTrsType>},

    {.category = Sync24, .name = "Sync24", .wordCount = 1, .capacity = 1,
     .perPreset = true,
     .entries = one,
     .gate = always,
     .inFullRead = [](const Ctx& c) { return isMain(c) && c.product()->sync24Idx >= 0; },
     .blockLength = wordBlock,
     .encode = encodeOptionWord<&SnvSettings::sync24>,
     .decode = decodeOptionWord<&SnvSettings::sync24>,
     .reset = resetOptionWord<&SnvSettings::sync24, FactoryDefaults::kSync24>},

    {.category = PresetNames, .name = "PresetNames", .wordCount = kPresetNameWords, .capacity = kPresets,
     .fromQueue = true,
     .entries = [](const Ctx& c) { return c.presets(); },
     .gate = [](const Ctx& c) { return FirmwareGates::hasPresetNames(c.mainFirmware); },
     .inFullRead = [](const Ctx& c) { return FirmwareGates::hasPresetNames(c.mainFirmware); },
     .blockLength = wordsBlock<kPresetNameWords>,
     .encode = encodeEntryWords<&SnvSettings::presetNames, kPresetNameWords>,
     .decode = decodeEntryWords<&SnvSettings::presetNames, kPresetNameWords>,
     .reset = [](SnvSettings& s, const Ctx& c, int)
     { FactoryDefaults::applyDefaultPresetNames(s, c.productId); }},

    {.category = UsbDevPorts, .name = "UsbDevPorts", .wordCount = 2, .capacity = kUsbDevPorts,
     .fromQueue = true,
     .entries = [](const Ctx&) { return kUsbDevPorts; },
     .gate = always,
     .inFullRead = [](const Ctx& c) { return FirmwareGates::hasUsbDevPorts(c.mainFirmware); },
     .blockLength = wordsBlock<2>,
     .encode = [](const SnvSettings& s, int, int i, Fw, uint8_t* out)
     {
         // word0 fills bytes 0-4 and word1 bytes 5-9, the 10 bytes wordsBlock<2> gives.
         assignWordToBufferNibbles(out, s.usbDevPorts[i].word0);
         assignWordToBufferNibbles(out + kWordBytes, s.usbDevPorts[i].word1);
     },
     .decode = [](SnvSettings& s, int, int i, Fw, const uint8_t* in)
     {
         s.usbDevPorts[i].word0 = wordFromBufferNibbles(in);
         s.usbDevPorts[i].word1 = wordFromBufferNibbles(in + kWordBytes);
     },
     .reset = [](SnvSettings& s, const Ctx&, int) { FactoryDefaults::freeUsbDevPorts(s); }},

    // The entry's word, then its value: 16 bits from the firmware that has them, else 7 bits.
    {.category = UsbPortReservation, .name = "UsbPortReservation", .wordCount = 2,
     .capacity = kUsbReservations,
     .fromQueue = true,
     .entries = [](const Ctx& c) { return 2 * c.usbPorts(); },
     .gate = always,
     .inFullRead = [](const Ctx& c) { return FirmwareGates::hasUsbPortReservation(c.mainFirmware); },
     .blockLength = [](Fw fw)
     { return kWordBytes + (FirmwareGates::hasUsbPortReservationValue16(fw) ? kInt16Bytes : 1); },
     .encode = [](const SnvSettings& s, int, int i, Fw fw, uint8_t* out)
     {
         // The word fills bytes 0-4, then the value follows as 3 bytes or as 1 byte, so the block
         // is 8 or 6 bytes, matching blockLength.
         assignWordToBufferNibbles(out, s.usbPortReservation[i].word);
         // Without the 16-bit firmware only the low 7 bits go out: a value of 300 is sent as 300 &
         // 0x7F = 44.
         if (FirmwareGates::hasUsbPortReservationValue16(fw))
             assignInt16ToBufferNibbles(out + kWordBytes, s.usbPortReservation[i].value);
         else
             out[kWordBytes] = (uint8_t)(s.usbPortReservation[i].value & 0x7F);
     },
     .decode = [](SnvSettings& s, int, int i, Fw fw, const uint8_t* in)
     {
         s.usbPortReservation[i].word = wordFromBufferNibbles(in);
         // The same firmware test as in blockLength and encode chooses where the value ends, so
         // all three stay in step.
         s.usbPortReservation[i].value = FirmwareGates::hasUsbPortReservationValue16(fw)
                                             ? int16FromBufferNibbles(in + kWordBytes)
                                             : (uint16_t)(in[kWordBytes] & 0x7F);
     },
     .reset = [](SnvSettings& s, const Ctx&, int) { FactoryDefaults::resetPortReservations(s); }},

    {.category = PowerDown, .name = "PowerDown", .wordCount = 1, .capacity = 1,
     .perPreset = true,
     .entries = one,
     .gate = always,
     .inFullRead = [](const Ctx& c)
     { return isMain(c) && c.product()->hasPowerDown && FirmwareGates::hasPowerDown(c.mainFirmware); },
     .blockLength = wordBlock,
     .encode = encodeOptionWord<&SnvSettings::powerDown>,
     .decode = decodeOptionWord<&SnvSettings::powerDown>,
     .reset = resetOptionWord<&SnvSettings::powerDown, FactoryDefaults::kPowerDown>},

    // Read when the curve panel opens, not in the full read.
    {.category = UserCurves, .name = "UserCurves", .wordCount = kCurveWords, .capacity = kUserCurves,
     .fromQueue = true,
     .entries = [](const Ctx& c) { return c.userCurves(); },
     .gate = [](const Ctx& c) { return isMain(c) && FirmwareGates::hasUserCurves(c.mainFirmware); },
     .inFullRead = never,
     .blockLength = wordsBlock<kCurveWords>,
     .encode = encodeEntryWords<&SnvSettings::userCurves, kCurveWords>,
     .decode = decodeEntryWords<&SnvSettings::userCurves, kCurveWords>,
     .reset = [](SnvSettings& s, const Ctx&, int) { FactoryDefaults::applyReferenceCurves(s); }},

    // Held by the device-side controller, reached through the main one.
    {.category = UsbProductName, .name = "UsbProductName", .wordCount = kUsbProductNameWords, .capacity = 1,
     .fromQueue = true, .deviceSide = true,
     .entries = one,
     .gate = [](const Ctx& c)
     {
         // Reaching the name needs the device firmware to have it and the main firmware to allow
         // it. inFullRead tests only the first condition, but indexLimit still applies this gate,
         // so a full read queues 0 entries when the main firmware does not allow it.
         return isMain(c) && FirmwareGates::hasUsbProductName(c.deviceFirmware) &&
                FirmwareGates::allowsUsbProductName(c.mainFirmware);
     },
     .inFullRead = [](const Ctx& c) { return FirmwareGates::hasUsbProductName(c.deviceFirmware); },
     .blockLength = wordsBlock<kUsbProductNameWords>,
     .encode = encodeEntryWords<&SnvSettings::usbProductName, kUsbProductNameWords>,
     .decode = decodeEntryWords<&SnvSettings::usbProductName, kUsbProductNameWords>,
     .reset = [](SnvSettings& s, const Ctx&, int)
     { std::fill(std::begin(s.usbProductName), std::end(s.usbProductName), 0u); }},
};
// clang-format on
} // namespace

namespace SettingCategories
{
const SettingCategoryInfo* find(int category)
{
    // Linear search over the table; a category with no row gives nullptr.
    for (const auto& row : kCategories)
        if (row.category == category)
            return &row;
    return nullptr;
}

std::span<const SettingCategoryInfo> all()
{
    // A view of the static table, valid for the whole run of the program.
    return kCategories;
}

void resetAll(SnvSettings& s, const LinkContext& c, int preset)
{
    // Every row resets in table order; -1 resets every preset slot of the per-preset rows, and
    // rows without slots ignore the argument.
    for (const auto& row : kCategories)
        row.reset(s, c, preset);
}
} // namespace SettingCategories
