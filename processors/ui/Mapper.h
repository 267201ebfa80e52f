#pragma once
#include "device/ui/EditingPage.h"

// "MIDI Mapper" tab: the product's message mappers and the velocity curve panel.
class Mapper : public EditingPage
{
public:
    static constexpr int kWriteDelayMs = 1000;

    explicit Mapper(PageHost* host);

    void paint(juce::Graphics&) override;
    void resized() override;

    // The device link resets all mappers.
    void initDefault(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets, false);
    }
    void initDefault(bool writeToDevice, bool allPresets, bool currentOnly);
    void deviceDisconnected() override { hideVelocityCurvesPanel(); }

    void showHideVelocityCurvesPanel();
    void hideVelocityCurvesPanel();
    bool isVelocityCurvesPanelShown() const { return curvesPanelShown; }

private:
    juce::Label title;
    bool curvesPanelShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Mapper)
};
