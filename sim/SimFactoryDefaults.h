#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimStorage.h"

// The settings a simulated product holds when it leaves the factory, and again after a reset.
// Written for the product on its own, so that a wrong default in the tool does not hide itself.
namespace SimFactoryDefaults
{
constexpr uint32_t kPresetWord = 0x4300;   // preset 1, Program Change on any channel, changing off
constexpr uint32_t kTrsTypes = 0xFFFFFFFF; // every TRS output Type A
constexpr uint32_t kFreeKey = 0xFFFFFFFF;  // free USB port record, slot not reserved
constexpr uint32_t kAllCables = 0xFFFFFFFF;
constexpr uint16_t kNoCable = 127;

// The whole image of a model running main firmware `firmwareVersion` (major.minor + 0.005).
SimStorage image(const SimProductTable::Model& model, float firmwareVersion);

// Routing words of one preset, one per input port. Output ports from 32 on have no bit in a word
// and are left out.
std::vector<uint32_t> routing(const SimProductTable::Model& model, float firmwareVersion);
// The six words of a mapper after a reset.
std::array<uint32_t, 6> mapperWords(float firmwareVersion);
// Output velocity of reference curve `curve` (0..3) at input velocity `velocity` (0..127).
uint8_t referenceCurvePoint(int curve, int velocity);
std::array<uint32_t, SimStorage::kCurveWords> referenceCurveWords(int curve);
// "Preset n" packed as the product stores names: low seven bits of each character, first
// character in the top byte of word 0, zero bytes after the last.
std::array<uint32_t, 4> presetName(int presetIndex);
// Packs up to 4 * words.size() characters of text the same way.
template <size_t N> std::array<uint32_t, N> packName(const std::string& text);
} // namespace SimFactoryDefaults

template <size_t N> std::array<uint32_t, N> SimFactoryDefaults::packName(const std::string& text)
{
    std::array<uint32_t, N> words{};
    for (size_t i = 0; i < text.size() && i < 4 * N; ++i)
        words[i / 4] |= ((uint32_t)(uint8_t)text[i] & 0x7Fu) << (8 * (3 - i % 4));
    return words;
}
