#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "device/core/MidiController.h"

namespace
{
// On a bare X server (no window manager) desktop windows provoke X errors that JUCE tolerates
// only in a standalone application, so the benchmarks present themselves as one, like the tool.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MidiController::deleteInstance();
    return 0;
}
