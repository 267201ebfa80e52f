#pragma once
#include <functional>

namespace testing_support
{
// Runs the JUCE message loop until condition() holds or the deadline passes; returns whether
// the condition held.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the message loop for a while (lets posted messages and short timers fire).
void pumpFor(int ms);
} // namespace testing_support
