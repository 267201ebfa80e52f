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
    bool isMidiSystemAvailable() override;

private:
    juce::Array<juce::MidiDeviceInfo> listDevices(bool inputs);
    bool checkSequencer();

    // Every failed attempt to open the sequencer makes ALSA write a line to standard error. The
    // first one is left to JUCE, so the user sees ALSA's own words once; after that the sequencer
    // is only looked for quietly until it appears.
    bool sequencerMissing = false;
    bool sequencerChecked = false;
};
