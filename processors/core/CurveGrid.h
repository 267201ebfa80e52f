#pragma once
#include <juce_core/juce_core.h>
#include <vector>

// The grid of the curve editor: its size in velocity steps, how it is stored in the properties
// file, and which lines it draws with a tick and a label.
namespace CurveGrid
{
constexpr int kMinSize = 1;
constexpr int kMaxSize = 32;
constexpr int kDefaultSize = 8;
inline const char* const kPropertyKey = "CurveEditorGrid";

// The property holds the grid size itself ("16" for a grid of 16 steps). A missing, unreadable
// or out-of-range value means the default.
int sizeFromProperty(const juce::String& stored);
juce::String propertyFromSize(int size);

// The grid selector lists "1".."32": item index = size - 1.
int sizeFromItemIndex(int itemIndex);
int itemIndexFromSize(int size);

struct Line
{
    int position = 0;   // velocity steps from the origin: columns for vertical lines, output
                        // velocity from the bottom for horizontal ones
    bool major = false; // drawn stronger, with a tick and a label
    juce::String label; // "%d" of position - 1 on major lines, else ""
};

// Lines every `size` steps up to the far edge (128). Major: every vertical line from size 8 on,
// else every (8 - size)-th; every horizontal line from size 5 on, else every (5 - size)-th.
std::vector<Line> verticalLines(int size);
std::vector<Line> horizontalLines(int size);
} // namespace CurveGrid
