#pragma once
#include "device/ui/EditingPage.h"

// "MIDI Router" tab: where each input of the product is routed, per preset, with the USB host port
// reservation and the USB device port switches.
class RouterMidi : public EditingPage
{
public:
    static constexpr int kWriteDelayMs = 1000;

    explicit RouterMidi(PageHost* host);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::Label title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RouterMidi)
};
