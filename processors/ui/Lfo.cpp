#include "processors/ui/Lfo.h"

Lfo::Lfo(MainComponent* p) : parent(p)
{
    setName("Lfo");
    setComponentID("Lfo");
    setSize(800, 448);
}

void Lfo::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}
