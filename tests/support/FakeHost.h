#pragma once
#include "device/core/ControllerHost.h"
#include "device/protocol/MidiPortBackend.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <map>
#include <vector>

namespace testing_support
{
// Records what the device link asks of the window and its pages.
class FakePage : public PageProtocol
{
public:
    void createUiFromSelectedProduct() override { ++creates; }
    void initDefault(bool, bool) override { ++defaults; }
    void enableDisableAllUi(int mode) override { modes.push_back(mode); }
    int lastMode() const { return modes.empty() ? -1 : modes.back(); }
    int creates = 0, defaults = 0;
    std::vector<int> modes;
};

class FakeHost : public MidiControllerHost
{
public:
    PageProtocol* getPage(PageId id) override { return &pages[id]; }
    void updateStatus(const juce::String& t) override { statuses.add(t); }
    void updateUSBStatus(const juce::String& t) override { infos.add(t); }
    void enableDisableAllUi(bool e) override { mainEnabled = e; }
    void createUiFromSelectedProduct() override {}
    void initDefault(bool) override {}
    void updatePresetUi(int index) override { presetUi = index; }
    void finishSettingsReadWrite(int code) override { finishedCodes.push_back(code); }
    void finishFwUpgrade(int code) override { fwFinishedCodes.push_back(code); }
    void startFwUpgrade() override { ++fwStarts; }
    void restartScanningDevices() override { ++rescans; }
    void getNewFwFiles(int mode, int product, const juce::String&, int kind) override
    {
        catalogueChecks.push_back({mode, product, kind});
    }
    void postAttachedDevicesToOrvServer() override { ++devicePosts; }
    void showAlert(bool warning, const juce::String&, const juce::String& text,
                   std::function<void()> onClosed) override
    {
        alerts.add((warning ? "W:" : "I:") + text);
        if (onClosed)
            onClosed();
    }
    bool isUserStartedUpgrade() const override { return userStarted; }
    void setUserStartedUpgrade(bool v) override { userStarted = v; }
    void appendDescriptorDumpText(const juce::String& t) override { dump << t; }

    std::map<PageId, FakePage> pages;
    juce::StringArray statuses, infos, alerts;
    juce::String dump;
    bool mainEnabled = true, userStarted = false;
    int presetUi = -1, fwStarts = 0, rescans = 0, devicePosts = 0;
    std::vector<int> finishedCodes, fwFinishedCodes;
    struct Check
    {
        int mode, product, kind;
    };
    std::vector<Check> catalogueChecks;
};

// One in-process port pair: what the tool sends is recorded; tests inject what the device says.
class RecordingPortBackend : public MidiPortBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override
    {
        return {juce::MidiDeviceInfo("Test In", "test-in")};
    }
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override
    {
        return {juce::MidiDeviceInfo("Test Out", "test-out")};
    }

    std::unique_ptr<MidiInputPort> openInput(const juce::String& id, MidiPortCallback* cb) override
    {
        callback = cb;
        struct In : MidiInputPort
        {
            juce::String id;
            juce::String getIdentifier() const override { return id; }
            void start() override {}
            void stop() override {}
        };
        auto in = std::make_unique<In>();
        in->id = id;
        return in;
    }

    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& id) override
    {
        struct Out : MidiOutputPort
        {
            RecordingPortBackend* owner;
            juce::String id;
            juce::String getIdentifier() const override { return id; }
            void sendMessageNow(const juce::MidiMessage& m) override { owner->sent.push_back(m); }
            void clearAllPendingMessages() override {}
        };
        auto out = std::make_unique<Out>();
        out->owner = this;
        out->id = id;
        return out;
    }

    // Delivers a whole frame (F0 ... F7) as if it came from the input with this identifier.
    void inject(const std::vector<uint8_t>& frame, const juce::String& fromInput = "test-in")
    {
        callback->portMessageReceived(fromInput, juce::MidiMessage(frame.data(), (int)frame.size()));
    }

    std::vector<std::vector<uint8_t>> sentFrames() const
    {
        std::vector<std::vector<uint8_t>> frames;
        for (auto& m : sent)
            frames.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
        return frames;
    }

    MidiPortCallback* callback = nullptr;
    std::vector<juce::MidiMessage> sent;
};
} // namespace testing_support
