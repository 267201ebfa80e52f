/*
 * Drives the JUCE message loop from test code: pumpUntil dispatches in 5 ms slices until its
 * condition holds or a deadline passes, and pumpFor dispatches for a fixed span.
 */
#include "support/MessageLoop.h"
#include <juce_events/juce_events.h>

namespace testing_support
{
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        // The condition is checked once more past the deadline, so a change made by the last slice
        // still counts.
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

void pumpFor(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}
} // namespace testing_support
