#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <span>

#include "processors/core/MapperRules.h"
#include "processors/core/MapperUiState.h"

// The checks an editor runs on its mapper after every change, when it is shown and when its
// block is loaded. The editor shows `text` in its status box (white for "Mapper Ok", orange
// otherwise) and queues the mapper for writing only when `code` is 0; an invalid mapper stays in
// the image. The state passed is the one the enabling rules returned (see MapperRules), with their
// control states, since a box that is disabled is not asked to hold a value.
namespace MapperChecks
{
// The filter words of the current preset slot, by in/out index.
struct FilterRow
{
    std::span<const uint16_t> channels;
    std::span<const uint32_t> status;
};

struct CheckResult
{
    int code = 0;      // 0 = writable (fine, or a warning); 1..12 = invalid
    juce::String text; // for the status box
    bool ok = false;   // "Mapper Ok": drawn white

    bool operator==(const CheckResult&) const = default;
};

CheckResult checkMapperStructAndUi(const MapperUiState& ui, const MapperRules::ControlStates& states,
                                   const MapperContext& ctx, const FilterRow& filters);

// Whether the mapper changes anything at all.
bool isMapperWithEffect(const MapperUiState& ui, const MapperContext& ctx);
} // namespace MapperChecks
