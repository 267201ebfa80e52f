#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/core/ControllerHost.h"

class MainComponent;

// "MIDI Router" tab: where each input of the product is routed, per preset.
class RouterMidi : public juce::Component, public PageProtocol
{
public:
    explicit RouterMidi(MainComponent* parent);

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice, bool allPresets) override;
    void enableDisableAllUi(int mode) override;
    int getUiMode() const { return uiMode; }

private:
    MainComponent* parent;
    juce::Label title;
    int uiMode = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RouterMidi)
};
