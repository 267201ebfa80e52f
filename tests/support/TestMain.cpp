#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "device/core/MidiController.h"

namespace
{
// On a bare X server (no window manager) desktop windows provoke X errors that JUCE tolerates
// only in a standalone application, so every test program presents itself as one, like the tool.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    MidiController::deleteInstance();
    return result;
}
