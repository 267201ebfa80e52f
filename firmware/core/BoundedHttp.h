#pragma once
#include <juce_core/juce_core.h>

#include <functional>

// HTTP GET with a bound on everything: the connection, the whole transfer, the size of the
// answer and the time without progress. The caller's stop predicate is polled between short
// waits, so a thread that reads can always be stopped promptly, whatever the server does.
namespace BoundedHttp
{
struct Limits
{
    int connectTimeoutMs = 3000;
    int totalTimeoutMs = 15000;
    juce::int64 maxBytes = 4 * 1024 * 1024;
    // Time without any byte received after which the transfer is given up; 0 = only the total bound.
    int stallTimeoutMs = 0;
    int maxRedirects = 5;
};

enum class Outcome
{
    Ok,        // a complete answer with a 2xx status
    HttpError, // a complete answer with another status
    Failed,    // no connection, refused, reset, bad URL
    TimedOut,  // the total or the stall bound passed
    TooLarge,  // the answer exceeded maxBytes
    Stopped,   // the stop predicate asked to end
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    int statusCode = 0;
    juce::int64 bytesReceived = 0;
};

using StopPredicate = std::function<bool()>;
// Receives the body in pieces; returning false aborts the transfer (outcome Failed).
using Sink = std::function<bool(const void* data, size_t size)>;

// Streams the answer of a GET request into sink.
Result get(const juce::String& url, const Limits& limits, const StopPredicate& shouldStop, const Sink& sink);

// POSTs body with this content type; the answer is read (bounded) and dropped: only the outcome
// and the final status code count. Redirects are followed as limits allows.
Result post(const juce::String& url, const juce::MemoryBlock& body, const juce::String& contentType,
            const Limits& limits, const StopPredicate& shouldStop);

// Reads the whole answer into memory.
Result getToMemory(const juce::String& url, const Limits& limits, const StopPredicate& shouldStop,
                   juce::MemoryBlock& body);

// Writes the answer into file (replacing it). The file is removed again unless the outcome is Ok.
Result getToFile(const juce::String& url, const juce::File& file, const Limits& limits,
                 const StopPredicate& shouldStop);
} // namespace BoundedHttp
