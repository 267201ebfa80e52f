#pragma once
#include "device/ui/EditingPage.h"
#include "processors/core/FilterRules.h"

#include <array>

// "MIDI Filter" tab: per port direction of the current preset, the MIDI channels and message types
// the product drops. The page holds no rules of its own (FilterRules has them) and no data: it
// edits the filter words of the settings image in place.
class Filter : public EditingPage, private juce::Button::Listener, private juce::ComboBox::Listener
{
public:
    static constexpr int kWriteDelayMs = 1000;

    explicit Filter(PageHost* host);
    ~Filter() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // ---- Status helpers (no state) ---------------------------------------------------------------
    static int getStatusFilterIndexFromMidiStatus(int status);
    static int getMidiStatusFilterFromStatusIndex(int bit);
    static juce::String getStatusShortNameFromStatusIndex(int bit);

    // ---- Page protocol --------------------------------------------------------------------------
    // Rebuilds the port selector for the selected product and firmware.
    void createUiFromSelectedProduct() override;
    // 0 normal, 1 all disabled, 2 a transfer runs (only the port selector stays usable).
    void enableDisableAllUi(int mode) override;
    // Clears both filter words of every port direction of the current preset (or of all presets),
    // writes the whole block when asked, and leaves no port selected.
    void initDefault(bool writeToDevice, bool allPresets) override;
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;

    // ---- Filter page operations -----------------------------------------------------------------
    // Redraws the buttons from the current preset's words of this in/out index, when it is the
    // selected one.
    void updateUiFromSelectedMidiInputOutput(int inOutIdx);
    // The in/out index being edited; -1 when none is selected.
    int getSelectedFilterInputOutputIdx() const;
    // Queues every port direction the product filters, in both filter categories, and starts the
    // exchange with Read or Write. Returns the build result (0 when the first frame went out).
    int readWriteCompleteFilterFromConnectedDevice(uint8_t command);
    // Names to build again after a device report on a USB host slot (usbIdx) or a port rename
    // (inOutIdx). Nothing happens while the selector is empty.
    void updateUsbHostPortNameAtIdx(int usbIdx);
    void updatePortNameAtIdx(int inOutIdx);

    // The name of a port direction in the selector.
    juce::String getPortNameAtInOutIdx(int inOutIdx) const;

private:
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;
    void updateUiFromImage() override;

    void channelClicked(int channel);
    void statusToggleClicked(int bit);
    void afterEdit(uint8_t category, int inOutIdx);
    void renamePortItem(int inOutIdx);
    void switchAllButtonsOff();

    juce::Label portLabel;
    juce::ComboBox portSelector;
    juce::TextButton buttonReset;
    juce::Label channelsLabel, messagesLabel, commonLabel, realtimeLabel;
    std::array<juce::TextButton, FilterRules::kChannels> channelButtons;
    std::array<juce::ToggleButton, FilterRules::kStatusBits> statusToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Filter)
};
