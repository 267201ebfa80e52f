#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "processors/core/VelocityCurve.h"

// Where the drawing area of the curve editor lies inside its component, and how pointer positions
// map to columns (input velocities) and screen values (127 - output velocity).
namespace CurveGeometry
{
constexpr float kMarginX = 24.0f;
constexpr float kMarginY = 16.0f;
constexpr int kDefaultSize = 384;

// Nearest column and screen value of a pointer position, clamped to 0..127.
int columnAt(float x, float width);
int valueAt(float y, float height);
// Whether the pointer has left the drawing area (its border lines count as outside).
bool isOutside(float x, float y, float width, float height);
// Where column i and screen value s are drawn.
float xOfColumn(float column, float width);
float yOfValue(float value, float height);
} // namespace CurveGeometry

// The drawing buffer of the curve editor and what the mouse does to it. The component translates
// pointer positions with CurveGeometry and calls these; the buffer knows nothing of pixels.
//
// Each of the 128 columns holds a screen value 0..127 (0 at the top: 127 - output velocity) or
// kUndefined.
class CurveDrawModel
{
public:
    static constexpr uint8_t kUndefined = 255;
    static constexpr int kColumns = VelocityCurve::kPoints;
    static constexpr uint8_t kConstantFill = 63; // an empty buffer becomes a constant output of 64

    CurveDrawModel() { clearCurve(); }

    // Every column undefined (a double click does this; "Clear on start" too).
    void clearCurve();
    // Shows a curve of the image; nullptr (no valid curve selected) leaves every column undefined.
    void showCurve(const VelocityCurve::Words* words);

    // Start of a stroke at (column, value).
    void mousePress(int column, int value, bool clearOnStart = false);
    // The pointer moved to (column, value) while pressed. With shift the value stays the anchor's;
    // with ctrl the anchor stays at the press, so the stroke is a straight line from it. Skipped
    // (returns false) once a previous position of the stroke was outside the drawing area;
    // `outside` tells whether this one is.
    bool mouseDrag(int column, int value, bool shift, bool ctrl, bool outside);
    // End of a stroke on a valid curve: fills every undefined column and writes the buffer into
    // the curve (output velocity = 127 - column value).
    void mouseRelease(VelocityCurve::Words& curve);
    void mouseDoubleClick() { clearCurve(); }

    // Fills the undefined columns between first and last (inclusive) on the line between the
    // values of first and last; nothing when either of those is undefined.
    void interpolateRegion(int first, int last);
    // Fills every undefined column of first..last, left to right, each filled column counting as
    // defined for the next: from the nearest defined neighbours (column 0 is never a left
    // neighbour), kConstantFill when there are none.
    void interpolateCurve(int first, int last);

    uint8_t column(int i) const { return i >= 0 && i < kColumns ? columns[(size_t)i] : kUndefined; }
    const std::array<uint8_t, kColumns>& getColumns() const { return columns; }
    int getAnchorColumn() const { return anchorColumn; }
    int getAnchorValue() const { return anchorValue; }

private:
    void set(int i, int value);

    std::array<uint8_t, kColumns> columns{};
    int anchorColumn = 0;
    int anchorValue = 0;
    bool strokeLeftArea = false;
};
