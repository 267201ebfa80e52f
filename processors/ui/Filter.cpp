#include "processors/ui/Filter.h"

#include "app/MainComponent.h"
#include "device/core/FactoryDefaults.h"
#include "device/core/MidiController.h"

Filter::Filter(MainComponent* p) : parent(p)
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

void Filter::createUiFromSelectedProduct() {}

void Filter::initDefault(bool writeToDevice, bool allPresets)
{
    // Nothing filtered: every channel and message type passes.
    auto* mc = MidiController::getInstance();
    FactoryDefaults::applyFilterDefaults(mc->snvSettings,
                                         allPresets ? -1 : mc->currentPreset % SnvCapacity::kPresets);
    juce::ignoreUnused(writeToDevice);
    if (parent != nullptr)
        parent->refreshFullSettings();
}

void Filter::enableDisableAllUi(int mode)
{
    uiMode = mode;
}
