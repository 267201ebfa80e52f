#pragma once
#include "ports/ui/RouterCommon.h"

// "MIDI Router" tab: where each input of the product is routed, per preset, with the USB host port
// reservation and the USB device port switches.
class RouterMidi : public RouterCommon
{
public:
    explicit RouterMidi(PageHost* host);

    // Default routing, free USB device port records and reservations (every preset or the
    // current one), written to the product when asked.
    void initDefault(bool writeToDevice, bool allPresets) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RouterMidi)
};
