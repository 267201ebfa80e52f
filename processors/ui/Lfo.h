#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/PageProtocol.h"

// "MIDI LFO" tab. The tab is removed again at start-up, so the page is built and then deleted.
class Lfo : public juce::Component, public PageProtocol
{
public:
    explicit Lfo(PageHost* host);

    void paint(juce::Graphics&) override;

    void createUiFromSelectedProduct() override {}
    void initDefault(bool, bool) override {}
    void enableDisableAllUi(int mode) override { uiMode = mode; }

private:
    PageHost* host;
    int uiMode = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Lfo)
};
