#include "processors/ui/Mapper.h"

Mapper::Mapper(PageHost* pageHost) : EditingPage(pageHost, {SettingCategory::Mapper}, kWriteDelayMs)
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

void Mapper::initDefault(bool writeToDevice, bool allPresets, bool currentOnly)
{
    // Resetting one mapper comes with the mapper editors; until then every mapper is reset.
    juce::ignoreUnused(currentOnly);
    EditingPage::initDefault(writeToDevice, allPresets);
}

void Mapper::showHideVelocityCurvesPanel()
{
    curvesPanelShown = !curvesPanelShown;
}

void Mapper::hideVelocityCurvesPanel()
{
    curvesPanelShown = false;
}
