#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

#include "ports/core/UsbPortReservationRules.h"
#include "ports/ui/ComboBoxUsbPortReservation.h"

class RouterListCommon;
class PageHost;

// The host port reservation panel, shown inside the router matrix: per host slot a device
// chooser and a cable chooser, lined up with the slot's router row. Changes go into the settings
// image at once and are queued; they are written when the panel closes and both checks pass.
class UsbPortsReservation : public juce::Component,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener
{
public:
    static constexpr int kSlots = 24;
    static constexpr int kWidth = 360, kHeight = 280;
    static constexpr int kSmallestWidth = 300; // in the smallest window
    static constexpr int kLineSpacing = 32;

    UsbPortsReservation(RouterListCommon* router, PageHost* host);
    ~UsbPortsReservation() override;

    void createUiFromSelectedProduct();
    void initDefault(bool writeToDevice);
    void resetButtonClicked();
    void autoReserveAllConnectedDevices();
    void enableDisableAllUi(int mode);
    void updateUsbHostPortNamesIn(int slot);
    void updateUsbHostPortNamesOut(int slot);
    void updatePortReservationUiFromStruct(int usbIdx);
    void updatePortReservationInStructFromUi(int slot);
    void updatePortReservationOutStructFromUi(int slot);
    void updateDeviceWithPortReservation(int usbIdx);
    // Runs both checks; queued entries are handed to the router's write timer when they pass,
    // and held back (out of the queue) when they fail.
    bool UpdateDeviceWithAllModifiedPortReservation();
    // At opening: the entries held back at the last closing are queued again.
    void requeueHeldEntries();
    const std::vector<uint8_t>& getHeldEntries() const { return heldEntries; }
    bool checkUsbReservedInPorts();
    bool checkUsbReservedOutPorts();
    // Turns "Show all" on when a check fails and a reserved line is only listed there.
    void showLinesTheMessageNames();

    // Remembered devices, at the top of the properties file.
    void setPropertyDeviceNameValueForVidPid(const juce::String& vidPidText, const juce::String& name,
                                             int cnIn, int cnOut);
    std::optional<UsbPortReservationRules::RememberedDevice>
    getPropertyDeviceNameValueForVidPid(const juce::String& vidPidText) const;
    juce::StringArray getPropertyAllVidPids() const;
    void clearPropertyAllVidPids();

    void setShowAllState(bool showAll);
    // Lays out the lines of slots without a router row below y; returns the height they take.
    int showHideAllPorts(int y);
    // Lines up the slot lines with the router rows; panelTop is the panel's y in the matrix.
    void layOut(int panelTop);

    juce::String getMessage() const { return message.getText(); }

    void resized() override;
    void paint(juce::Graphics&) override;
    void comboBoxChanged(juce::ComboBox*) override;
    void buttonClicked(juce::Button*) override;

private:
    struct SlotLine
    {
        juce::Label number;
        ComboBoxUsbPortReservation device;
        juce::ComboBox cable;
        bool besideRow = false;
    };
    void fillDeviceChooser(bool input, int slot);
    void fillDeviceChooserWith(bool input, int slot, int64_t vidPid, int similar, int cableId);
    void setUpLine(SlotLine& line, bool input, int slot);
    // The panel is as wide as the room the router gives it.
    int panelWidth() const;
    int columnWidth() const;
    void placeLine(SlotLine& line, bool input, int y);
    void afterLineChanged(bool input, int slot);
    std::vector<UsbPortReservationRules::Line> columnLines(bool input) const;
    int nbUsb() const;

    RouterListCommon* router;
    PageHost* host;
    juce::Label title, inputsLabel, outputsLabel, message, unconnectedLabel;
    juce::TextButton resetAll, autoReserve;
    juce::ToggleButton showAll;
    std::array<SlotLine, kSlots> ins, outs;
    std::vector<uint8_t> heldEntries;
    int contentHeight = kHeight;
    int connectedMode = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UsbPortsReservation)
};
