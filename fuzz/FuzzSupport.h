#pragma once
// Shared by the fuzz targets: JUCE set up once and shut down in order at exit, the message queue
// drained after each input so a long run keeps its memory flat, and the deterministic driver that
// CTest runs when libFuzzer is not linked.
#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <random>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzing
{
// Runs everything posted to the message thread so far (answers, alerts, timers that are due). One
// message is posted first, so the loop finds something and never sleeps waiting for more.
inline void drainMessages()
{
    auto* mm = juce::MessageManager::getInstance();
    mm->callAsync([] {});
    mm->runDispatchLoopUntil(0);
}

// Starts JUCE on this thread. At exit, onExit runs first (the target deletes what posts messages or
// starts timers), then what is still queued runs, then JUCE shuts down: nothing is left for JUCE's
// shutdown to free twice, and nothing leaks.
inline void initialiseJuce(std::function<void()> onExit = {})
{
    static std::function<void()> cleanup;
    cleanup = std::move(onExit);
    juce::initialiseJuce_GUI();
    // JUCE keeps the list of what it deletes at shutdown in a static made with the first such
    // object. Made here, before the exit handler is registered, the list outlives the handler.
    struct Anchor : juce::DeletedAtShutdown
    {
    };
    new Anchor();
    std::atexit(
        []
        {
            if (cleanup)
                cleanup();
            // Timers the target started (the longest a frame can start is half a second) fire.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
            drainMessages();
            juce::shutdownJuce_GUI();
        });
}

// A file for the loaders that read from disk, rewritten for every input: in memory where the
// system offers a folder for that (on disk, each rewrite waits for the write-back).
inline juce::File scratchFile(const juce::String& suffix)
{
    const juce::File shm("/dev/shm");
    if (shm.isDirectory() && shm.hasWriteAccess())
        return shm.getNonexistentChildFile("qz-fuzz-" + juce::String((int)getpid()), suffix, false);
    return juce::File::createTempFile(suffix);
}

// Writes the bytes of an input to a file, replacing what it held.
inline void writeFile(const juce::File& file, const uint8_t* data, size_t size)
{
    if (auto* f = std::fopen(file.getFullPathName().toRawUTF8(), "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// A byte at a time from the front of the input; zeros once it is used up.
struct Reader
{
    const uint8_t* data;
    size_t size;
    uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

// An input of a few selector bytes followed by text. (Built by hand: vector::insert here trips a
// false -Warray-bounds in g++ 12.)
inline std::vector<uint8_t> withPrefix(std::initializer_list<uint8_t> prefix, const std::string& text)
{
    std::vector<uint8_t> input(prefix.size() + text.size());
    std::copy(prefix.begin(), prefix.end(), input.begin());
    for (size_t i = 0; i < text.size(); ++i)
        input[prefix.size() + i] = (uint8_t)text[i];
    return input;
}

// The driver CTest runs: every file of the seed folder (when given), then `iterations` inputs from
// makeInput with a fixed random seed.
inline int runDeterministicDriver(int argc, char** argv, int defaultIterations, const char* name,
                                  const std::function<std::vector<uint8_t>(std::mt19937&, int)>& makeInput)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : defaultIterations;
    int seeds = 0;
    if (argc > 2)
        for (const auto& entry :
             juce::RangedDirectoryIterator(juce::File(argv[2]), false, "*", juce::File::findFiles))
        {
            juce::MemoryBlock block;
            if (entry.getFile().loadFileAsData(block))
            {
                LLVMFuzzerTestOneInput((const uint8_t*)block.getData(), block.getSize());
                ++seeds;
            }
        }
    std::mt19937 rng(20261213);
    for (int i = 0; i < iterations; ++i)
    {
        const auto input = makeInput(rng, i);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%s: %d seeds and %d generated inputs, no fault\n", name, seeds, iterations);
    return 0;
}

// A target's one harness: made once JUCE runs, deleted before JUCE shuts down.
template <typename Harness> struct Target
{
    static inline Harness* harness = nullptr;
    static void start()
    {
        initialiseJuce(
            []
            {
                delete harness;
                harness = nullptr;
            });
        harness = new Harness();
    }
};
} // namespace fuzzing

// libFuzzer's entry points for a harness with run(data, size); the deterministic drivers call them
// too.
#define QZ_FUZZ_TARGET(HarnessType)                                                                          \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        fuzzing::Target<HarnessType>::start();                                                               \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                  \
    {                                                                                                        \
        fuzzing::Target<HarnessType>::harness->run(data, size);                                              \
        return 0;                                                                                            \
    }
