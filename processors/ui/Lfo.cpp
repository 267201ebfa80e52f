#include "processors/ui/Lfo.h"

Lfo::Lfo(PageHost* h) : host(h)
{
    setName("Lfo");
    setComponentID("Lfo");
    setSize(800, 448);
}

void Lfo::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}
