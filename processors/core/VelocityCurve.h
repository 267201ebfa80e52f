#pragma once
#include <array>
#include <cstdint>

#include "device/core/SnvSettings.h"
#include "device/protocol/FirmwareGates.h"

// A user velocity curve: output velocity v[k] (0..127) for each input velocity k (0..127), held
// in the image as 32 words of four points each, the first point of a word in its top byte.
namespace VelocityCurve
{
constexpr int kPoints = 128;
constexpr int kPointsPerWord = 4;
using Points = std::array<uint8_t, kPoints>;
using Words = uint32_t[SnvCapacity::kCurveWords];

Points pointsFromWords(const Words& words);
// Points above 127 keep their low seven bits.
void wordsFromPoints(const Points& points, Words& words);

// Whether curve 0..3 of the image holds exactly its reference curve (false for another index).
bool equalsReference(const SnvSettings& s, int curve);

// Whether editing left curve `curve` in a state that is to be written: a curve of the product
// (0 .. nbCurves - 1) that differs from its reference, on firmware with user curves. A curve drawn
// back to its reference is not written.
bool needsWrite(const SnvSettings& s, int curve, int nbCurves, FirmwareVersion firmware);
// The same, and also when the product is known to hold another curve (`productHolds`, nullptr
// when unknown): a curve drawn or loaded back to its reference over a modified one on the product
// must reach the product too.
bool needsWrite(const SnvSettings& s, int curve, int nbCurves, FirmwareVersion firmware,
                const Words* productHolds);

// Copies the reference into curve `curve`, or into every curve with -1.
void resetToReference(SnvSettings& s, int curve);
} // namespace VelocityCurve
