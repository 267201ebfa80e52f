#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

// What the device link needs from the window that owns the pages. The link has no GUI code and
// knows no page: it reports what happens on the wire as events, and the window decides which pages
// react (the application's page table). Every call comes on the message thread.
class MidiControllerHost
{
public:
    virtual ~MidiControllerHost() = default;

    // ---- Exchange events ------------------------------------------------------------------------
    // A Read or Write of one settings entry has been built and goes out next.
    virtual void exchangeStarted(uint8_t type, uint8_t category, uint8_t index) = 0;
    // An answer was accepted: a Read block is stored in the image, or a Write was acknowledged.
    virtual void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) = 0;
    // An exchange ended, with the type and kind of the command that ended it. Result 0: the last
    // queued entry went through. Otherwise the error code (time-out, rejected answer); the queues
    // are empty then, so the next exchange starts clean.
    virtual void exchangeFinished(uint8_t type, uint8_t kind, int result) = 0;
    // A frame the product sent on its own (no command of its kind in flight) was refused with this
    // code; nothing else changed.
    virtual void frameRefused(uint8_t type, uint8_t kind, int code) = 0;
    // An identification answer arrived; identified is false when a bootloader answered.
    virtual void deviceIdentified(bool identified) = 0;
    // The image has been reset to defaults for the selected product (product selection, factory
    // reset, a reset reported by the product): the pages rebuild and reset their controls.
    virtual void resetPagesToDefaults(bool writeToDevice, bool allPresets) = 0;

    // ---- The window -----------------------------------------------------------------------------
    virtual void updateStatus(const juce::String& text) = 0;
    virtual void updateUSBStatus(const juce::String& text) = 0;
    // The reset and full-settings buttons and the preset bar.
    virtual void enableDisableAllUi(bool enabled) = 0;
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

    // ---- Reports that belong to features; the defaults ignore them --------------------------------
    virtual void refreshFullSettings() {}
    virtual void usbHostSlotReported(int /*usbIdx*/) {}
    virtual void appendDescriptorDumpText(const juce::String&) {}
    virtual void enableDescriptorDumpCopy(bool) {}
    virtual void presetNamesReset() {}
    // The properties file, keyed by the product's serial number (port renames); empty without one.
    virtual juce::String getPropertyValueForSerialNumber(const juce::String& /*serial*/,
                                                         const juce::String& /*name*/)
    {
        return {};
    }
    // The firmware upgrade sends row rowsDone of rowsTotal (rowsDone = rowsTotal: all rows are in).
    virtual void fwUpgradeProgress(int /*rowsDone*/, int /*rowsTotal*/) {}
};
