/*
 * Handles the curve editor's grid size. Stored property text and chooser item indexes become a
 * size in kMinSize..kMaxSize, with kDefaultSize for anything else. Vertical and horizontal grid
 * lines are built for that size over the 128-step extent.
 */
#include "processors/core/CurveGrid.h"

#include <algorithm>

namespace CurveGrid
{
namespace
{
constexpr int kExtent = 128;

bool isSize(int size)
{
    return size >= kMinSize && size <= kMaxSize;
}

// Lines at k * size (k = 1, 2, ...); a label on every `period`-th, or on every line when the grid
// is at least `everyLineFrom` steps wide.
std::vector<Line> lines(int size, int everyLineFrom)
{
    std::vector<Line> result;
    size = isSize(size) ? size : kDefaultSize;
    // Example: a vertical grid (everyLineFrom 8) of size 4 has period 4, so lines fall at 4, 8,
    // ..., 128 and labels on 16, 32, ... read 15, 31, ..., 127.
    const int period = size >= everyLineFrom ? 1 : everyLineFrom - size;
    for (int k = 1; k * size <= kExtent; ++k)
    {
        Line line;
        line.position = k * size;
        line.major = k % period == 0;
        if (line.major)
            line.label = juce::String(line.position - 1);
        result.push_back(line);
    }
    return result;
}
} // namespace

int sizeFromProperty(const juce::String& stored)
{
    const auto text = stored.trim();
    // Signs, inner spaces and more than three digits are rejected before getIntValue reads the
    // text, so "-3" or "1000" fall back to the default.
    if (!text.containsOnly("0123456789") || text.isEmpty() || text.length() > 3)
        return kDefaultSize;
    const int size = text.getIntValue();
    return isSize(size) ? size : kDefaultSize;
}

juce::String propertyFromSize(int size)
{
    return juce::String(isSize(size) ? size : kDefaultSize);
}

int sizeFromItemIndex(int itemIndex)
{
    // Item index i stands for size i + 1.
    return isSize(itemIndex + 1) ? itemIndex + 1 : kDefaultSize;
}

int itemIndexFromSize(int size)
{
    return (isSize(size) ? size : kDefaultSize) - 1;
}

std::vector<Line> verticalLines(int size)
{
    return lines(size, 8);
}

std::vector<Line> horizontalLines(int size)
{
    return lines(size, 5);
}
} // namespace CurveGrid
