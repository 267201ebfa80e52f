/*
 * Implements in-process MIDI port pairs. The backend's shared Impl holds the pairs, weak
 * references to the open inputs, a queue of device messages and one delivery thread.
 * sendFromDevice() queues a message, and run() hands it to every started input of that pair with
 * the lock released. A tool send on an output goes straight to the pair's device receiver on the
 * sender's thread. Ports keep only a weak_ptr to Impl, so after the backend is destroyed they find
 * nothing and do nothing. Closing an input or a receiver takes its recursive callLock, so a
 * delivery that is already running finishes before the close returns.
 */
#include "sim/VirtualMidiPorts.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The tool's side of an open input. callLock is held while the callback runs, so stopping or
// closing waits for a delivery in progress; it is recursive because a callback may stop its own
// port.
struct InputState
{
    std::recursive_mutex callLock;
    MidiPortCallback* callback = nullptr;
    juce::String identifier;
    // Id of the pair whose device messages this input gets; run() matches queue items against it.
    int pairId = 0;
    bool started = false;
    bool closed = false;

    // Checks the flags under callLock, so once stop() or the port's destructor has returned no
    // later message reaches the callback.
    void deliver(const juce::MidiMessage& message)
    {
        std::lock_guard<std::recursive_mutex> g(callLock);
        if (started && !closed && callback != nullptr)
            callback->portMessageReceived(identifier, message);
    }
};

// The device-side end of a pair. The Pair owns it, and a sender holds a copy while it delivers;
// close() waits for a running receiver and then drops fn, which releases whatever the receiver
// captured.
struct ReceiverState
{
    std::recursive_mutex callLock;
    VirtualMidiPortBackend::DeviceReceiver fn;
    bool alive = true;

    void deliver(const juce::MidiMessage& message)
    {
        std::lock_guard<std::recursive_mutex> g(callLock);
        if (alive && fn)
            fn(message);
    }

    void close()
    {
        std::lock_guard<std::recursive_mutex> g(callLock);
        alive = false;
        fn = nullptr;
    }
};

// inputId and outputId are derived from id, e.g. "virtual-midi:3:in" and "virtual-midi:3:out" for
// pair 3.
struct Pair
{
    int id = 0;
    juce::String name, inputId, outputId;
    std::shared_ptr<ReceiverState> receiver;
};
} // namespace

// lock guards every field. wake drives run(), and idle wakes waitUntilDelivered(). delivering
// stays true while a message is being handed out with the lock released, so "idle" means an empty
// queue and no delivery in progress.
struct VirtualMidiPortBackend::Impl
{
    mutable std::mutex lock;
    mutable std::condition_variable wake, idle;
    std::vector<Pair> pairs;
    // Weak, so an input port that is destroyed drops out even before its destructor prunes the
    // list.
    std::vector<std::weak_ptr<InputState>> inputs;
    std::deque<std::pair<int, juce::MidiMessage>> queue;
    bool delivering = false;
    bool stopping = false;
    // Only ever grows, so identifiers are never reused: if pair 3 is removed, the next pair added
    // gets id 4.
    int lastPairId = 0;
    std::function<void()> portsChanged;
    std::thread thread;

    const Pair* findPair(int id) const
    {
        for (const auto& p : pairs)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    // Delivers one message at a time, in queue order, which keeps the order in which the device
    // sent them.
    void run()
    {
        std::unique_lock<std::mutex> l(lock);
        for (;;)
        {
            wake.wait(l, [this] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            auto item = std::move(queue.front());
            queue.pop_front();
            // A message queued before its pair vanished is still delivered, as a sequencer
            // delivers what was already sent; nothing can be queued for a pair once it is gone.
            std::vector<std::shared_ptr<InputState>> targets;
            // Collected as shared_ptrs under the lock, so each target's state outlives the
            // delivery even if its port is destroyed at the same moment.
            for (const auto& w : inputs)
                if (auto in = w.lock(); in != nullptr && in->pairId == item.first)
                    targets.push_back(std::move(in));
            // Set before the unlock, so a waiter never sees an empty queue while this message is
            // still being delivered.
            delivering = true;
            l.unlock();
            for (auto& in : targets)
                in->deliver(item.second);
            targets.clear();
            l.lock();
            delivering = false;
            // Wakes waiters only once the queue has drained, not after every message.
            if (queue.empty())
                idle.notify_all();
        }
    }

    // Messages still queued are discarded. The pairs are moved out under the lock, and their
    // receivers are closed only after the thread has joined and with the lock released, so a
    // receiver that is running now can finish first.
    void shutdown()
    {
        std::vector<Pair> removed;
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
            queue.clear();
            removed.swap(pairs);
        }
        wake.notify_all();
        idle.notify_all();
        if (thread.joinable())
            thread.join();
        for (auto& p : removed)
            p.receiver->close();
    }
};

namespace
{
class VirtualInputPort : public MidiInputPort
{
public:
    VirtualInputPort(std::shared_ptr<InputState> s, std::weak_ptr<VirtualMidiPortBackend::Impl> i)
        : state(std::move(s)), impl(std::move(i))
    {
    }

