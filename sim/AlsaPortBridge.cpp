#include "sim/AlsaPortBridge.h"

#include <algorithm>

// One pair's system ports and its open virtual ports. Destruction order matters: the virtual
// input (which feeds the system output) stops first, then the system input (which feeds the
// virtual output) is closed.
struct AlsaPortBridge::Mirror : public MidiPortCallback, public juce::MidiInputCallback
{
    juce::String name;
    std::unique_ptr<juce::MidiOutput> systemOut; // seen by others as an input
    std::unique_ptr<MidiOutputPort> virtualOut;
    std::unique_ptr<juce::MidiInput> systemIn; // seen by others as an output
    std::unique_ptr<MidiInputPort> virtualIn;

    ~Mirror() override
    {
        if (virtualIn != nullptr)
            virtualIn->stop();
        virtualIn.reset();
        if (systemIn != nullptr)
            systemIn->stop();
        systemIn.reset();
        systemOut.reset();
        virtualOut.reset();
    }

    // From the product: out to the system.
    void portMessageReceived(const juce::String&, const juce::MidiMessage& message) override
    {
        if (systemOut != nullptr)
            systemOut->sendMessageNow(message);
    }

    // From another program: into the product.
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (virtualOut != nullptr)
            virtualOut->sendMessageNow(message);
    }
};

AlsaPortBridge::AlsaPortBridge(std::shared_ptr<VirtualMidiPortBackend> b) : backend(std::move(b)) {}

AlsaPortBridge::~AlsaPortBridge()
{
    std::lock_guard<std::mutex> g(lock);
    mirrors.clear();
}

juce::String AlsaPortBridge::checkSequencer()
{
    if (!juce::File("/dev/snd/seq").exists())
        return "no ALSA sequencer on this system (/dev/snd/seq does not exist; load snd-seq)";
    auto probe = juce::MidiOutput::createNewDevice("qz-product-sim probe");
    if (probe == nullptr)
        return "the ALSA sequencer refused to create a virtual MIDI port";
    return {};
}

juce::String AlsaPortBridge::sync()
{
    const auto inputs = backend->getInputDevices();
    const auto outputs = backend->getOutputDevices();
    juce::StringArray failed;

    std::lock_guard<std::mutex> g(lock);
    for (auto it = mirrors.begin(); it != mirrors.end();)
    {
        const bool present =
            std::any_of(inputs.begin(), inputs.end(),
                        [&it](const juce::MidiDeviceInfo& d) { return d.identifier == it->first; });
        it = present ? std::next(it) : mirrors.erase(it);
    }

    // Pairs are listed in the same order in both directions.
    for (int i = 0; i < inputs.size() && i < outputs.size(); ++i)
    {
        if (mirrors.count(inputs[i].identifier) != 0)
            continue;
        auto m = std::make_unique<Mirror>();
        m->name = inputs[i].name;
        m->systemOut = juce::MidiOutput::createNewDevice(m->name);
        m->virtualOut = backend->openOutput(outputs[i].identifier);
        if (m->systemOut == nullptr || m->virtualOut == nullptr)
        {
            failed.add(m->name);
            continue;
        }
        m->systemIn = juce::MidiInput::createNewDevice(m->name, m.get());
        m->virtualIn = backend->openInput(inputs[i].identifier, m.get());
        if (m->systemIn == nullptr || m->virtualIn == nullptr)
        {
            failed.add(m->name);
            continue;
        }
        m->systemIn->start();
        m->virtualIn->start();
        mirrors[inputs[i].identifier] = std::move(m);
    }
    return failed.joinIntoString(", ");
}

juce::StringArray AlsaPortBridge::getExposedNames() const
{
    juce::StringArray names;
    std::lock_guard<std::mutex> g(lock);
    for (const auto& [id, m] : mirrors)
        names.add(m->name);
    return names;
}
