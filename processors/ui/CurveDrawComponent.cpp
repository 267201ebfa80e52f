/*
 * Draws the selected velocity curve over a scaled grid and turns mouse gestures into edits of a
 * CurveDrawModel buffer. Press, drag and double click convert the pointer to a column and a value
 * through CurveGeometry and pass them to the model. A release or a double click ends the stroke in
 * finishStroke, which copies the buffer into the owner's selected curve words and then tells the
 * owner the curve changed. The pointer and buttonHeld fields are set by the mouse handlers and
 * read by paint to draw a crosshair while the button is down.
 */
#include "processors/ui/CurveDrawComponent.h"

#include "processors/core/CurveGrid.h"
#include "processors/ui/VelocityCurvesClass.h"

namespace
{
// The grid's full span in value units; paintGrid subtracts a horizontal line's position from it,
// so a position of 32 is drawn at the height of value 96.
constexpr float kExtent = 128.0f;
const juce::Colour kBackground(0xFF262E33);
const juce::Colour kFrame(0xFFC0C0C0);
const juce::Colour kMinorLine = juce::Colours::white.withAlpha(0.12f);
const juce::Colour kMajorLine = juce::Colours::white.withAlpha(0.3f);
const juce::Colour kLabel = juce::Colours::white.withAlpha(0.85f);
} // namespace

CurveDrawComponent::CurveDrawComponent(VelocityCurvesClass& o) : owner(o)
{
    setComponentID("curveDrawComponent");
    // Starts square at the default size and shows a crosshair cursor.
    setSize(CurveGeometry::kDefaultSize, CurveGeometry::kDefaultSize);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void CurveDrawComponent::clearCurve()
{
    // Only the model buffer is cleared: the selected curve words stay as they are and the owner is
    // not told until a later stroke ends in finishStroke.
    model.clearCurve();
    repaint();
}

// ---- Mouse ----------------------------------------------------------------------------------------

void CurveDrawComponent::mouseDown(const juce::MouseEvent& e)
{
    // The owner's write timer is stopped before the stroke begins; nothing in this component
    // starts it again.
    owner.stopWriteTimer();
    const float w = (float)getWidth(), h = (float)getHeight();
    // The owner's shouldClearOnStart answer goes to the model with the press, and the model
    // decides what it does with it.
    model.mousePress(CurveGeometry::columnAt(e.position.x, w), CurveGeometry::valueAt(e.position.y, h),
                     owner.shouldClearOnStart());
    // These two fields drive the crosshair that paint draws while the button is held.
    pointer = e.position;
    buttonHeld = true;
    repaint();
}

void CurveDrawComponent::mouseDrag(const juce::MouseEvent& e)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const auto p = e.position;
    // Shift, Ctrl and whether the pointer has left the component go to the model, which holds the
    // drawing rules for them.
    model.mouseDrag(CurveGeometry::columnAt(p.x, w), CurveGeometry::valueAt(p.y, h), e.mods.isShiftDown(),
                    e.mods.isCtrlDown(), CurveGeometry::isOutside(p.x, p.y, w, h));
    pointer = p;
    repaint();
}

void CurveDrawComponent::mouseUp(const juce::MouseEvent&)
{
    // Cleared before finishing, so the repaint inside finishStroke draws no crosshair.
    buttonHeld = false;
    finishStroke();
}

void CurveDrawComponent::mouseDoubleClick(const juce::MouseEvent&)
{
    // The framework reports a double click after the second release, so the release that
    // completes a cleared buffer happens here: the curve becomes a constant 64.
    owner.stopWriteTimer();
    model.mouseDoubleClick();
    finishStroke();
}

void CurveDrawComponent::finishStroke()
{
    // With no selected curve (null), the buffer is not copied and no change is reported; only a
    // repaint happens.
    if (auto* curve = owner.getSelectedCurveWords())
    {
        // The words are written before the owner is notified, so velocityCurveChangedAtIndex sees
        // the new curve.
        model.mouseRelease(*curve);
        repaint();
        owner.velocityCurveChangedAtIndex();
    }
    else
    {
        repaint();
    }
}

// ---- Painting -------------------------------------------------------------------------------------

