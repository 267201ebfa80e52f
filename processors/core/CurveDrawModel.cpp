/*
 * Maps pointer positions onto the curve editor's 128-column grid and keeps the drawing buffer that
 * strokes edit. The geometry functions convert between pixels and column or value indexes through
 * one shared margin-and-step scale. The model expects a press, then drags, then a release. A press
 * sets the anchor, and each drag writes one point and fills the gap back to the anchor. The
 * release completes the undefined columns and turns screen values back into output velocities in
 * the curve words.
 */
#include "processors/core/CurveDrawModel.h"

#include <algorithm>
#include <cmath>

namespace CurveGeometry
{
namespace
{
// Rounds to the nearest index on a grid of kPoints steps across the space inside both margins, and
// a zero, negative or NaN step gives 0. Example: extent 384 and margin 24 give a step of 2.625,
// and position 50.25 gives 26.25 / 2.625 + 0.5 = 10.5, truncated to 10. Positions in the margins
// clamp to 0 or 127.
int toIndex(float position, float margin, float extent)
{
    const float step = (extent - 2.0f * margin) / (float)VelocityCurve::kPoints;
    if (!(step > 0.0f))
        return 0;
    const float index = std::trunc((position - margin) / step + 0.5f);
    return (int)std::clamp(index, 0.0f, (float)(VelocityCurve::kPoints - 1));
}
} // namespace

int columnAt(float x, float width)
{
    return toIndex(x, kMarginX, width);
}

int valueAt(float y, float height)
{
    return toIndex(y, kMarginY, height);
}

bool isOutside(float x, float y, float width, float height)
{
    return x <= kMarginX - 1.0f || x >= width - kMarginX || y <= kMarginY - 1.0f || y >= height - kMarginY;
}

float xOfColumn(float column, float width)
{
    // This is the inverse of columnAt without rounding; column 10 at width 384 lands at 24 + 10 *
    // 2.625 = 50.25, and column 128 lands at width - kMarginX.
    return kMarginX + column * (width - 2.0f * kMarginX) / (float)VelocityCurve::kPoints;
}

float yOfValue(float value, float height)
{
    return kMarginY + value * (height - 2.0f * kMarginY) / (float)VelocityCurve::kPoints;
}
} // namespace CurveGeometry

namespace
{
// Serves both column indexes and screen values, since both range over 0..127.
int clampPoint(int v)
{
    return std::clamp(v, 0, CurveDrawModel::kColumns - 1);
}
} // namespace

void CurveDrawModel::clearCurve()
{
    columns.fill(kUndefined);
}

void CurveDrawModel::showCurve(const VelocityCurve::Words* words)
{
    clearCurve();
    if (words == nullptr)
        return;
    const auto points = VelocityCurve::pointsFromWords(*words);
    for (int k = 0; k < kColumns; ++k)
        columns[(size_t)k] = (uint8_t)(127 - std::min<int>(points[(size_t)k], 127));
}

void CurveDrawModel::set(int i, int value)
{
    // Because the value is clamped too, set can never store kUndefined, so clearing writes to
    // columns directly.
    columns[(size_t)clampPoint(i)] = (uint8_t)clampPoint(value);
}

void CurveDrawModel::mousePress(int column, int value, bool clearOnStart)
{
    // A new stroke starts as inside the area even if the previous one left it.
    strokeLeftArea = false;
    if (clearOnStart)
        clearCurve();
    anchorColumn = clampPoint(column);
    anchorValue = clampPoint(value);
    set(anchorColumn, anchorValue);
}

bool CurveDrawModel::mouseDrag(int column, int value, bool shift, bool ctrl, bool outside)
{
    if (strokeLeftArea)
        return false;
    const int c = clampPoint(column);
    const int s = clampPoint(shift ? anchorValue : value);
    set(c, s);
    // The columns strictly between the anchor and the new column are cleared first because
    // interpolateRegion fills only undefined ones; with ctrl this also erases the part of the
    // previous drag's line that lies between them.
    if (std::abs(c - anchorColumn) > 1)
    {
        for (int i = std::min(c, anchorColumn) + 1; i < std::max(c, anchorColumn); ++i)
            columns[(size_t)i] = kUndefined;
        interpolateRegion(anchorColumn, c);
    }
    if (!ctrl)
    {
        anchorColumn = c;
        anchorValue = s;
    }
    // This is set after drawing, so the first position outside, clamped to the edge, is still
    // drawn and only the later ones are skipped.
    strokeLeftArea = outside;
    return true;
}

void CurveDrawModel::mouseRelease(VelocityCurve::Words& curve)
{
    interpolateCurve(0, kColumns - 1);
    VelocityCurve::Points points{};
    // Converts back from screen values: screen value 27 becomes output 100.
    for (int k = 0; k < kColumns; ++k)
        points[(size_t)k] = (uint8_t)(columns[(size_t)k] == kUndefined ? 127 : 127 - columns[(size_t)k]);
    VelocityCurve::wordsFromPoints(points, curve);
}

void CurveDrawModel::interpolateRegion(int first, int last)
{
    first = clampPoint(first);
    last = clampPoint(last);
    const int a = columns[(size_t)first];
    const int b = columns[(size_t)last];
    // The first == last test also keeps the division below from dividing by zero.
    if (first == last || a == kUndefined || b == kUndefined)
        return;
    for (int i = std::min(first, last); i <= std::max(first, last); ++i)
    {
        if (columns[(size_t)i] != kUndefined)
            continue;
        // Example: column 10 at 20 and column 14 at 10 give column 11 t = -10 / 4 = -2, then -1.5
        // truncates to -1, so 19. The formula also holds when first > last, since both factors
        // change sign.
        const int t = (b - a) * (i - first) / (last - first); // truncated toward zero
        set(i, a + (int)((double)t + 0.5));                   // so a negative step is raised by one
    }
}

void CurveDrawModel::interpolateCurve(int first, int last)
{
    first = clampPoint(first);
    last = clampPoint(last);
    for (int i = first; i <= last; ++i)
    {
        if (columns[(size_t)i] != kUndefined)
            continue;
        int left = -1, right = -1;
        // Stopping at 1 keeps column 0 from ever serving as a left neighbour.
        for (int j = i - 1; j >= 1; --j)
            if (columns[(size_t)j] != kUndefined)
            {
                left = j;
                break;
            }
        for (int j = i + 1; j < kColumns; ++j)
            if (columns[(size_t)j] != kUndefined)
            {
                right = j;
                break;
            }

        // Example: with only column 50 defined at 30, columns 0 and 1 copy 30 from the right. From
        // column 2 on, the filled column 1 is the left neighbour, so the line runs flat at 30.
        // Columns after 50 copy from the left.
        int value = kConstantFill;
        if (left >= 0 && right >= 0)
        {
            // Drawing never leaves such a gap; a straight line between the neighbours if it happens.
            const int a = columns[(size_t)left], b = columns[(size_t)right];
            value = a + (b - a) * (i - left) / (right - left);
        }
        else if (right >= 0)
            value = columns[(size_t)right];
        else if (left >= 0)
            value = columns[(size_t)left];
        set(i, value);
    }
}
