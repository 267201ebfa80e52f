#include "device/core/JuceMidiPortBackend.h"

namespace
{
class JuceInputPort : public MidiInputPort, private juce::MidiInputCallback
{
public:
    JuceInputPort(const juce::String& id, MidiPortCallback* cb) : identifier(id), callback(cb) {}

    bool open()
    {
        input = juce::MidiInput::openDevice(identifier, this);
        return input != nullptr;
    }

    juce::String getIdentifier() const override { return identifier; }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override
    {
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

juce::Array<juce::MidiDeviceInfo> JuceMidiPortBackend::getInputDevices()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPortBackend::getOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> JuceMidiPortBackend::openInput(const juce::String& identifier,
                                                              MidiPortCallback* callback)
{
    auto port = std::make_unique<JuceInputPort>(identifier, callback);
    if (!port->open())
        return nullptr;
    return port;
}

std::unique_ptr<MidiOutputPort> JuceMidiPortBackend::openOutput(const juce::String& identifier)
{
    auto out = juce::MidiOutput::openDevice(identifier);
    if (out == nullptr)
        return nullptr;
    return std::make_unique<JuceOutputPort>(std::move(out));
}
