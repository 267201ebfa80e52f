/*
 * Builds the factory-default settings image: reference velocity curves, per-preset routing, mapper
 * and filter words, preset names and free USB records. The four curves are 128-point byte tables
 * packed at compile time into 32-bit words, four points per word with the first point in the top
 * byte. Per-preset functions take a slot index or -1 for all slots through forPresets, and
 * applyAll clears the whole image before calling each of them in turn. Routing comes from the
 * product catalogue entry: each router row is a bitmask of the output ports that the row's port
 * feeds.
 */
#include "device/core/FactoryDefaults.h"
#include "device/protocol/ProductCatalogue.h"

#include <algorithm>

namespace FactoryDefaults
{
namespace
{
// One point for each input velocity 0..127; four points per word gives SnvCapacity::kCurveWords
// words per curve.
constexpr int kCurvePoints = 128;

// Row c is curve c, and entry k is its output velocity for input velocity k.
constexpr uint8_t kReferencePoints[SnvCapacity::kUserCurves][kCurvePoints] = {
    {
        0,   2,   4,   6,   8,   10,  12,  14,  15,  17,  19,  21,  23,  25,  26,  28,  30,  32,  33,
        35,  37,  38,  40,  42,  43,  45,  47,  48,  50,  51,  53,  54,  56,  57,  59,  60,  62,  63,
        64,  66,  67,  69,  70,  71,  73,  74,  75,  76,  78,  79,  80,  81,  82,  84,  85,  86,  87,
        88,  89,  90,  91,  92,  93,  95,  96,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 105,
        106, 107, 108, 109, 109, 110, 111, 112, 112, 113, 114, 114, 115, 115, 116, 117, 117, 118, 118,
        119, 119, 120, 120, 121, 121, 122, 122, 122, 123, 123, 123, 124, 124, 124, 125, 125, 125, 125,
        126, 126, 126, 126, 126, 126, 127, 127, 127, 127, 127, 127, 127, 127,
    },
    {
        0,  1,  2,  2,  3,  4,   4,   5,   5,   5,   6,   6,   7,   8,   9,   9,   10,  10,  10, 10, 11, 12,
        13, 13, 14, 15, 15, 15,  16,  17,  18,  18,  19,  20,  20,  21,  21,  22,  22,  23,  24, 25, 25, 26,
        26, 27, 29, 29, 30, 30,  30,  32,  32,  33,  34,  34,  35,  36,  37,  37,  38,  40,  40, 41, 42, 43,
        44, 45, 46, 46, 47, 49,  49,  50,  51,  51,  53,  54,  55,  56,  56,  58,  59,  61,  61, 62, 63, 64,
        65, 66, 67, 68, 69, 71,  71,  72,  73,  75,  76,  76,  77,  78,  80,  81,  82,  83,  84, 87, 88, 90,
        92, 93, 96, 97, 98, 100, 102, 105, 107, 108, 111, 112, 117, 118, 120, 122, 126, 127,
    },
    {
        0,   12,  20,  27,  30,  37,  40,  44,  46,  49,  54,  57,  59,  61,  64,  68,  70,  72,  73,
        75,  78,  80,  81,  82,  83,  86,  87,  89,  90,  91,  93,  95,  96,  97,  97,  99,  100, 101,
        102, 102, 104, 105, 105, 106, 107, 107, 108, 108, 109, 109, 110, 111, 112, 112, 112, 112, 113,
        114, 114, 114, 114, 115, 116, 116, 116, 117, 117, 117, 117, 117, 118, 118, 119, 119, 119, 119,
        120, 120, 120, 121, 121, 121, 121, 121, 121, 122, 122, 122, 122, 122, 122, 122, 122, 122, 123,
        123, 123, 123, 123, 123, 123, 123, 124, 124, 124, 124, 124, 124, 125, 125, 125, 125, 125, 125,
        125, 126, 126, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
    },
    {
        0,  0,  0,  0,  0,  1,  1,  1,  1,  2,  2,   2,   2,   3,   3,   3,   3,   4,   4,  4,  4,  5,
        5,  5,  5,  5,  6,  6,  6,  6,  7,  7,  7,   8,   8,   8,   9,   9,   9,   9,   10, 10, 10, 10,
        11, 11, 11, 12, 12, 12, 13, 14, 14, 15, 15,  15,  16,  16,  17,  17,  18,  19,  19, 20, 20, 21,
        22, 22, 23, 23, 24, 25, 25, 26, 27, 27, 29,  30,  30,  31,  32,  33,  34,  35,  36, 37, 38, 40,
        40, 42, 42, 44, 46, 47, 48, 49, 51, 53, 54,  56,  57,  58,  61,  63,  64,  66,  67, 71, 73, 75,
        76, 78, 82, 84, 86, 88, 91, 95, 97, 99, 102, 105, 109, 113, 116, 118, 122, 127,
    },
};

struct CurveTable
{
    // Members are zero-initialised, so makeCurveTable can build the table in a constant
    // expression.
    uint32_t words[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords] = {};
};

constexpr CurveTable makeCurveTable()
{
    CurveTable t;
    // Example: the first four points of curve 0 are 0, 2, 4, 6, so word 0 of curve 0 becomes
    // 0x00020406.
    for (int c = 0; c < SnvCapacity::kUserCurves; ++c)
        for (int j = 0; j < SnvCapacity::kCurveWords; ++j)
            t.words[c][j] = ((uint32_t)kReferencePoints[c][4 * j] << 24) |
                            ((uint32_t)kReferencePoints[c][4 * j + 1] << 16) |
                            ((uint32_t)kReferencePoints[c][4 * j + 2] << 8) |
                            (uint32_t)kReferencePoints[c][4 * j + 3];
    return t;
}

// Computed at compile time from the same byte table, so the packed words and
// referenceVelocityPoint always agree.
constexpr CurveTable kReferenceCurves = makeCurveTable();

// Calls fn(slot) for one preset slot or, with -1, for all of them; other values do nothing.
template <typename Fn> void forPresets(int preset, Fn fn)
{
    if (preset == -1)
    {
        for (int p = 0; p < SnvCapacity::kPresets; ++p)
            fn(p);
    }
    else if (preset >= 0 && preset < SnvCapacity::kPresets)
    {
        fn(preset);
    }
}

// Outputs outside 0..kRoutableOutputs-1 give 0, so such a route is dropped rather than shifted
// past the word; bit(3) is 0x8.
uint32_t bit(int output)
{
    return output >= 0 && output < SnvCapacity::kRoutableOutputs ? (1u << output) : 0u;
}

// Example: bitRange(0, 3) is 0x7; a count of 0 or less gives 0.
uint32_t bitRange(int first, int count)
{
    uint32_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= bit(first + i);
    return bits;
}

// Row r holds the outputs that port r routes to. Ports run 0..U-1, then V cables from U, the slot
// port at L when there is one, and D jacks from M. Rows are ORed into, so the caller must zero
// them first. Example with new firmware, U=1, V=2, no slot and nbMidi=4: D=2, M=3, rows 1 and 2
// become bit 3 and bit 4, jack rows 3 and 4 become 0x3 and 0x5, and USB row 0 becomes 0x18.
void defaultRoutingOfSlot(uint32_t* row, int productId, FirmwareVersion firmwareVersion)
{
    const auto* info = ProductCatalogue::mainProduct(productId);
    if (info == nullptr)
        return;

    const int U = info->nbUsb;
    const int V = info->nbVirtual;
    const bool slot = info->lumaCoreSlot >= 0;
    const int L = U + V;
    const int D = info->nbMidi - V - (slot ? 1 : 0);
    const int M = U + V + (slot ? 1 : 0);
    const bool old = !FirmwareGates::hasRoutingToAllHostSlots(firmwareVersion);
    const bool byNumber = info->legacyRoutingByNumber;
    const int rows = U + info->nbMidi; // never more than SnvCapacity::kPorts
    auto at = [&](int r) -> uint32_t&
    {
        // Writes outside the product's rows land in this scratch word, which is cleared on each
        // use and never read, so out-of-range routes vanish.
        static uint32_t sink;
        if (r >= 0 && r < rows && r < SnvCapacity::kPorts)
            return row[r];
        sink = 0;
        return sink;
    };

    // The slot starts routed to the first cable (port U) and to port 0.
    if (slot)
        at(L) = bit(U) | bit(0);

    // Jack k pairs with virtual cable k only where that cable exists: with more jacks than cables
    // (product 6), port U + k is a jack, and writing its row as a cable's would wipe the routing
    // of jack k - V.
    for (int k = 0; k < D; ++k)
    {
        const bool cable = k < V;
        if (cable)
        {
            at(U + k) = bit(M + k);
            // Old firmware with legacy numbering also routes cable k back to USB port k.
            if (old && byNumber)
                at(U + k) |= bit(k);
        }
        const uint32_t toCable = cable ? bit(U + k) : 0u;
        // Old firmware sends jack k only to USB port k; newer firmware sends it to every USB port.
        if (old)
            at(M + k) = toCable | bit(k);
        else
            at(M + k) = toCable | bitRange(0, U);
        // The jack and the slot route to each other; the OR makes repeating the slot's part for
        // every k harmless.
        if (slot)
        {
            at(M + k) |= bit(L);
            at(L) |= bit(M + k);
            if (!old)
                at(L) |= bitRange(0, U);
        }
    }

    // With old firmware, cables with no matching jack go to USB port l, or to l - D without legacy
    // numbering; for example V=3 and D=1 map cables 1 and 2 to ports 0 and 1.
    if (old && V > D)
        for (int l = D; l < V; ++l)
            at(U + l) = byNumber ? bit(l) : bit(l - D);

    if (slot)
        at(U) |= bit(L);

    // USB rows: legacy numbering pairs USB port l with jack l and cable l where they exist;
    // otherwise each USB row feeds every jack and the slot.
    for (int l = 0; l < U; ++l)
    {
        if (old && byNumber)
        {
            if (l < D)
                at(l) = bit(M + l);
            if (l < V)
                at(l) |= bit(U + l);
        }
        else
        {
            if (old && l < D)
                at(l) = bit(U + D + l);
            at(l) |= bitRange(M, D);
            if (slot)
                at(l) |= bit(L);
        }
    }
}
} // namespace

// Binds to the compile-time words, so callers read the same storage that applyReferenceCurves
// copies from.
const uint32_t (&referenceVelocityCurve)[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords] =
    kReferenceCurves.words;

uint8_t referenceVelocityPoint(int curve, int k)
{
    if (curve < 0 || curve >= SnvCapacity::kUserCurves || k < 0 || k >= kCurvePoints)
        return 0;
    return kReferencePoints[curve][k];
}

void applyDefaultRouting(SnvSettings& s, int productId, FirmwareVersion firmwareVersion, int preset)
{
    forPresets(preset,
               [&](int p)
               {
                   // The row is cleared first because defaultRoutingOfSlot ORs into it and, for a
                   // product not in the catalogue, leaves it all zero.
                   std::fill(std::begin(s.router[p]), std::end(s.router[p]), 0u);
                   defaultRoutingOfSlot(s.router[p], productId, firmwareVersion);
               });
}

void mapperDefaultWords(FirmwareVersion firmwareVersion, uint32_t words[SnvCapacity::kMapperWords])
{
    words[0] = kMapperValueRanges;
    words[1] = kMapperValueRanges;
    // Only the third word depends on a firmware gate; words 4 and 5 are always 0.
    words[2] = FirmwareGates::hasMapperInputCodes(firmwareVersion) ? 0x00F00F0Fu : 0x00000F00u;
    words[3] = kMapperCfg2;
    words[4] = 0;
    words[5] = 0;
}

void applyMapperDefaults(SnvSettings& s, FirmwareVersion firmwareVersion, int preset)
{
    // Built once and then copied into every mapper of each selected slot.
    uint32_t words[SnvCapacity::kMapperWords];
    mapperDefaultWords(firmwareVersion, words);
    forPresets(preset,
               [&](int p)
               {
                   for (auto& mapper : s.mapper[p])
                       std::copy(std::begin(words), std::end(words), std::begin(mapper));
               });
}

void applyFilterDefaults(SnvSettings& s, int preset)
{
    forPresets(preset,
               [&](int p)
               {
                   // The channel and status filters of the slot are both cleared to 0.
                   std::fill(std::begin(s.filterChannels[p]), std::end(s.filterChannels[p]), (uint16_t)0);
                   std::fill(std::begin(s.filterStatus[p]), std::end(s.filterStatus[p]), 0u);
               });
}

void applyReferenceCurves(SnvSettings& s)
{
    for (int c = 0; c < SnvCapacity::kUserCurves; ++c)
        std::copy(std::begin(referenceVelocityCurve[c]), std::end(referenceVelocityCurve[c]),
                  s.userCurves[c]);
}

void applyDefaultPresetNames(SnvSettings& s, int productId)
{
    const auto* info = ProductCatalogue::mainProduct(productId);
    if (info == nullptr)
        return;
    // Capped at the image's slot count; names are 1-based, so slot 0 gets "Preset 1".
    const int n = std::min(info->nbPresets, SnvCapacity::kPresets);
    for (int p = 0; p < n; ++p)
        packName("Preset " + juce::String(p + 1), s.presetNames[p], SnvCapacity::kPresetNameWords);
}

void freeUsbDevPorts(SnvSettings& s)
{
    // Each record gets the free key with all cables enabled.
    for (auto& e : s.usbDevPorts)
        e = {kFreeKey, kAllCablesEnabled};
}

void resetPortReservations(SnvSettings& s)
{
    // Each reservation gets the free key and kNoCable.
    for (auto& e : s.usbPortReservation)
        e = {kFreeKey, kNoCable};
}

void applyAll(SnvSettings& s, int productId, FirmwareVersion firmwareVersion)
{
    // Resetting to a fresh SnvSettings first means members not set below keep the struct's own
    // defaults; for an unknown product, routing stays zero and preset names stay empty.
    s = SnvSettings();
    s.presetSetting = kPresetSetting;
    applyReferenceCurves(s);
    for (int p = 0; p < SnvCapacity::kPresets; ++p)
    {
        s.powerDown[p] = kPowerDown;
        s.trsType[p] = kTrsType;
        s.sync24[p] = kSync24;
    }
    applyDefaultRouting(s, productId, firmwareVersion, -1);
    applyFilterDefaults(s, -1);
    applyMapperDefaults(s, firmwareVersion, -1);
    applyDefaultPresetNames(s, productId);
    freeUsbDevPorts(s);
    resetPortReservations(s);
    // All zero words, which unpackName reads as an empty name.
    std::fill(std::begin(s.usbProductName), std::end(s.usbProductName), 0u);
}

void packName(const juce::String& name, uint32_t* words, int nWords)
{
    if (words == nullptr || nWords <= 0)
        return;
    // Zeroed first, so a short name is followed by 0 bytes, which unpackName treats as the end.
    // Example: "Ab" with nWords=1 gives 0x41620000.
    std::fill(words, words + nWords, 0u);
    // Longer names are cut to 4 * nWords characters, and each character keeps only its low seven
    // bits.
    const int n = std::min(name.length(), 4 * nWords);
    for (int i = 0; i < n; ++i)
        words[i / 4] |= ((uint32_t)name[i] & 0x7Fu) << (8 * (3 - i % 4));
}

juce::String unpackName(const uint32_t* words, int nWords)
{
    juce::String name;
    if (words == nullptr)
        return name;
    // A fully used buffer has no 0 byte, so all 4 * nWords characters are returned; nWords of 0 or
    // less gives an empty name.
    for (int i = 0; i < 4 * nWords; ++i)
    {
        const auto c = (juce::juce_wchar)((words[i / 4] >> (8 * (3 - i % 4))) & 0x7F);
        if (c == 0)
            break;
        name += juce::String::charToString(c);
    }
    return name;
}
} // namespace FactoryDefaults
