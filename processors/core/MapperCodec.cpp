/*
 * Packs an editor state into a mapper's six 32-bit words and unpacks it again. Every write is a
 * masked field update, so bits no control owns, and fields whose box is empty, keep their block
 * value. Encoding applies the enabling rules to the state before writing, and decoding applies
 * them after reading, so both directions return the rules' control states. Reset copies the
 * firmware's factory words into selected slots, and `mapperIndicesToTransfer` lists the mappers an
 * exchange queues.
 */
#include "processors/core/MapperCodec.h"

#include <algorithm>

#include "device/core/FactoryDefaults.h"
#include "processors/core/MapperInputs.h"
#include "processors/core/MapperStatus.h"

namespace MapperCodec
{
namespace
{
using namespace MapperStatus;

// cfg1
constexpr int kInCodeShift = 0;
// cfg1 layout: input code in bits 0-3, channel min 4-7, channel max 8-11, output code 20-23,
// output channel or transposition amount 24-27, flags in 28-30.
constexpr int kInChannelMinShift = 4;
constexpr int kInChannelMaxShift = 8;
constexpr int kOutCodeShift = 20;
constexpr int kOutChannelShift = 24;
constexpr int kKeepOriginalBit = 28;
constexpr int kTransposeChannelBit = 29;
constexpr int kTransposeUpBit = 30;
// cfg2
constexpr int kChannelFollowBit = 0;
// Skip takes cfg2 bits 9-15. It is clamped to kMaxSkip on both write and read.
constexpr int kSkipShift = 9;
constexpr int kSkipWidth = 7;
// Transposition amounts: items 0..14 are +15..+1, item 15 is 0, items 16..30 are -1..-15.
constexpr int kZeroTransposeItem = 15;

// The cfg2 bits of one value.
struct ValueBits
{
    // Each member is a bit position, or the low bit of a field, in cfg2 or in the range words.
    int follow, useOtherInput, invert, compressExpand, curve, userCurveShift;
    int outMinShift, outMaxShift, inMinShift, inMaxShift; // in words 0 and 1
};
// Value 1's ranges are the high halves (16, 24) and value 2's the low halves (0, 8). The 2-bit
// user curve sits at 17-18 or 21-22, just above its curve bit.
constexpr ValueBits kValue1{1, 3, 5, 7, 16, 17, 16, 24, 16, 24};
constexpr ValueBits kValue2{2, 4, 6, 8, 20, 21, 0, 8, 0, 8};

uint32_t field(uint32_t word, int shift, int width)
{
    // Example: field(0x12345678, 8, 8) gives 0x56.
    return (word >> shift) & ((1u << width) - 1u);
}

void setField(uint32_t& word, int shift, int width, uint32_t value)
{
    const uint32_t mask = ((1u << width) - 1u) << shift;
    // The value is masked after shifting, so bits above `width` never reach neighbouring fields.
    word = (word & ~mask) | ((value << shift) & mask);
}

void setBit(uint32_t& word, int bit, bool on)
{
    setField(word, bit, 1, on ? 1u : 0u);
}

bool bit(uint32_t word, int b)
{
    return field(word, b, 1) != 0;
}

// A box value into its byte; an empty box (-1) leaves the byte as it is.
void putByte(uint32_t& word, int shift, int value)
{
    if (value >= 0)
        setField(word, shift, 8, (uint32_t)value);
}

void encodeValue(const MapperValueUi& v, const ValueBits& b, Words w, FirmwareVersion fw)
{
    putByte(w[kInVal1Val2], b.inMinShift, v.inMin);
    putByte(w[kInVal1Val2], b.inMaxShift, v.inMax);
    uint32_t& cfg2 = w[kCfg2];
    // With follow on, the output bytes keep their stored value.
    if (v.follow)
        setBit(cfg2, b.follow, true);
    else
    {
        setBit(cfg2, b.follow, false);
        putByte(w[kOutVal1Val2], b.outMinShift, v.outMin);
        putByte(w[kOutVal1Val2], b.outMaxShift, v.outMax);
    }
    // The curve bit is cleared when the value follows or when the firmware has no user curves,
    // even if the editor has the curve on.
    setBit(cfg2, b.curve, !v.follow && v.curve && FirmwareGates::hasUserCurves(fw));
    // The curve choice is kept while the curve is off, so switching it on again finds it.
    if (v.userCurve >= 0)
        setField(cfg2, b.userCurveShift, 2, (uint32_t)v.userCurve);
    setBit(cfg2, b.compressExpand, v.compressExpand);
    setBit(cfg2, b.useOtherInput, v.useOtherInput);
    setBit(cfg2, b.invert, v.invert);
}

void decodeValue(MapperValueUi& v, const ValueBits& b, ConstWords w)
{
    // Every field is read whatever follow says, so stored output bytes come back into the boxes.
    v.inMin = (int)field(w[kInVal1Val2], b.inMinShift, 8);
    v.inMax = (int)field(w[kInVal1Val2], b.inMaxShift, 8);
    v.outMin = (int)field(w[kOutVal1Val2], b.outMinShift, 8);
    v.outMax = (int)field(w[kOutVal1Val2], b.outMaxShift, 8);
    const uint32_t cfg2 = w[kCfg2];
    v.follow = bit(cfg2, b.follow);
    v.useOtherInput = bit(cfg2, b.useOtherInput);
    v.invert = bit(cfg2, b.invert);
    v.compressExpand = bit(cfg2, b.compressExpand);
    v.curve = bit(cfg2, b.curve);
    v.userCurve = (int)field(cfg2, b.userCurveShift, 2);
}

void encodeChannel(const MapperUiState& ui, uint32_t& cfg1, uint32_t& cfg2)
{
    // With channel follow on, transposition is cleared and the output channel field is kept as
    // stored.
    setBit(cfg2, kChannelFollowBit, ui.channelFollow);
    if (ui.channelFollow)
    {
        setBit(cfg1, kTransposeChannelBit, false);
        return;
    }
    setBit(cfg1, kTransposeChannelBit, ui.transposeChannel);
    // An empty output channel box leaves the field and the up bit as they are.
    if (ui.outChannel < 0)
        return;
    if (!ui.transposeChannel)
    {
        setField(cfg1, kOutChannelShift, 4, (uint32_t)ui.outChannel);
        return;
    }
    // Example: item 12 gives up with amount 3, item 20 gives down with amount 5. Item 15 counts as
    // up with amount 0.
    const bool up = ui.outChannel <= kZeroTransposeItem;
    const int amount = up ? kZeroTransposeItem - ui.outChannel : ui.outChannel - kZeroTransposeItem;
    setField(cfg1, kOutChannelShift, 4, (uint32_t)amount);
    setBit(cfg1, kTransposeUpBit, up);
}
} // namespace

MapperRules::ControlStates updateMapperStructFromUi(MapperUiState& ui, const MapperContext& ctx, Words w)
{
    auto states = MapperRules::applyEnablingRules(ui, ctx);
    const auto fw = ctx.firmware;
    const bool transpose = ui.inputMessage == kNotesTranspose;

    uint32_t& cfg1 = w[kCfg1];
    uint32_t& cfg2 = w[kCfg2];
    // Input and output codes depend on the firmware, so the same item can store a different code.
    setField(cfg1, kInCodeShift, 4, (uint32_t)inputMessageCode(ui.inputMessage, fw));
    setField(cfg2, kSkipShift, kSkipWidth, (uint32_t)std::min(ui.skip, MapperRules::kMaxSkip));
    // Keep original is never stored in transpose mode.
    setBit(cfg1, kKeepOriginalBit, ui.keepOriginal && !transpose);
    if (ui.inChannelMin >= 0)
        setField(cfg1, kInChannelMinShift, 4, (uint32_t)ui.inChannelMin);
    if (ui.inChannelMax >= 0)
        setField(cfg1, kInChannelMaxShift, 4, (uint32_t)ui.inChannelMax);
    // Transpose mode stores output code 0.
    setField(cfg1, kOutCodeShift, 4, transpose ? 0u : (uint32_t)outputMessageCode(ui.outputMessage, fw));
    encodeChannel(ui, cfg1, cfg2);
    encodeValue(ui.value1, kValue1, w, fw);
    encodeValue(ui.value2, kValue2, w, fw);
    // cfg3 and cfg4 are written from the input checkboxes by MapperInputs.
    MapperInputs::wordsFromChecks(ctx, ui, w[kCfg3], w[kCfg4]);
    return states;
}

MapperUiState updateUiFromMapperStruct(ConstWords w, const MapperContext& ctx,
                                       MapperRules::ControlStates* states)
{
    const auto fw = ctx.firmware;
    MapperUiState ui;
    const uint32_t cfg1 = w[kCfg1];
    const uint32_t cfg2 = w[kCfg2];
    MapperInputs::checksFromWords(ctx, w[kCfg3], w[kCfg4], ui);
    // Codes go back through the same firmware mapping used when writing.
    ui.inputMessage = inputMessageFromCode((int)field(cfg1, kInCodeShift, 4), fw);
    ui.outputMessage = outputMessageFromCode((int)field(cfg1, kOutCodeShift, 4), fw);
    ui.skip = std::min((int)field(cfg2, kSkipShift, kSkipWidth), MapperRules::kMaxSkip);
    ui.keepOriginal = bit(cfg1, kKeepOriginalBit);
    ui.inChannelMin = (int)field(cfg1, kInChannelMinShift, 4);
    ui.inChannelMax = (int)field(cfg1, kInChannelMaxShift, 4);
    ui.channelFollow = bit(cfg2, kChannelFollowBit);
    ui.transposeChannel = bit(cfg1, kTransposeChannelBit);
    const int amount = (int)field(cfg1, kOutChannelShift, 4);
    // The inverse of `encodeChannel`: up with amount 3 gives item 12, down with amount 5 gives
    // item 20.
    if (ui.transposeChannel)
        ui.outChannel =
            bit(cfg1, kTransposeUpBit) ? kZeroTransposeItem - amount : kZeroTransposeItem + amount;
    else
        ui.outChannel = amount;
    decodeValue(ui.value1, kValue1, w);
    decodeValue(ui.value2, kValue2, w);
    // The rules run on the decoded state before it is returned. Their control states are passed
    // out only when a pointer is given.
    const auto applied = MapperRules::applyEnablingRules(ui, ctx);
    if (states != nullptr)
        *states = applied;
    return ui;
}

bool isMapperActive(ConstWords w)
{
    // A mapper with any input bit set counts as active.
    return w[kCfg3] != 0 || w[kCfg4] != 0;
}

int getNbRemappersOfConnectedDevice(const LinkContext& link)
{
    return link.mappers();
}

void resetMapperStrucToDefault(SnvSettings& s, FirmwareVersion fw, int currentPreset, bool allPresets,
                               int mapper)
{
    // One default block is built for this firmware and copied into every selected slot.
    uint32_t words[SnvCapacity::kMapperWords];
    FactoryDefaults::mapperDefaultWords(fw, words);
    for (int p = 0; p < SnvCapacity::kPresets; ++p)
    {
        if (!allPresets && p != currentPreset)
            continue;
        // Mapper -1 selects every mapper index; any other value selects only the mapper with that
        // index.
        for (int m = 0; m < SnvCapacity::kMappers; ++m)
            if (mapper == -1 || mapper == m)
                std::copy(std::begin(words), std::end(words), std::begin(s.mapper[p][m]));
    }
}

bool mapperResetResetsCurves(FirmwareVersion fw)
{
    return FirmwareGates::hasUserCurves(fw);
}

std::vector<int> mapperIndicesToTransfer(const LinkContext& link, bool currentOnly, int currentTab)
{
    std::vector<int> indices;
    if (!FirmwareGates::hasMappers(link.mainFirmware))
        return indices;
    const int count = getNbRemappersOfConnectedDevice(link);
    if (currentOnly)
    {
        // A tab outside the product's mapper range gives an empty list.
        if (currentTab >= 0 && currentTab < count)
            indices.push_back(currentTab);
        return indices;
    }
    for (int i = 0; i < count; ++i)
        indices.push_back(i);
    return indices;
}
} // namespace MapperCodec
