#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "device/core/ConnectedUsbDevInfo.h"

class RouterListCommon;

// Which cables of one USB device model the product uses: a toggle per input and output cable,
// shown in a call-out box from a host slot's "Ports" button. Edits are stored at once; the write
// is queued when the panel closes, and only when the mask differs from the one it opened with.
class SettingsUsbDevPortObject : public juce::Component, public juce::Button::Listener, private juce::Timer
{
public:
    static constexpr int kWidth = 480, kHeight = 140;

    SettingsUsbDevPortObject(RouterListCommon* parent, int usbIdx, int context);
    ~SettingsUsbDevPortObject() override;

    void initWithConnectedDeviceInfos(const _connectedUsbDevInfos& record);
    void updatePortsUiFromVal(uint32_t mask);
    void inPortClickedAtIdx(int cable);
    void outPortClickedAtIdx(int cable);
    void resetButtonClicked();
    bool checkIfAtLeastOnePortUiIsEnabled();
    void updateDeviceWithEnDisUsbPorts(bool autoDisableReservations);

    // How long the refusal of an all-off mask stays shown (tests drive the timer themselves).
    int messageDurationMs = 3000;
    bool isMessageTimerRunning() const { return isTimerRunning(); }
    void fireMessageTimer() { timerCallback(); }
    uint32_t getInitialMask() const { return initialMask; }
    juce::String getInformationText() const { return information.getText(); }
    juce::Colour getInformationColour() const { return information.findColour(juce::Label::textColourId); }

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

private:
    void timerCallback() override;
    void showNormalInformation();
    uint32_t maskFromToggles(uint32_t base) const;
    void portClicked(bool input, int cable);

    juce::Component::SafePointer<RouterListCommon> parent; // the matrix may go before the call-out box
    int usbIdx, context;
    _connectedUsbDevInfos device;
    uint32_t initialMask = 0xFFFFFFFFu;

    juce::Label name, vid, pid, inputsLabel, outputsLabel, information;
    std::array<juce::ToggleButton, 16> inToggles, outToggles;
    std::array<juce::Label, 16> inNumbers, outNumbers;
    juce::TextButton reset;
    juce::ToggleButton autoDisable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsUsbDevPortObject)
};
