#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "device/core/MidiController.h"

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MidiController::deleteInstance();
    return 0;
}
