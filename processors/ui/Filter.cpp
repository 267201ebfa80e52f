#include "processors/ui/Filter.h"

Filter::Filter(PageHost* pageHost)
    : EditingPage(pageHost, {SettingCategory::FilterChannels, SettingCategory::FilterStatus}, kWriteDelayMs)
{
    setName("Filter");
    setComponentID("Filter");
    title.setComponentID("filterTitle");
    title.setText(TRANS("MIDI Filter"), juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title);
    setSize(800, 448);
}

void Filter::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void Filter::resized()
{
    title.setBounds(getLocalBounds().removeFromTop(40));
}
