#pragma once
#include <juce_core/juce_core.h>
#include <cstdint>

#include "device/core/SnvSettings.h"
#include "options/core/PresetDevice.h"

// The container of a preset file (".qzp"): one JSON object whose numbers are all strings of
// upper-case hexadecimal digits. Shared by the writer and the reader.
namespace PresetFileFormat
{
namespace Key
{
inline const char* const ProductID = "ProductID";
inline const char* const Product = "Product";
inline const char* const Firmware = "Firmware";
inline const char* const Software = "Software";
inline const char* const Serial = "Serial";
inline const char* const PresetName = "PresetName";
inline const char* const Router = "Router";
inline const char* const FilterChannels = "FilterChannels";
inline const char* const FilterStatus = "FilterStatus";
inline const char* const Mapper = "Mapper";
inline const char* const PresetSetting = "PresetSetting";
inline const char* const TrsType = "TrsType";
inline const char* const Sync24 = "Sync-24";
inline const char* const PowerDown = "Power-Down";
} // namespace Key

// The six words of a mapper entry, in word order.
inline const char* const kMapperKeys[SnvCapacity::kMapperWords] = {"inVal1Val2", "outVal1Val2", "cfg1",
                                                                   "cfg2",       "cfg3",        "cfg4"};
constexpr int kMapperCfg2Word = 3;
constexpr uint32_t kCfg2Marker = 0x5A;

// Files have always held at least 36 router words and 72 filter entries; products with more ports
// get longer arrays, so that every port survives a save and a load. A reader that stops at 36/72
// still finds the first ports at their usual places.
constexpr int kClassicRouterWords = 36;
constexpr int kClassicFilterEntries = 72;
int routerWordsInFile(const PresetDevice& device);
int filterEntriesInFile(const PresetDevice& device);

// Preset files come from anywhere; anything larger or deeper than a preset can be is refused
// before the JSON parser sees it (it recurses once per level and overflows the stack).
constexpr int kMaxFileBytes = 1024 * 1024;
constexpr int kMaxNesting = 16;

// "%X": upper case, no prefix, no leading zeros.
juce::String hex(uint32_t value);
// A value as written by hex; characters that are not hexadecimal digits are skipped, "" is 0.
uint32_t parseHex(const juce::var& value);
} // namespace PresetFileFormat
