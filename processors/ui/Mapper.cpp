#include "processors/ui/Mapper.h"

#include "app/MainComponent.h"

Mapper::Mapper(MainComponent* p) : parent(p)
{
    setName("Mapper");
    setComponentID("Mapper");
    title.setComponentID("mapperTitle");
    title.setText(TRANS("Mappers"), juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title);
    setSize(800, 448);
}

void Mapper::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void Mapper::resized()
{
    title.setBounds(getLocalBounds().removeFromTop(40));
}

void Mapper::createUiFromSelectedProduct() {}

void Mapper::initDefault(bool writeToDevice, bool allPresets, bool currentOnly)
{
    juce::ignoreUnused(writeToDevice, allPresets, currentOnly);
    if (parent != nullptr)
        parent->refreshFullSettings();
}

void Mapper::enableDisableAllUi(int mode)
{
    uiMode = mode;
}

void Mapper::showHideVelocityCurvesPanel()
{
    curvesPanelShown = !curvesPanelShown;
}

void Mapper::hideVelocityCurvesPanel()
{
    curvesPanelShown = false;
}
