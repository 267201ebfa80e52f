#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/core/ControllerHost.h"

class MainComponent;

// "MIDI LFO" tab. The tab is removed again at start-up, so the page is built and then deleted.
class Lfo : public juce::Component, public PageProtocol
{
public:
    explicit Lfo(MainComponent* parent);

    void paint(juce::Graphics&) override;

    void createUiFromSelectedProduct() override {}
    void initDefault(bool, bool) override {}
    void enableDisableAllUi(int mode) override { uiMode = mode; }

private:
    MainComponent* parent;
    int uiMode = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Lfo)
};
