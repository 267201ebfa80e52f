#pragma once
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

// Receives MIDI from an open input. Called on the port's own thread, never the message thread.
class MidiPortCallback
{
public:
    virtual ~MidiPortCallback() = default;
    virtual void portMessageReceived(const juce::String& inputIdentifier,
                                     const juce::MidiMessage& message) = 0;
};

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual juce::String getIdentifier() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual juce::String getIdentifier() const = 0;
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
    // Drops anything still waiting to be sent.
    virtual void clearAllPendingMessages() = 0;
};

// The one seam through which the tool lists, opens and uses MIDI ports. The default is the
// system's ports through JUCE; the simulated product offers in-process ports.
class MidiPortBackend
{
public:
    virtual ~MidiPortBackend() = default;
    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;
    virtual std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                                     MidiPortCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) = 0;

    // False when the machine has no MIDI system at all (no ALSA sequencer), so no port can ever
    // be listed. Asked again on every scan: a MIDI system that appears later is then found.
    virtual bool isMidiSystemAvailable() { return true; }
};
