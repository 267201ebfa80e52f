#pragma once
#include <juce_core/juce_core.h>
#include <functional>

// The page protocol every settings page offers. Modes of enableDisableAllUi: 0 normal use,
// 1 everything disabled (no device, disconnection, firmware upgrade), 2 an exchange of this
// page's category is running.
class PageProtocol
{
public:
    virtual ~PageProtocol() = default;
    virtual void createUiFromSelectedProduct() = 0;
    virtual void initDefault(bool flag, bool flag2) = 0;
    virtual void enableDisableAllUi(int mode) = 0;
};

enum class PageId
{
    Filter,
    Mapper,
    Router,
    Upgrader,
    Settings,
};

// What the device link needs from the window that owns the pages. The link itself has no GUI
// code: it reaches pages only through this interface, and every call is null-safe while a page
// does not exist.
class MidiControllerHost
{
public:
    virtual ~MidiControllerHost() = default;

    virtual PageProtocol* getPage(PageId) = 0;

    virtual void updateStatus(const juce::String& text) = 0;
    virtual void updateUSBStatus(const juce::String& text) = 0;
    virtual void enableDisableAllUi(bool enabled) = 0;
    virtual void createUiFromSelectedProduct() = 0;
    virtual void initDefault(bool flag) = 0;
    virtual void updatePresetUi(int index) = 0;
    virtual void finishSettingsReadWrite(int code) = 0;
    virtual void finishFwUpgrade(int code) = 0;
    virtual void startFwUpgrade() = 0;
    virtual void restartScanningDevices() = 0;
    virtual void getNewFwFiles(int mode, int product, const juce::String& url, int kind) = 0;
    virtual void postAttachedDevicesToOrvServer() = 0;
    // An asynchronous message box with the information or warning icon; onClosed runs when it
    // is dismissed.
    virtual void showAlert(bool warning, const juce::String& title, const juce::String& text,
                           std::function<void()> onClosed) = 0;
    virtual bool isUserStartedUpgrade() const = 0;
    virtual void setUserStartedUpgrade(bool) = 0;

    // Refreshes that belong to individual pages. The defaults do nothing, so a page that is not
    // built yet simply does not react.
    virtual void refreshFullSettings() {}
    virtual void settingBlockApplied(int /*type*/, int /*category*/, int /*index*/) {}
    virtual void usbHostSlotReported(int /*usbIdx*/) {}
    virtual void appendDescriptorDumpText(const juce::String&) {}
    virtual void enableDescriptorDumpCopy(bool) {}
    virtual void presetNamesReset() {}
    // A write of USB device ports or reservations is being built: if the router has edits that
    // make the product enumerate its devices again, the connected-device table is emptied now.
    virtual void honourUsbPortsChangePending() {}
};
