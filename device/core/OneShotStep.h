#pragma once
#include <juce_events/juce_events.h>

#include <functional>

// One step to run once after a delay on the message thread. A new schedule replaces the pending
// step; cancel() drops it. runNow() runs a pending step at once, which is how tests drive it.
class OneShotStep : private juce::Timer
{
public:
    ~OneShotStep() override { stopTimer(); }

    // A delay of 0 or less runs the step before returning.
    void schedule(int delayMs, std::function<void()> fn)
    {
        step = std::move(fn);
        if (delayMs <= 0)
            runNow();
        else
            startTimer(delayMs);
    }
    bool isPending() const { return step != nullptr; }
    void cancel()
    {
        stopTimer();
        step = nullptr;
    }
    void runNow()
    {
        stopTimer();
        auto pending = std::move(step);
        step = nullptr;
        if (pending)
            pending();
    }

private:
    void timerCallback() override { runNow(); }

    std::function<void()> step;
};
