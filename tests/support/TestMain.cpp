#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "device/MidiController.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    MidiController::deleteInstance();
    return result;
}
