#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "device/core/MidiController.h"
#include "device/core/SnvSettings.h"
#include "device/ui/PageProtocol.h"

class MidiInOutRenameObject;
class SettingsUsbDevPortObject;
class UsbPortsReservation;

// The router matrix: every input port in the left column, every output port in the right one,
// a line for every route of the current preset. Selecting an input and toggling its outputs
// edits its routing word; a burst of toggles is written once, a second after the last.
class RouterListCommon : public juce::Component, public juce::Timer, public juce::Button::Listener
{
public:
    static constexpr int kRowHeight = 32;
    static constexpr int kMaxRows = SnvCapacity::kPorts;
    static constexpr int kMaxHostSlots = 24;
    static constexpr int kMaxGroupLabels = 16;

    explicit RouterListCommon(PageHost* host);
    ~RouterListCommon() override;

    virtual void initDefault(bool /*writeToDevice*/, bool /*allPresets*/) {}
    void timerCallback() override;

    // Lays the rows out for the selected product, its connected devices and names.
    void createUiFromSelectedProduct();
    void enableDisableAllUi(bool enable, bool enableNonHost);
    int readWriteCompleteRoutingFromConnectedDevice(int commandType);
    int readWriteSelectedRoutingFromConnectedDevice(int commandType);
    void clearRouter(bool writeToDevice, bool allPresets);
    void deselectMidiInButton();
    int getSelectedMidiInButtonIndex() const { return selectedInput; }
    void HandleMidiInButtonClicked(int portIndex);
    void HandleMidiOutButtonClicked(int portIndex);

    // The port reservation panel between the columns: hiding it applies what it changed.
    void showHideUsbPortsReservation();
    bool isUsbPortsReservationShown() const;
    UsbPortsReservation* getUsbPortsReservationClass() const { return reservation.get(); }
    // Where the panel sits (between the columns), and fitting the list to the panel's height.
    juce::Rectangle<int> reservationRoom() const;
    void fitReservationPanel();
    // The tab's reservation button (the tab owns it).
    void setTitleOnPortReservationButton(const juce::String& title);
    void enableDisablePortReservationButton(bool enable);
    // The text of a host slot's router row (the device cable on it).
    juce::String getHostRowText(bool input, int slot) const;
    // Opens the cable panel of the device on a host slot (usbIdx) in a call-out box on anchor.
    void showHideUsbDevPorts(juce::Component* anchor, int usbIdx);
    SettingsUsbDevPortObject* getOpenUsbDevPortsPanel() const;
    // A reservation entry changed behind the panel's back (a cable was switched off).
    void reservationEntryChanged(int usbIdx);
    void refreshFullSettingsSummary();
    void updatePortReservationIconAtInIdx(int slot, bool reserved);
    void updatePortReservationIconAtOutIdx(int slot, bool reserved);

    // Opens the rename editor of one port in a call-out box on anchor.
    void editInputOutputPortName(juce::Component* anchor, int inOutIdx);
    MidiInOutRenameObject* getOpenRenameEditor() const;

    // Hooks for names that changed: after a rename, and after a device report.
    void updatePortNameAtIdx(int inOutIdx);
    // Device reports come in bursts (one per slot at connection): the matrix is rebuilt once,
    // a short while after the last of them.
    void updateUsbHostPortNameAtIdx(int usbIdx);
    void flushPendingRebuild();
    bool isRebuildPending() const { return rebuildTimer.isTimerRunning(); }
    int getRebuildCount() const { return rebuildCount; }
    int rebuildDelayMs = 100;
    int writeDelayMs = 1000;

    // Where a port's row is drawn (its y centre), or -1 when it has no row.
    int getInputRowY(int portIndex) const;
    int getOutputRowY(int portIndex) const;

    void paint(juce::Graphics&) override;
    void resized() override {}
    void buttonClicked(juce::Button*) override;

    bool usbPortsChangePending = false;

protected:
    MidiController& link() const { return *MidiController::getInstance(); }
    PageHost* host;

private:
    struct Row
    {
        std::unique_ptr<juce::Button> port;
        juce::ImageButton name;
        int y = -1;
    };
    struct HostSlotControls
    {
        juce::TextButton ports;
        juce::ImageButton lock;
    };
    struct Section
    {
        juce::Label title;
        juce::ImageComponent picture;
    };
    enum SectionKind
    {
        HostSection,
        VirtualSection,
        LumaSection,
        JackSection,
        kSections
    };

    void setUpRow(Row& row, bool input, int portIndex);
    int placeSection(bool input, SectionKind kind, int y, const juce::Image& picture,
                     const juce::String& text);
    int placeRow(bool input, int portIndex, int y);
    int placeHostRows(bool input, int y);
    void hideEverything();
    void updateOutputToggles();
    void refreshRowName(bool input, int portIndex);
    bool isLumaPortAbsent(int portIndex) const;
    int portCount() const;
    int columnWidth() const;
    int inputColumnRight() const;
    int outputColumnLeft() const;
    bool isRoutableOutput(int portIndex) const { return portIndex < SnvCapacity::kRoutableOutputs; }

    std::array<Row, kMaxRows> inputs, outputs;
    std::array<HostSlotControls, kMaxHostSlots> inSlots, outSlots;
    std::array<juce::Label, kMaxGroupLabels> inGroups, outGroups;
    std::array<Section, kSections> inSections, outSections;
    juce::Label summaryIn, summaryOut;
    juce::Image pencil, locked, unlocked;
    int selectedInput = -1;
    int editedInput = -1; // the input whose word waits for the write timer
    int rebuildCount = 0;
    int rowsBottom = 0; // the list's height from its rows alone
    bool enabled = false, enabledNonHost = false;
    juce::Component::SafePointer<MidiInOutRenameObject> renameEditor;
    juce::Component::SafePointer<SettingsUsbDevPortObject> usbDevPortsPanel;
    std::unique_ptr<UsbPortsReservation> reservation;
    juce::Viewport reservationView;

    struct RebuildTimer : juce::Timer
    {
        std::function<void()> onFire;
        void timerCallback() override
        {
            stopTimer();
            onFire();
        }
    } rebuildTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RouterListCommon)
};

// The MIDI router's matrix, with the product's default routing.
class RouterListMidi : public RouterListCommon
{
public:
    using RouterListCommon::RouterListCommon;
    // Default routing of the current preset (or of every preset), written when asked.
    void initDefault(bool writeToDevice, bool allPresets) override;
};
