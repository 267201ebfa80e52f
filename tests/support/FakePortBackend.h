#pragma once
#include "device/protocol/MidiPortBackend.h"

#include <memory>
#include <vector>

namespace testing_support
{
using Frame = std::vector<uint8_t>;

// The MIDI port layer of the tests: lists the ports a test gives it, opens only listed ones,
// records every frame the tool sends, and delivers frames as if the product had sent them.
class FakePortBackend : public MidiPortBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> ins, outs;
    std::vector<Frame> sent;
    bool midiSystem = true; // false: a machine without a MIDI system

    // A product's port pair named `name`, with identifiers "in:<name>" and "out:<name>".
    void plug(const juce::String& name)
    {
        ins.add({name, "in:" + name});
        outs.add({name, "out:" + name});
    }
    void unplugAll()
    {
        ins.clear();
        outs.clear();
    }
    // The same names on both sides, with identifiers "in-<n>" and "out-<n>".
    void setBoth(const juce::StringArray& names) { setSides(names, names); }
    void setSides(const juce::StringArray& inNames, const juce::StringArray& outNames)
    {
        unplugAll();
        for (int i = 0; i < inNames.size(); ++i)
            ins.add({inNames[i], "in-" + juce::String(i)});
        for (int i = 0; i < outNames.size(); ++i)
            outs.add({outNames[i], "out-" + juce::String(i)});
    }

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override { return ins; }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override { return outs; }
    bool isMidiSystemAvailable() override { return midiSystem; }

    std::unique_ptr<MidiInputPort> openInput(const juce::String& id, MidiPortCallback* cb) override
    {
        struct In : MidiInputPort
        {
            juce::String id;
            juce::String getIdentifier() const override { return id; }
            void start() override {}
            void stop() override {}
        };
        if (!listed(ins, id))
            return {};
        callback = cb;
        openedInput = id;
        auto in = std::make_unique<In>();
        in->id = id;
        return in;
    }

    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& id) override
    {
        struct Out : MidiOutputPort
        {
            FakePortBackend* owner;
            juce::String id;
            juce::String getIdentifier() const override { return id; }
            void sendMessageNow(const juce::MidiMessage& m) override
            {
                owner->sent.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
            }
            void clearAllPendingMessages() override {}
        };
        if (!listed(outs, id))
            return {};
        auto out = std::make_unique<Out>();
        out->owner = this;
        out->id = id;
        return out;
    }

    // Delivers a whole frame (F0 ... F7) as if it came from this input (default: the one opened
    // last). Runs on the calling thread, as the MIDI thread would.
    void inject(const Frame& frame, const juce::String& fromInput = {})
    {
        if (callback != nullptr)
            callback->portMessageReceived(fromInput.isEmpty() ? openedInput : fromInput,
                                          juce::MidiMessage(frame.data(), (int)frame.size()));
    }

    Frame lastSent() const { return sent.empty() ? Frame{} : sent.back(); }

private:
    static bool listed(const juce::Array<juce::MidiDeviceInfo>& list, const juce::String& id)
    {
        for (const auto& d : list)
            if (d.identifier == id)
                return true;
        return false;
    }

    MidiPortCallback* callback = nullptr;
    juce::String openedInput;
};
} // namespace testing_support
