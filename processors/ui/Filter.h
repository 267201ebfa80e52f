#pragma once
#include "device/ui/EditingPage.h"

// "MIDI Filter" tab: per port direction, the channels and message types the product lets through.
class Filter : public EditingPage
{
public:
    static constexpr int kWriteDelayMs = 1000;

    explicit Filter(PageHost* host);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::Label title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Filter)
};
