/*
 * Packs user velocity curve points into 32-bit words, kPointsPerWord points per word, with the
 * first point of each word in its highest byte. It also compares a stored user curve with the
 * factory reference and resets curves to that reference. `needsWrite` combines the curve index,
 * the product's curve count, the firmware gate and those comparisons to decide whether a curve
 * must be sent.
 */
#include "processors/core/VelocityCurve.h"
#include "device/core/FactoryDefaults.h"

#include <algorithm>

namespace VelocityCurve
{
namespace
{
bool isCurve(int curve)
{
    return curve >= 0 && curve < SnvCapacity::kUserCurves;
}

int shiftOfPoint(int k)
{
    // Point k sits k % kPointsPerWord bytes down from the top of its word, so the last point of a
    // word lands in its lowest byte.
    return 8 * (kPointsPerWord - 1 - k % kPointsPerWord);
}
} // namespace

Points pointsFromWords(const Words& words)
{
    Points points{};
    for (int k = 0; k < kPoints; ++k)
        points[(size_t)k] = (uint8_t)((words[k / kPointsPerWord] >> shiftOfPoint(k)) & 0xFF);
    return points;
}

void wordsFromPoints(const Points& points, Words& words)
{
    // The words are cleared first because the loop only ORs bytes in.
    std::fill(std::begin(words), std::end(words), 0u);
    for (int k = 0; k < kPoints; ++k)
        words[k / kPointsPerWord] |= (uint32_t)(points[(size_t)k] & 0x7F) << shiftOfPoint(k);
}

bool equalsReference(const SnvSettings& s, int curve)
{
    if (!isCurve(curve))
        return false;
    const auto& reference = FactoryDefaults::referenceVelocityCurve[curve];
    return std::equal(std::begin(reference), std::end(reference), std::begin(s.userCurves[curve]));
}

bool needsWrite(const SnvSettings& s, int curve, int nbCurves, FirmwareVersion firmware)
{
    // A curve is written only when its index is valid, the product has that many curves, it
    // differs from the factory reference and the firmware supports user curves.
    return isCurve(curve) && curve < nbCurves && !equalsReference(s, curve) &&
           FirmwareGates::hasUserCurves(firmware);
}

bool needsWrite(const SnvSettings& s, int curve, int nbCurves, FirmwareVersion firmware,
                const Words* productHolds)
{
    if (needsWrite(s, curve, nbCurves, firmware))
        return true;
    // With a copy the product holds, a curve that equals the reference is still written when it
    // differs from that copy.
    return productHolds != nullptr && isCurve(curve) && curve < nbCurves &&
           FirmwareGates::hasUserCurves(firmware) &&
           !std::equal(std::begin(*productHolds), std::end(*productHolds), std::begin(s.userCurves[curve]));
}

void resetToReference(SnvSettings& s, int curve)
{
    // curve -1 resets every user curve; any other value resets only that curve, and an
    // out-of-range value resets none.
    for (int c = 0; c < SnvCapacity::kUserCurves; ++c)
        if (curve == -1 || curve == c)
            std::copy(std::begin(FactoryDefaults::referenceVelocityCurve[c]),
                      std::end(FactoryDefaults::referenceVelocityCurve[c]), std::begin(s.userCurves[c]));
}
} // namespace VelocityCurve
