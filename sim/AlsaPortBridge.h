#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <mutex>

#include "sim/VirtualMidiPorts.h"

// Shows every port pair of a VirtualMidiPortBackend as system MIDI ports of the same name, so
// other programs (the tool, aconnect, a test probe) reach the simulated product through ALSA:
// for each pair an ALSA output that others see as an input (product -> others) and an ALSA input
// that others see as an output (others -> product).
class AlsaPortBridge
{
public:
    explicit AlsaPortBridge(std::shared_ptr<VirtualMidiPortBackend> backend);
    ~AlsaPortBridge();

    AlsaPortBridge(const AlsaPortBridge&) = delete;
    AlsaPortBridge& operator=(const AlsaPortBridge&) = delete;

    // "" when virtual system ports can be made here, else why not.
    static juce::String checkSequencer();

    // Follows the backend: pairs that vanished lose their system ports, new pairs get theirs.
    // Returns "" or the names whose system ports could not be created.
    juce::String sync();

    juce::StringArray getExposedNames() const;

private:
    struct Mirror;
    std::shared_ptr<VirtualMidiPortBackend> backend;
    mutable std::mutex lock;
    std::map<juce::String, std::unique_ptr<Mirror>> mirrors; // by the pair's input identifier
};
