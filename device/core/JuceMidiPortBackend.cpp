/*
 * Implements the MIDI port backend on JUCE's device classes, using ALSA only to test whether the
 * sequencer opens. The backend remembers whether the sequencer was found. While it is missing,
 * each listing probes again first. An empty list also triggers a probe, because JUCE returns
 * nothing in both cases, and a non-empty list marks the sequencer present. Input ports forward
 * each incoming message to the given callback, and output ports forward sends and clears to the
 * JUCE device.
 */
#include "device/core/JuceMidiPortBackend.h"

#include <cstdarg>
// alsa/error.h declares snd_lib_error_set_local outside its extern "C" block.
extern "C"
{
#include <alsa/error.h>
}
#include <alsa/asoundlib.h>

namespace
{
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, va_list) {}

// Opens and closes the sequencer as JUCE does (which also lets the kernel load the sequencer
// module on demand), with ALSA's messages silenced on this thread only.
bool sequencerOpensQuietly()
{
    // The handler is set for this thread only and the previous one is restored afterwards, so
    // other ALSA users keep their messages.
    const auto previous = snd_lib_error_set_local(ignoreAlsaMessage);
    snd_seq_t* seq = nullptr;
    // Opens the "default" sequencer for input and output in blocking mode (mode 0); it is closed
    // at once, since only success matters.
    const bool opened = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) == 0;
    if (opened)
        snd_seq_close(seq);
    snd_lib_error_set_local(previous);
    return opened;
}

class JuceInputPort : public MidiInputPort, private juce::MidiInputCallback
{
public:
    JuceInputPort(const juce::String& id, MidiPortCallback* cb) : identifier(id), callback(cb) {}

    bool open()
    {
        // This port is passed as the JUCE callback; openDevice returns nullptr on failure, and the
        // device delivers nothing until start().
        input = juce::MidiInput::openDevice(identifier, this);
        return input != nullptr;
    }

    juce::String getIdentifier() const override { return identifier; }
    // start and stop dereference input, which holds because openInput only returns ports whose
    // open() succeeded.
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        // JUCE calls this on its MIDI thread, not the message thread; the source's own identifier
        // is preferred, with the stored one used only when there is no source.
        callback->portMessageReceived(source != nullptr ? source->getIdentifier() : identifier, message);
    }

    juce::String identifier;
    MidiPortCallback* callback;
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutputPort : public MidiOutputPort
{
public:
    explicit JuceOutputPort(std::unique_ptr<juce::MidiOutput> out) : output(std::move(out)) {}
    juce::String getIdentifier() const override { return output->getIdentifier(); }
    void sendMessageNow(const juce::MidiMessage& message) override { output->sendMessageNow(message); }
    void clearAllPendingMessages() override { output->clearAllPendingMessages(); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

bool JuceMidiPortBackend::checkSequencer()
{
    sequencerMissing = !sequencerOpensQuietly();
    sequencerChecked = true;
    return !sequencerMissing;
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPortBackend::listDevices(bool inputs)
{
    // While the sequencer is missing, probe again and return an empty list without asking JUCE if
    // it is still missing.
    if (sequencerMissing && !checkSequencer())
        return {};
    auto devices = inputs ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices();
    // JUCE lists nothing both when there are no ports and when there is no sequencer.
    if (devices.isEmpty())
    {
        checkSequencer();
    }
    else
    {
        // A non-empty list proves the sequencer works, so no probe is needed.
        sequencerMissing = false;
        sequencerChecked = true;
    }
    return devices;
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPortBackend::getInputDevices()
{
    return listDevices(true);
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPortBackend::getOutputDevices()
{
    return listDevices(false);
}

bool JuceMidiPortBackend::isMidiSystemAvailable()
{
    // Listing looks again while the sequencer is missing; this only reports what it found.
    if (!sequencerChecked)
        checkSequencer();
    return !sequencerMissing;
}

std::unique_ptr<MidiInputPort> JuceMidiPortBackend::openInput(const juce::String& identifier,
                                                              MidiPortCallback* callback)
{
    // The port is constructed before opening, so its address is the callback JUCE holds for as
    // long as the port lives.
    auto port = std::make_unique<JuceInputPort>(identifier, callback);
    if (!port->open())
        return nullptr;
    return port;
}

std::unique_ptr<MidiOutputPort> JuceMidiPortBackend::openOutput(const juce::String& identifier)
{
    // When JUCE cannot open the device, no wrapper is created and the caller gets nullptr.
    auto out = juce::MidiOutput::openDevice(identifier);
    if (out == nullptr)
        return nullptr;
    return std::make_unique<JuceOutputPort>(std::move(out));
}
