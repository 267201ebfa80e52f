/*
 * Exercises the simulated virtual MIDI backend: port pairs added by name, tool-side inputs and
 * outputs opened from the listed device identifiers, and messages sent in both directions.
 * Collector records each delivered note with its thread and identifier under one mutex and wakes
 * waiters through its condition variable, so the checks can block until enough notes arrive. The
 * tests call addPortPair first, then openInput/openOutput, then start() before sending. They then
 * check ordering, delivery threads, removal of pairs, stopping while messages are queued, and
 * ports that outlive the backend.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim/VirtualMidiPorts.h"

namespace
{
// Shared between the delivery thread, which writes in portMessageReceived, and the test thread,
// which reads; every member below is guarded by lock.
struct Collector : MidiPortCallback
{
    std::mutex lock;
    std::condition_variable cv;
    std::vector<int> notes;
    std::vector<std::thread::id> threads;
    juce::String lastIdentifier;
    // Ored across calls, so a single delivery on the message thread is enough to make it true.
    bool sawMessageThread = false;

    void portMessageReceived(const juce::String& id, const juce::MidiMessage& m) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            notes.push_back(m.getNoteNumber());
            threads.push_back(std::this_thread::get_id());
            lastIdentifier = id;
            sawMessageThread |= juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        // Notifies after the guard's scope has ended, so a woken waiter can take the lock at once.
        cv.notify_all();
    }

    // The predicate also covers notes that arrived before the wait began, and spurious wakeups;
    // the result is false if fewer than n notes arrived within 5 seconds.
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> l(lock);
        return cv.wait_for(l, std::chrono::seconds(5), [&] { return notes.size() >= n; });
    }

    size_t count()
    {
        std::lock_guard<std::mutex> g(lock);
        return notes.size();
    }
};

juce::MidiMessage note(int n)
{
    return juce::MidiMessage::noteOn(1, n, (juce::uint8)100);
}

juce::StringArray names(const juce::Array<juce::MidiDeviceInfo>& list)
{
    juce::StringArray s;
    for (const auto& d : list)
        s.add(d.name);
    return s;
}
} // namespace

// Two pairs give two inputs and two outputs, which is four identifiers; re-adding a pair under an
// already used name adds two more; 6 unique values therefore means no identifier came back.
TEST(SimVirtualPortsTest, PairsAreListedInInsertionOrderWithIdentifiersNeverReused)
{
    VirtualMidiPortBackend backend;
    const int a = backend.addPortPair("TavoMIDI-Pro MIDI 1", nullptr);
    const int b = backend.addPortPair("TavoMIDI-Pro MIDI 2", nullptr);
    EXPECT_EQ(names(backend.getInputDevices()),
              juce::StringArray("TavoMIDI-Pro MIDI 1", "TavoMIDI-Pro MIDI 2"));
    EXPECT_EQ(names(backend.getOutputDevices()),
              juce::StringArray("TavoMIDI-Pro MIDI 1", "TavoMIDI-Pro MIDI 2"));

    juce::StringArray ids;
    for (const auto& d : backend.getInputDevices())
        ids.add(d.identifier);
    for (const auto& d : backend.getOutputDevices())
        ids.add(d.identifier);

    backend.removePortPair(a);
    backend.removePortPair(b);
    EXPECT_TRUE(backend.getInputDevices().isEmpty());
    backend.addPortPair("TavoMIDI-Pro MIDI 1", nullptr);
    for (const auto& d : backend.getInputDevices())
        ids.add(d.identifier);
    for (const auto& d : backend.getOutputDevices())
        ids.add(d.identifier);

    juce::StringArray unique(ids);
    unique.removeDuplicates(false);
    EXPECT_EQ(unique.size(), 6);
}

TEST(SimVirtualPortsTest, DeviceMessagesArriveInOrderOnAThreadOfTheirOwn)
{
    VirtualMidiPortBackend backend;
    const int pair = backend.addPortPair("Port", nullptr);
    Collector host;
    auto in = backend.openInput(backend.getInputDevices()[0].identifier, &host);
    ASSERT_NE(in, nullptr);

    // Draining here makes sure the dropped note cannot reach the host after start() and show up
    // ahead of note 10.
    backend.sendFromDevice(pair, note(1)); // not started yet: dropped
    ASSERT_TRUE(backend.waitUntilDelivered(5000));
    in->start();
    for (int n = 10; n < 60; ++n)
        backend.sendFromDevice(pair, note(n));
    ASSERT_TRUE(host.waitFor(50));

    // Kept locked while reading, so a late delivery cannot change the vectors during the checks.
    std::lock_guard<std::mutex> g(host.lock);
    ASSERT_EQ(host.notes.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(host.notes[(size_t)i], 10 + i);
    EXPECT_EQ(host.lastIdentifier, in->getIdentifier());
    EXPECT_FALSE(host.sawMessageThread);
    // Every note must come from one thread, and that thread must not be the test thread.
    for (auto id : host.threads)
    {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, host.threads.front());
    }
}

TEST(SimVirtualPortsTest, ToolMessagesReachTheDeviceReceiver)
{
    VirtualMidiPortBackend backend;
    std::vector<int> received;
    backend.addPortPair("Port",
                        [&received](const juce::MidiMessage& m) { received.push_back(m.getNoteNumber()); });
    auto out = backend.openOutput(backend.getOutputDevices()[0].identifier);
    ASSERT_NE(out, nullptr);
    out->sendMessageNow(note(64));
    out->sendMessageNow(note(65));
    EXPECT_EQ(received, (std::vector<int>{64, 65}));
}

TEST(SimVirtualPortsTest, VanishedPortsFailToOpenStopDeliveringAndSwallowSends)
{
    VirtualMidiPortBackend backend;
    int received = 0;
    const int pair = backend.addPortPair("Port", [&received](const juce::MidiMessage&) { ++received; });
    const auto inId = backend.getInputDevices()[0].identifier;
    const auto outId = backend.getOutputDevices()[0].identifier;
    Collector host;
    auto in = backend.openInput(inId, &host);
    auto out = backend.openOutput(outId);
    in->start();

    backend.removePortPair(pair);
    // Once the pair is removed, sending on it reports failure, and the open handles neither
    // deliver nor forward anything.
    EXPECT_FALSE(backend.sendFromDevice(pair, note(1)));
    out->sendMessageNow(note(2));
    EXPECT_EQ(received, 0);
    EXPECT_EQ(backend.openInput(inId, &host), nullptr);
    EXPECT_EQ(backend.openOutput(outId), nullptr);

    // The product comes back under another name: new identifiers, the old ports stay dead.
    const int again = backend.addPortPair("QzMIDI Upg", nullptr);
    // The wait lets any delivery finish before the count is read; the old input opened on inId
    // must stay silent.
    backend.sendFromDevice(again, note(3));
    ASSERT_TRUE(backend.waitUntilDelivered(5000));
    EXPECT_EQ(host.count(), 0u);
    EXPECT_EQ(backend.getInputDevices()[0].name, "QzMIDI Upg");
    EXPECT_NE(backend.getInputDevices()[0].identifier, inId);
}

TEST(SimVirtualPortsTest, StoppingOrDestroyingAnInputWhileMessagesAreInFlightIsSafe)
{
    VirtualMidiPortBackend backend;
    const int pair = backend.addPortPair("Port", nullptr);

    // Counts calls, and calls seen after closed is set; the yield widens the window in which
    // stop() races an in-flight callback.
    struct Slow : MidiPortCallback
    {
        std::atomic<bool> closed{false};
        std::atomic<int> calls{0}, callsAfterClose{0};
        void portMessageReceived(const juce::String&, const juce::MidiMessage&) override
        {
            if (closed)
                ++callsAfterClose;
            ++calls;
            std::this_thread::yield();
        }
    } host;

    auto in = backend.openInput(backend.getInputDevices()[0].identifier, &host);
    in->start();
    // 2000 queued notes, so messages are still pending when stop() runs; i % 128 keeps each one a
    // valid note number.
    for (int i = 0; i < 2000; ++i)
        backend.sendFromDevice(pair, note(i % 128));
    while (host.calls == 0)
        std::this_thread::yield();
    // The checks below require that once stop() returns, no callback starts and none is still
    // running, even after the handle is destroyed and the queue drained.
    in->stop();
    host.closed = true;
    const int atStop = host.calls;
    in.reset();
    ASSERT_TRUE(backend.waitUntilDelivered(5000));
    EXPECT_EQ(host.callsAfterClose, 0);
    EXPECT_EQ(host.calls, atStop);
}

TEST(SimVirtualPortsTest, PortsOutlivingTheBackendAreInert)
{
    auto backend = std::make_unique<VirtualMidiPortBackend>();
    int received = 0;
    backend->addPortPair("Port", [&received](const juce::MidiMessage&) { ++received; });
    Collector host;
    auto in = backend->openInput(backend->getInputDevices()[0].identifier, &host);
    auto out = backend->openOutput(backend->getOutputDevices()[0].identifier);
    in->start();
    // The backend is destroyed while both handles are still alive; the sends, stop and destruction
    // after this must neither reach the receiver nor fail.
    backend.reset();
    out->sendMessageNow(note(1));
    in->stop();
    in.reset();
    EXPECT_EQ(received, 0);
}
