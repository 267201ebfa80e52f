#pragma once
#include "device/protocol/MidiPortBackend.h"

// The system's MIDI ports through JUCE: the backend the tool uses unless told otherwise.
class JuceMidiPortBackend : public MidiPortBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput(const juce::String& identifier,
                                             MidiPortCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override;
};
