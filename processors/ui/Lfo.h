#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/PageProtocol.h"
#include "processors/ui/LfoObject.h"

#include <array>
#include <memory>

class MidiController;

// "MIDI LFO" tab: four LFO editors. The LFO category has no wire format, so the page is not offered
// (the window removes its tab at start-up) and it never queues an LFO entry the transfer engine
// could not send.
class Lfo : public juce::Component, public PageProtocol, private juce::Timer, private juce::Button::Listener
{
public:
    static constexpr int kWriteDelayMs = 1000;
    static constexpr int kTabs = 4;

    explicit Lfo(PageHost* host);
    ~Lfo() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // ---- Page protocol --------------------------------------------------------------------------
    // Shows the firmware notice when the firmware has no LFOs, and rebuilds the editors.
    void createUiFromSelectedProduct() override;
    void initDefault(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets, false);
    }
    // Resets the editors (only the shown one with currentOnly) and, with writeToDevice, runs the
    // write exchange below.
    void initDefault(bool writeToDevice, bool allPresets, bool currentOnly);
    void enableDisableAllUi(int mode) override;
    int getUiMode() const { return uiMode; }

    // ---- LFO exchanges --------------------------------------------------------------------------
    // Nothing before the firmware with LFOs; then the request builder is asked for the LFO
    // category, which it refuses: the result is that refusal, nothing goes out and nothing stays
    // queued.
    int readWriteCompleteLfoFromConnectedDevice(uint8_t command, bool currentOnly);
    // An editor changed: as long as the LFO category cannot be sent, nothing is queued.
    void lfoChangedAtIndex();
    // The one-shot timer's action: writes the lowest queued category, as the other pages do.
    void flushPendingWrites();

    LfoObject& getLfoObject(int index) { return *editors[(size_t)juce::jlimit(0, kTabs - 1, index)]; }
    juce::TabbedComponent& getTabs() { return tabs; }
    bool isFirmwareNoticeShown() const { return notice.isVisible(); }

private:
    void timerCallback() override { flushPendingWrites(); }
    void buttonClicked(juce::Button*) override;
    bool firmwareWithoutLfos() const;
    MidiController& link() const;

    PageHost* host;
    int uiMode = 1;
    juce::TextButton buttonResetAll, buttonResetCurrent;
    juce::Label notice;
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    std::array<LfoObject*, kTabs> editors{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Lfo)
};
