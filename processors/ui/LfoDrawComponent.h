#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The preview area of an LFO editor. The LFO settings have no defined shape yet, so it shows its
// background only.
class LfoDrawComponent : public juce::Component
{
public:
    LfoDrawComponent()
    {
        setName("LfoDrawComponent");
        setComponentID("lfoDrawComponent");
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF263035)); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoDrawComponent)
};
