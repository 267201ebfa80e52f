#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "device/core/SettingCategories.h"
#include "device/core/SnvSettings.h"
#include "processors/core/MapperRules.h"
#include "processors/core/MapperUiState.h"

// A mapper's six words and the editor state they stand for.
//
// Word 0 `inVal1Val2` and word 1 `outVal1Val2` hold the value ranges (value 2 minimum in bits 0-7,
// maximum 8-15, value 1 minimum 16-23, maximum 24-31; in "Notes transpose" mode output value 1
// holds the octave and semitone indices). Word 2 `cfg1` holds the message codes, the channel range,
// the output channel or channel transposition, "Keep original". Word 3 `cfg2` holds the follow,
// use-other-input, invert, compress/expand, skip and curve settings; its top byte is the product's
// and is kept by every edit. Words 4 and 5 `cfg3`/`cfg4` are the inputs (MapperInputs).
//
// The editor calls `updateMapperStructFromUi` after every change of a control and
// `updateUiFromMapperStruct` to show a block. For every state the enabling rules allow, UI ->
// words -> UI is the identity. A box left empty (a block value its box has no item for, 200 in a
// 0..127 range say) leaves its bits as they are, so such a block stays in the image unchanged
// until the user picks a value; the checks refuse it meanwhile.
namespace MapperCodec
{
enum Word
{
    kInVal1Val2 = 0,
    kOutVal1Val2 = 1,
    kCfg1 = 2,
    kCfg2 = 3,
    kCfg3 = 4,
    kCfg4 = 5,
};
using Words = std::span<uint32_t, SnvCapacity::kMapperWords>;
using ConstWords = std::span<const uint32_t, SnvCapacity::kMapperWords>;

// Applies the enabling rules to `ui`, then writes it into the block (bits no control owns keep
// their value). Returns the control states the rules give.
MapperRules::ControlStates updateMapperStructFromUi(MapperUiState& ui, const MapperContext& ctx, Words words);

// The editor state of a block, after the enabling rules; their control states go to `states`.
MapperUiState updateUiFromMapperStruct(ConstWords words, const MapperContext& ctx,
                                       MapperRules::ControlStates* states = nullptr);

// Whether the mapper has an input (`cfg3` or `cfg4` non-zero); the tabs of such mappers are marked.
bool isMapperActive(ConstWords words);

// The mappers of the selected product: 16 or 24 by product, 24 on product 4 only with the extended
// mappers' firmware; 0 without a main product.
int getNbRemappersOfConnectedDevice(const LinkContext& link);

// Resets mapper `mapper` (every mapper with -1) to the default words of this firmware, in the
// current preset slot or in all slots.
void resetMapperStrucToDefault(SnvSettings& s, FirmwareVersion fw, int currentPreset, bool allPresets,
                               int mapper);
// Whether a mapper reset (current or all) resets the user curves first.
bool mapperResetResetsCurves(FirmwareVersion fw);
// Entries a whole-block exchange queues: only the current tab with currentOnly (when it is a mapper
// of the product), else every mapper; none on firmware without mappers.
std::vector<int> mapperIndicesToTransfer(const LinkContext& link, bool currentOnly, int currentTab);
} // namespace MapperCodec