void CurveDrawComponent::paint(juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const juce::Rectangle<float> area(CurveGeometry::kMarginX, CurveGeometry::kMarginY,
                                      w - 2.0f * CurveGeometry::kMarginX, h - 2.0f * CurveGeometry::kMarginY);
    g.setColour(kBackground);
    g.fillRect(area);
    paintGrid(g, area);

    // The curve through its defined columns.
    juce::Path path;
    bool started = false;
    // Undefined columns are skipped and the path joins the defined ones directly, so a gap is
    // bridged by a straight segment.
    for (int i = 0; i < CurveDrawModel::kColumns; ++i)
    {
        const auto v = model.column(i);
        if (v == CurveDrawModel::kUndefined)
            continue;
        const juce::Point<float> p(CurveGeometry::xOfColumn((float)i, w),
                                   CurveGeometry::yOfValue((float)v, h));
        if (started)
            path.lineTo(p);
        else
            path.startNewSubPath(p);
        started = true;
    }
    // A disabled editor draws the curve at half opacity.
    g.setColour(juce::Colour(kCurveColour).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    if (started)
        g.strokePath(path,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (buttonHeld)
    {
        g.setColour(juce::Colour(kCurveColour).withAlpha(0.7f));
        // The crosshair is clamped to the plot area, so while dragging outside it sticks to the
        // nearest edge.
        const float x = juce::jlimit(area.getX(), area.getRight(), pointer.x);
        const float y = juce::jlimit(area.getY(), area.getBottom(), pointer.y);
        g.drawLine(x, area.getY(), x, area.getBottom(), 1.0f);
        g.drawLine(area.getX(), y, area.getRight(), y, 1.0f);
    }

    g.setColour(kFrame);
    g.drawRect(area, 1.0f);
}

void CurveDrawComponent::paintGrid(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const int size = owner.getGridSize();
    // The labels grow with the drawing, within what the margins can hold.
    const juce::Font font(juce::jlimit(9.0f, 12.0f, h / 36.0f));
    const float textH = font.getHeight() + 1.0f;
    g.setFont(font);
    constexpr float tick = 4.0f;
    constexpr float gap = 3.0f;

    // Along the bottom, a label that would run into the one before it is left out (the tick stays).
    float lastLabelRight = -1.0e9f;
    for (const auto& line : CurveGrid::verticalLines(size))
    {
        const float x = CurveGeometry::xOfColumn((float)line.position, w);
        g.setColour(line.major ? kMajorLine : kMinorLine);
        g.drawVerticalLine(juce::roundToInt(x), area.getY(), area.getBottom());
        if (!line.major)
            continue;
        g.setColour(kFrame);
        g.drawLine(x, area.getBottom(), x, area.getBottom() + tick, 1.0f);
        const float labelW = font.getStringWidthFloat(line.label);
        // A label is skipped when its left edge comes within the gap of the last drawn label's
        // right edge: with a right edge of 100, a 20-wide label centred at 110 starts at 100,
        // below 103, so it is left out.
        if (x - labelW / 2.0f < lastLabelRight + gap)
            continue;
        lastLabelRight = x + labelW / 2.0f;
        g.setColour(kLabel);
        g.drawText(
            line.label,
            juce::Rectangle<float>(x - labelW / 2.0f - 1.0f, area.getBottom() + tick, labelW + 2.0f, textH),
            juce::Justification::centredTop, false);
    }
    // Up the left side, counted from the bottom: output velocity grows upwards.
    float lastLabelTop = 1.0e9f;
    for (const auto& line : CurveGrid::horizontalLines(size))
    {
        const float y = CurveGeometry::yOfValue(kExtent - (float)line.position, h);
        g.setColour(line.major ? kMajorLine : kMinorLine);
        g.drawHorizontalLine(juce::roundToInt(y), area.getX(), area.getRight());
        if (!line.major)
            continue;
        g.setColour(kFrame);
        g.drawLine(area.getX() - tick, y, area.getX(), y, 1.0f);
        // Skips a label whose bottom would come within one pixel of the top of the last drawn
        // label.
        if (y + textH / 2.0f > lastLabelTop - 1.0f)
            continue;
        lastLabelTop = y - textH / 2.0f;
        g.setColour(kLabel);
        g.drawText(line.label,
                   juce::Rectangle<float>(0.0f, y - textH / 2.0f, area.getX() - tick - 1.0f, textH),
                   juce::Justification::centredRight, false);
    }
    g.setColour(kLabel);
    // The shared origin gets a single "0" at the bottom left, below the plot area's bottom edge.
    g.drawText("0", juce::Rectangle<float>(0.0f, area.getBottom() + 1.0f, area.getX() - 2.0f, textH),
               juce::Justification::centredRight, false);
}
