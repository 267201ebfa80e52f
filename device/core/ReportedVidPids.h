#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>

// The vidPid values of the devices the maker's web service accepted on one connection. Shared
// with the report thread, which adds to it after an accepted post; a new connection gets a new
// list, so a post that ends after a disconnection leaves the next connection's list alone.
class ReportedVidPids
{
public:
    juce::Array<uint32_t> get() const
    {
        const juce::ScopedLock sl(lock);
        return vidPids;
    }
    void add(const juce::Array<uint32_t>& more)
    {
        const juce::ScopedLock sl(lock);
        vidPids.addArray(more);
    }

private:
    mutable juce::CriticalSection lock;
    juce::Array<uint32_t> vidPids;
};
