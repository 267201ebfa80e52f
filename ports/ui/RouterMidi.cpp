#include "ports/ui/RouterMidi.h"

RouterMidi::RouterMidi(PageHost* pageHost)
    : EditingPage(
          pageHost,
          {SettingCategory::Router, SettingCategory::UsbDevPorts, SettingCategory::UsbPortReservation},
          kWriteDelayMs)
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
