#include "ports/ui/RouterMidi.h"

#include "app/MainComponent.h"

RouterMidi::RouterMidi(MainComponent* p) : parent(p)
{
    setName("RouterMidi");
    setComponentID("RouterMidi");
    title.setComponentID("routerTitle");
    title.setText(TRANS("MIDI Router"), juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title);
    setSize(800, 448);
}

void RouterMidi::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void RouterMidi::resized()
{
    title.setBounds(getLocalBounds().removeFromTop(40));
}

void RouterMidi::createUiFromSelectedProduct() {}

void RouterMidi::initDefault(bool writeToDevice, bool allPresets)
{
    juce::ignoreUnused(writeToDevice, allPresets);
    if (parent != nullptr)
        parent->refreshFullSettings();
}

void RouterMidi::enableDisableAllUi(int mode)
{
    uiMode = mode;
}
