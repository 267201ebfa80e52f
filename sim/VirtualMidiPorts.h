#pragma once
#include <functional>
#include <memory>

#include "device/protocol/MidiPortBackend.h"

// In-process MIDI ports. A device (the simulated product, or a test) adds named port pairs at run
// time; the tool lists and opens them through the MidiPortBackend seam as it would ALSA ports.
//
// - A pair has one input (device -> tool) and one output (tool -> device) of the same name.
// - Identifiers are unique and never reused, so a pair that comes back gets new identifiers.
// - Messages from the device reach open, started inputs on the backend's own delivery thread,
//   never on the caller's thread or the message thread, in the order they were sent.
// - Once an input is stopped or destroyed its callback is never entered again; stop() waits for
//   a callback that is running on another thread.
// - A pair that is removed stops delivering to inputs that still have it open, and sends on its
//   open outputs go nowhere; removePortPair() waits for a device receiver that is running.
// - Open ports may outlive the backend; they are inert once it is gone.
class VirtualMidiPortBackend : public MidiPortBackend
{
public:
    // Called with each message the tool sends on the pair's output, on the sender's thread.
    using DeviceReceiver = std::function<void(const juce::MidiMessage&)>;

    VirtualMidiPortBackend();
    ~VirtualMidiPortBackend() override;

    // Adds a pair listed after the existing ones; returns its id (> 0).
    int addPortPair(const juce::String& name, DeviceReceiver receiver);
    void removePortPair(int pairId);
    void removeAllPortPairs();
    bool hasPortPair(int pairId) const;
    juce::StringArray getPortNames() const;

    // Queues a message from the device to every started input that has the pair open. Returns
    // false when the pair does not exist.
    bool sendFromDevice(int pairId, const juce::MidiMessage& message);

    // Blocks until every queued message has been delivered, or the time-out passes.
    bool waitUntilDelivered(int timeoutMs) const;

    // Runs fn whenever pairs are added or removed (on the thread that changed them).
    void setPortsChangedCallback(std::function<void()> fn);

    // MidiPortBackend
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                             MidiPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};
