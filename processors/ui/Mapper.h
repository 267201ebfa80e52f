#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/core/ControllerHost.h"

class MainComponent;

// "MIDI Mapper" tab: the product's message mappers and the velocity curve panel.
class Mapper : public juce::Component, public PageProtocol
{
public:
    explicit Mapper(MainComponent* parent);

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct() override;
    // The device link resets all mappers.
    void initDefault(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets, false);
    }
    void initDefault(bool writeToDevice, bool allPresets, bool currentOnly);
    void enableDisableAllUi(int mode) override;
    int getUiMode() const { return uiMode; }

    void showHideVelocityCurvesPanel();
    void hideVelocityCurvesPanel();
    bool isVelocityCurvesPanelShown() const { return curvesPanelShown; }

private:
    MainComponent* parent;
    juce::Label title;
    int uiMode = 1;
    bool curvesPanelShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Mapper)
};