    // First marks the state closed under callLock, which waits for a delivery running on another
    // thread. The recursive lock lets a callback destroy its own port. The entry is then removed
    // from the backend's list, along with any expired ones.
    ~VirtualInputPort() override
    {
        {
            std::lock_guard<std::recursive_mutex> g(state->callLock);
            state->closed = true;
            state->callback = nullptr;
        }
        // When the backend is already gone there is no list left to update.
        if (auto owner = impl.lock())
        {
            std::lock_guard<std::mutex> g(owner->lock);
            auto& v = owner->inputs;
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [this](const std::weak_ptr<InputState>& w)
                                   {
                                       auto s = w.lock();
                                       return s == nullptr || s == state;
                                   }),
                    v.end());
        }
    }

    juce::String getIdentifier() const override { return state->identifier; }

    void start() override
    {
        std::lock_guard<std::recursive_mutex> g(state->callLock);
        state->started = true;
    }

    void stop() override
    {
        std::lock_guard<std::recursive_mutex> g(state->callLock);
        state->started = false;
    }

private:
    std::shared_ptr<InputState> state;
    std::weak_ptr<VirtualMidiPortBackend::Impl> impl;
};

// Keeps only the pair id and looks the pair up on every send. After the pair is removed, sends
// find nothing; a pair added again has a new id, so old outputs never reach it.
class VirtualOutputPort : public MidiOutputPort
{
public:
    VirtualOutputPort(int pair, juce::String id, std::weak_ptr<VirtualMidiPortBackend::Impl> i)
        : pairId(pair), identifier(std::move(id)), impl(std::move(i))
    {
    }

    juce::String getIdentifier() const override { return identifier; }

    // The receiver is copied under the lock and called after releasing it, so a receiver that
    // answers through sendFromDevice() (which takes the same non-recursive lock) does not block on
    // itself.
    void sendMessageNow(const juce::MidiMessage& message) override
    {
        std::shared_ptr<ReceiverState> receiver;
        if (auto owner = impl.lock())
        {
            std::lock_guard<std::mutex> g(owner->lock);
            if (const auto* p = owner->findPair(pairId))
                receiver = p->receiver;
        }
        if (receiver != nullptr)
            receiver->deliver(message);
    }

    // Messages are handed over at once; nothing waits here.
    void clearAllPendingMessages() override {}

private:
    int pairId;
    juce::String identifier;
    std::weak_ptr<VirtualMidiPortBackend::Impl> impl;
};
} // namespace

// The thread uses a raw pointer to Impl; the destructor joins it in shutdown() while the backend
// still holds its shared_ptr.
VirtualMidiPortBackend::VirtualMidiPortBackend() : impl(std::make_shared<Impl>())
{
    impl->thread = std::thread([i = impl.get()] { i->run(); });
}

VirtualMidiPortBackend::~VirtualMidiPortBackend()
{
    impl->shutdown();
}

// Returns 0 once the backend is stopping. The ports-changed callback is copied under the lock and
// run after releasing it, so it can call back into the backend.
int VirtualMidiPortBackend::addPortPair(const juce::String& name, DeviceReceiver receiver)
{
    int id = 0;
    std::function<void()> changed;
    {
        std::lock_guard<std::mutex> g(impl->lock);
        if (impl->stopping)
            return 0;
        id = ++impl->lastPairId;
        Pair p;
        p.id = id;
        p.name = name;
        p.inputId = "virtual-midi:" + juce::String(id) + ":in";
        p.outputId = "virtual-midi:" + juce::String(id) + ":out";
        p.receiver = std::make_shared<ReceiverState>();
        p.receiver->fn = std::move(receiver);
        impl->pairs.push_back(std::move(p));
        changed = impl->portsChanged;
    }
    if (changed)
        changed();
    return id;
}

