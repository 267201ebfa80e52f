/*
 * Builds the settings image a simulated product model holds after a factory reset. image() shapes
 * a SimStorage for the model and gives every preset the same routing rows from routing(), the same
 * mapper words from mapperWords(), fixed TRS types and a numbered name from presetName(). It then
 * copies in the reference velocity curves packed by referenceCurveWords() and marks USB port
 * records and reservations free. routing() and mapperWords() depend on the firmware version, so
 * one model gives different images on either side of their version thresholds. bit() and bits()
 * turn port numbers into routing masks, dropping any port that does not fit in a 32-bit word.
 */
#include "sim/SimFactoryDefaults.h"

namespace SimFactoryDefaults
{
namespace
{
// One output value per input velocity 0..127; referenceCurveWords packs four of them into each
// word.
constexpr int kCurvePoints = 128;
// A routing row is a single 32-bit word, so output ports 32 and above cannot be represented.
constexpr int kWordBits = 32;

// Velocity in, velocity out: the four curves a product ships with.
constexpr uint8_t kReferenceCurves[SimStorage::kUserCurves][kCurvePoints] = {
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

// Ports that are negative or 32 and above give 0 instead of an undefined shift, so callers can OR
// any port in without checking it first; e.g. bit(3) = 0x8, bit(32) = 0.
uint32_t bit(int outputPort)
{
    return outputPort >= 0 && outputPort < kWordBits ? 1u << outputPort : 0u;
}

// Zero or negative counts give 0, and ports past 31 drop out; e.g. bits(30, 4) = 0xC0000000.
uint32_t bits(int firstPort, int count)
{
    uint32_t b = 0;
    for (int i = 0; i < count; ++i)
        b |= bit(firstPort + i);
    return b;
}
} // namespace

// Ports are numbered host slots 0..U-1, then virtual cables U..U+V-1, then the optional Bluetooth
// slot L, then MIDI jacks from M; row[p] is the mask of outputs that input p feeds. The row is
// sized by model.ports(), and at() uses vector::at, so an index past that throws
// std::out_of_range.
std::vector<uint32_t> routing(const SimProductTable::Model& model, float firmwareVersion)
{
    const int U = model.hostSlots;
    const int V = model.virtualCables;
    const int D = model.midiJacks;
    const bool slot = model.lumaCoreSlot;
    const int L = U + V;                  // the Bluetooth slot
    const int M = U + V + (slot ? 1 : 0); // MIDI jack 1
    // Versions carry +0.005, so 4.2 arrives as 4.205 and counts as old, while 4.3 arrives as 4.305
    // and does not.
    const bool old = (double)firmwareVersion < 4.25;
    const bool pelv = model.id == 4;

    // Ports not written below keep 0, which means they route nowhere.
    std::vector<uint32_t> row((size_t)model.ports(), 0u);
    auto at = [&row](int port) -> uint32_t& { return row.at((size_t)port); };

    // The Bluetooth input feeds output port U, the first port after the host slots, and host slot
    // 0.
    if (slot)
        at(L) = bit(U) | bit(0);

    for (int k = 0; k < D; ++k)
    {
        // A jack without a virtual cable of the same number has no cable row to fill: that port
        // is another jack, whose own routing stays.
        if (k < V)
        {
            // Cable k is paired with jack k; on old firmware, model 4 also sends it to host slot
            // k.
            at(U + k) = bit(M + k);
            if (old && pelv)
                at(U + k) |= bit(k);
        }
        // On new firmware the jack feeds every host slot, e.g. with U = 2 it gets bits(0, 2) =
        // 0b11; on old firmware it feeds only host slot k.
        at(M + k) = bit(U + k) | (old ? bit(k) : bits(0, U));
        if (slot)
        {
            // Bluetooth is paired both ways with each jack; repeating the OR on each pass changes
            // nothing.
            at(M + k) |= bit(L);
            at(L) |= bit(M + k);
            if (!old)
                at(L) |= bits(0, U);
        }
    }

    // Older firmware sends the spare virtual cables to host slots.
    if (old && V > D)
        for (int l = D; l < V; ++l)
            at(U + l) = pelv ? bit(l) : bit(l - D);

    // This mirrors the Bluetooth-to-port-U route set at the start, so port U also sends back to
    // Bluetooth.
    if (slot)
        at(U) |= bit(L);

    for (int l = 0; l < U; ++l)
    {
        // On old firmware, model 4 sends host slot l only to jack l and cable l; the continue
        // skips the all-jacks and Bluetooth bits given to other models.
        if (old && pelv)
        {
            if (l < D)
                at(l) = bit(M + l);
            if (l < V)
                at(l) |= bit(U + l);
            continue;
        }
        // Port U+D+l is the cable that the older-firmware cable loop sends back to host slot l
        // when V > D + l; e.g. with U = 2, D = 2 and V = 4, slot 0 gets port 4.
        if (old && l < D)
            at(l) = bit(U + D + l);
        // Every host slot also feeds all D jacks on every firmware, except in the model 4
        // old-firmware case handled above.
        at(l) |= bits(M, D);
        if (slot)
            at(l) |= bit(L);
    }
    return row;
}

// The result is two range words, two configuration words and two zero words. Worked values: cfg2
// is always 0x5A000187; cfg1 is 0x00F00F0F for version 3.405 and 0x00000F00 for version 3.305.
std::array<uint32_t, 6> mapperWords(float firmwareVersion)
{
    // Value ranges: input and output, value 1 in the top half, value 2 below, each min 0, max 127.
    constexpr uint32_t ranges = (127u << 24) | (0u << 16) | (127u << 8) | 0u;
    // Message codes: 15 means none from firmware 3.4 on, 0 before. Channels 1..16 in.
    const uint32_t noMessage = (double)firmwareVersion > 3.35 ? 15u : 0u;
    const uint32_t cfg1 = noMessage | (0u << 4) | (15u << 8) | (noMessage << 20);
    // Channel, value 1 and value 2 follow the input, both values compress/expand, 0x5A on top.
    const uint32_t cfg2 = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 7) | (1u << 8) | (0x5Au << 24);
    // No input port: the mapper is inactive.
    return {ranges, ranges, cfg1, cfg2, 0u, 0u};
}

// An out-of-range curve or velocity gives 0 instead of reading outside the table;
// referenceCurveWords relies on this for any positions past 127.
uint8_t referenceCurvePoint(int curve, int velocity)
{
    if (curve < 0 || curve >= SimStorage::kUserCurves || velocity < 0 || velocity >= kCurvePoints)
        return 0;
    return kReferenceCurves[curve][velocity];
}

// Word j holds points 4j..4j+3 with the lowest velocity in the top byte: p[4j] << 24 | p[4j+1] <<
// 16 | p[4j+2] << 8 | p[4j+3]. An out-of-range curve gives all-zero words.
std::array<uint32_t, SimStorage::kCurveWords> referenceCurveWords(int curve)
{
    // The words start at zero because the loop only ORs bytes in.
    std::array<uint32_t, SimStorage::kCurveWords> words{};
    for (int j = 0; j < SimStorage::kCurveWords; ++j)
        for (int b = 0; b < 4; ++b)
            words[(size_t)j] |= (uint32_t)referenceCurvePoint(curve, 4 * j + b) << (8 * (3 - b));
    return words;
}

// Index 0 gives "Preset 1"; packName keeps at most 16 characters.
std::array<uint32_t, 4> presetName(int presetIndex)
{
    return packName<4>("Preset " + std::to_string(presetIndex + 1));
}

SimStorage image(const SimProductTable::Model& model, float firmwareVersion)
{
    // shapedFor sizes presets, mappers, curves and records for the model; the loops below
    // overwrite each element of them.
    SimStorage s = SimStorage::shapedFor(model);
    s.presetWord = kPresetWord;
    // Routing and mapper words are computed once and copied into every preset.
    const auto router = routing(model, firmwareVersion);
    const auto mapper = mapperWords(firmwareVersion);
    for (size_t p = 0; p < s.presets.size(); ++p)
    {
        auto& preset = s.presets[p];
        preset.router = router;
        for (auto& m : preset.mappers)
            m = mapper;
        preset.trsTypes = kTrsTypes;
        preset.sync24 = 0;
        preset.powerDown = 0;
        preset.name = presetName((int)p);
    }
    for (int c = 0; c < SimStorage::kUserCurves; ++c)
        s.curves[(size_t)c] = referenceCurveWords(c);
    // Each USB port record is marked free for all cables, and each reservation is marked free with
    // no cable.
    for (auto& r : s.usbPortRecords)
        r = {kFreeKey, kAllCables};
    for (auto& r : s.reservations)
        r = {kFreeKey, kNoCable};
    // A zero block: the device-side controller shows its default product name.
    s.usbProductName.fill(0u);
    return s;
}
} // namespace SimFactoryDefaults
