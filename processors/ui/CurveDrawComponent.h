#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/core/CurveDrawModel.h"

class VelocityCurvesClass;

// The drawing area of the curve editor: shows the selected user curve over its grid, and turns
// mouse strokes into curve points. The drawing rules live in CurveDrawModel; this component maps
// pointer positions onto it and hands a finished stroke to the panel.
class CurveDrawComponent : public juce::Component
{
public:
    static constexpr juce::uint32 kCurveColour = 0xFFEB663E;

    explicit CurveDrawComponent(VelocityCurvesClass& owner);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    // Every column undefined.
    void clearCurve();
    void interpolateRegion(int first, int last) { model.interpolateRegion(first, last); }
    void interpolateCurve(int first, int last) { model.interpolateCurve(first, last); }

    CurveDrawModel& getModel() { return model; }
    const CurveDrawModel& getModel() const { return model; }

private:
    // The end of a stroke: the buffer becomes the selected curve.
    void finishStroke();
    void paintGrid(juce::Graphics&, juce::Rectangle<float> area) const;

    VelocityCurvesClass& owner;
    CurveDrawModel model;
    juce::Point<float> pointer;
    bool buttonHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CurveDrawComponent)
};
