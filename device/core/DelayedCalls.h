#pragma once
#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// One-shot calls on the message thread after a delay, owned by the object that asks for them: the
// calls still pending when it goes away are cancelled and freed with it. (juce::Timer::callAfterDelay
// frees its timer only when it fires, so every call still pending when the program ends is lost
// memory, and its function may outlive what it captured.) Message thread only.
class DelayedCalls
{
public:
    DelayedCalls() = default;
    ~DelayedCalls() = default;
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    void call(int delayMs, std::function<void()> fn)
    {
        // Calls that fired are freed here, so the list stays as short as the calls in flight.
        calls.erase(std::remove_if(calls.begin(), calls.end(), [](const auto& c) { return c->fired; }),
                    calls.end());
        calls.push_back(std::make_unique<Call>(std::move(fn)));
        calls.back()->startTimer(delayMs);
    }

    void cancelAll() { calls.clear(); }

    int getNumPending() const
    {
        return (int)std::count_if(calls.begin(), calls.end(), [](const auto& c) { return !c->fired; });
    }

private:
    struct Call : juce::Timer
    {
        explicit Call(std::function<void()> f) : fn(std::move(f)) {}
        ~Call() override { stopTimer(); }

        void timerCallback() override
        {
            stopTimer();
            fired = true;
            // The function may destroy the owner, and this call with it: it runs from a copy and
            // nothing of this object is touched afterwards.
            const auto f = std::move(fn);
            f();
        }

        std::function<void()> fn;
        bool fired = false;
    };

    std::vector<std::unique_ptr<Call>> calls;
};