// An unknown id changes nothing and fires no callback. close() runs outside the lock and waits for
// a receiver that is running.
void VirtualMidiPortBackend::removePortPair(int pairId)
{
    std::shared_ptr<ReceiverState> receiver;
    std::function<void()> changed;
    {
        std::lock_guard<std::mutex> g(impl->lock);
        auto& v = impl->pairs;
        for (auto it = v.begin(); it != v.end(); ++it)
        {
            if (it->id == pairId)
            {
                receiver = it->receiver;
                v.erase(it);
                break;
            }
        }
        changed = impl->portsChanged;
    }
    if (receiver == nullptr)
        return;
    receiver->close();
    if (changed)
        changed();
}

// Snapshots the ids and then removes them one by one, so the ports-changed callback fires once for
// each pair.
void VirtualMidiPortBackend::removeAllPortPairs()
{
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> g(impl->lock);
        for (const auto& p : impl->pairs)
            ids.push_back(p.id);
    }
    for (int id : ids)
        removePortPair(id);
}

bool VirtualMidiPortBackend::hasPortPair(int pairId) const
{
    std::lock_guard<std::mutex> g(impl->lock);
    return impl->findPair(pairId) != nullptr;
}

juce::StringArray VirtualMidiPortBackend::getPortNames() const
{
    juce::StringArray names;
    std::lock_guard<std::mutex> g(impl->lock);
    for (const auto& p : impl->pairs)
        names.add(p.name);
    return names;
}

// Fails when the backend is stopping or the pair is gone, so nothing is ever queued for a removed
// pair.
bool VirtualMidiPortBackend::sendFromDevice(int pairId, const juce::MidiMessage& message)
{
    {
        std::lock_guard<std::mutex> g(impl->lock);
        if (impl->stopping || impl->findPair(pairId) == nullptr)
            return false;
        impl->queue.emplace_back(pairId, message);
    }
    impl->wake.notify_one();
    return true;
}

// Also returns true once the backend is stopping; it returns false only when the time-out expires
// first.
bool VirtualMidiPortBackend::waitUntilDelivered(int timeoutMs) const
{
    std::unique_lock<std::mutex> l(impl->lock);
    return impl->idle.wait_for(l, std::chrono::milliseconds(timeoutMs),
                               [this]
                               { return impl->stopping || (impl->queue.empty() && !impl->delivering); });
}

void VirtualMidiPortBackend::setPortsChangedCallback(std::function<void()> fn)
{
    std::lock_guard<std::mutex> g(impl->lock);
    impl->portsChanged = std::move(fn);
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPortBackend::getInputDevices()
{
    juce::Array<juce::MidiDeviceInfo> list;
    std::lock_guard<std::mutex> g(impl->lock);
    for (const auto& p : impl->pairs)
        list.add(juce::MidiDeviceInfo(p.name, p.inputId));
    return list;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPortBackend::getOutputDevices()
{
    juce::Array<juce::MidiDeviceInfo> list;
    std::lock_guard<std::mutex> g(impl->lock);
    for (const auto& p : impl->pairs)
        list.add(juce::MidiDeviceInfo(p.name, p.outputId));
    return list;
}

// Returns nullptr for an unknown identifier. The new input is registered at once so run() can find
// it, but it receives nothing until start().
std::unique_ptr<MidiInputPort> VirtualMidiPortBackend::openInput(const juce::String& identifier,
                                                                 MidiPortCallback* callback)
{
    std::lock_guard<std::mutex> g(impl->lock);
    for (const auto& p : impl->pairs)
    {
        if (p.inputId == identifier)
        {
            auto state = std::make_shared<InputState>();
            state->callback = callback;
            state->identifier = identifier;
            state->pairId = p.id;
            impl->inputs.push_back(state);
            return std::make_unique<VirtualInputPort>(state, impl);
        }
    }
    return nullptr;
}

std::unique_ptr<MidiOutputPort> VirtualMidiPortBackend::openOutput(const juce::String& identifier)
{
    std::lock_guard<std::mutex> g(impl->lock);
    for (const auto& p : impl->pairs)
        if (p.outputId == identifier)
            return std::make_unique<VirtualOutputPort>(p.id, identifier, impl);
    return nullptr;
}
