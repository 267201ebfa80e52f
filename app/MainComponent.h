#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/core/ControllerHost.h"
#include "device/core/DelayedCalls.h"
#include "device/ui/PageProtocol.h"
#include "firmware/core/BoundedHttp.h"
#include "firmware/core/OnlineModels.h"

class Filter;
class Mapper;
class RouterMidi;
class Upgrader;
class Settings;
class Presets;
class FullMapWindow;
class LookAndFeelCustom;
class FileDownloadThread;
struct PageRow;
class AppVersionCheckThread;
class MessageMailbox;
struct DeviceReportInput;

// The content of the main window: tabs with the pages, preset bar, status and information
// lines, the one-second connection timer, the properties file and the online threads.
class MainComponent : public juce::Component,
                      public juce::Timer,
                      public juce::MessageListener,
                      public juce::Button::Listener,
                      public MidiControllerHost,
                      public PageHost
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void handleMessage(const juce::Message&) override;
    void buttonClicked(juce::Button*) override;
    void timerCallback() override;

    // ---- Pages (built from the page table) ------------------------------------------------------
    juce::Component* findPage(const juce::String& key) const override;
    PageProtocol* getPage(const juce::String& key) const;
    Filter* getFilterClassPointer() const;
    Mapper* getMapperClassPointer() const;
    RouterMidi* getRouterMidiClassPointer() const;
    Upgrader* getUpgraderClassPointer() const;
    Settings* getSettingsClassPointer() const;
    Presets* getPresetsClassPointer() const { return presets.get(); }
    FullMapWindow* getFullMapWindow() const { return fullSettingsWindow.get(); }
    juce::TabbedComponent& getTabs() { return tabs; }

    // ---- Properties file ----------------------------------------------------------------------
    juce::String getPropertyValueForSerialNumber(const juce::String& serial,
                                                 const juce::String& name) override;
    bool setPropertyForSerialNumber(const juce::String& serial, const juce::String& name,
                                    const juce::String& value) override;
    bool removePropertyForSerialNumber(const juce::String& serial, const juce::String& name) override;
    juce::String getPropertyValue(const juce::String& name) override;
    bool setPropertyValue(const juce::String& name, const juce::String& value) override;
    juce::StringArray getPropertyKeys() override;
    bool removePropertyValue(const juce::String& name) override;
    juce::PropertiesFile* getProperties() const { return properties.get(); }
    static juce::PropertiesFile::Options getPropertiesOptions();
    // Replaces the properties file by the one at this location (tests use a scratch file).
    void usePropertiesFile(const juce::File& file);

    // ---- MidiControllerHost -------------------------------------------------------------------
    void exchangeStarted(uint8_t type, uint8_t category, uint8_t index) override;
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void exchangeFinished(uint8_t type, uint8_t kind, int result) override;
    void frameRefused(uint8_t type, uint8_t kind, int code) override;
    void deviceIdentified(bool identified) override;
    void resetPagesToDefaults(bool writeToDevice, bool allPresets) override;
    void updateStatus(const juce::String& text) override;
    void updateUSBStatus(const juce::String& text) override;
    void enableDisableAllUi(bool enabled) override;
    void finishFwUpgrade(int code) override;
    void startFwUpgrade() override;
    void fwUpgradeProgress(int rowsDone, int rowsTotal) override;
    void restartScanningDevices() override;
    void getNewFwFiles(int mode, int product, const juce::String& url, int kind) override;
    void postAttachedDevicesToOrvServer() override;
    // What the attached-device report sends, read from the controller now.
    DeviceReportInput collectDeviceReportInput() const;
    juce::Thread* getDeviceReportThread() const { return deviceReportThread.get(); }
    // Whether a catalogue, version or device report request is still on its way.
    bool isOnlineRequestRunning() const;
    juce::Thread* getFirmwareDownloadThread() const;
    void showAlert(bool warning, const juce::String& title, const juce::String& text,
                   std::function<void()> onClosed) override;
    bool isUserStartedUpgrade() const override { return userStartedUpgrade; }
    void setUserStartedUpgrade(bool v) override { userStartedUpgrade = v; }
    void refreshFullSettings() override;
    void appendDescriptorDumpText(const juce::String&) override;
    // A device report changed a USB host slot: the pages that show its name follow.
    void usbHostSlotReported(int usbIdx) override;
    void enableDescriptorDumpCopy(bool) override;

    // ---- Frame operations on the preset bar and the pages ---------------------------------------
    void createUiFromSelectedProduct();
    void initDefault(bool flag);
    void updatePresetUi(int index);
    // End of a settings exchange: an error code is shown on the status line.
    void finishSettingsReadWrite(int code);

    // ---- Frame operations ---------------------------------------------------------------------
    void updatePresetOfConnectedDevice(int index);
    void setCurrentSelectedTabIdx(int index, bool notify);
    int getCurrentSelectedTabIdx() const;
    void startTimerAutoDetectMidiDevice();
    void stopTimerAutoDetectMidiDevice();
    void showHideFullSettings();
    void closeButtonPressed(); // called by the main window
    void postMessageExternal(int code, const juce::String& text, const FwFileModel& fwFile = {},
                             const AppVersionModel& appVersion = {});

    // ---- Online checks ------------------------------------------------------------------------
    void checkNewAppVersion(const juce::String& url, int mode);
    void fileDownloadThreadCallBackFwFilesJson(const FwFileModel& model);
    void fileDownloadThreadCallBackFwFileHex(const juce::String& text);
    void appDownloadThreadCallBackAppVersionJson(const AppVersionModel& model);
    // Stores the installer at url in installerDownloadFolder (the user's desktop when not set)
    // under a plain file name taken from the url; returns the file written, or File() on failure.
    juce::File downloadAppInstaller(const juce::String& url);
    juce::File installerDownloadFolder;
    // When set, OK/Cancel offers go here instead of a message box; answer(1) is button1,
    // answer(0) button2.
    std::function<void(juce::String title, juce::String message, juce::String button1, juce::String button2,
                       std::function<void(int result)> answer)>
        optionBoxInterceptor;
    // An asynchronous OK/Cancel box (information icon): button1 answers 1, button2 and Escape 0.
    // Goes to optionBoxInterceptor when it is set.
    void showOkCancelBox(const juce::String& title, const juce::String& message, const juce::String& button1,
                         const juce::String& button2, std::function<void(int result)> answer);

    // ---- State (read by pages and tests) ------------------------------------------------------
    int midiInIndex = 255, midiOutIndex = 255;
    int lastScanResult = -1;
    int connectionState = 0;
    bool fullSettingsShown = false;
    bool userStartedUpgrade = false, restoreOfficialFirmware = false;

    juce::Label& getStatusLabel() { return statusLabel; }
    juce::Label& getInfoLabel() { return usbInfoLabel; }
    juce::Label& getVersionLabel() { return versionLabel; }

    // Delays used by the connection logic; tests shorten them.
    int connectionTimerMs = 1000;
    int disconnectDelayMs = 10;
    int disconnectAfterStopReportsDelayMs = 400;
    int closeAfterStopReportsDelayMs = 500;

    // Bounds of the catalogue, firmware file and version requests; tests shorten them.
    BoundedHttp::Limits onlineLimits;
    // When set, sees every text put on the status line (tests count what the user was shown).
    std::function<void(const juce::String&)> statusObserver;

    // When set, alerts go here instead of a message box, and their onClosed runs at once.
    std::function<void(bool warning, juce::String title, juce::String text)> alertInterceptor;
    bool isDisconnectPending() const { return disconnectPending; }

private:
    void disconnect();
    void finishDisconnect();
    // Sets the mode of every page whose row picks it.
    void setPagesMode(const std::function<int(const PageRow&)>& modeOf);
    void sendKeepAliveIfNeeded();
    void setUpLabels();
    void setUpButtons();

    bool disconnectPending = false;
    bool firmwareFileExpected = false; // a firmware file download is on its way

    std::unique_ptr<LookAndFeelCustom> lookAndFeel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<juce::PropertiesFile> properties;
    juce::Label statusLabel{"status", "-\n"};
    juce::Label usbInfoLabel{"usbInfoLabel", "Information: -\n"};
    juce::Label versionLabel;
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    juce::TextButton buttonReset{"buttonReset"};
    juce::TextButton buttonViewFullSettings{"buttonViewFullSettings"};
    std::unique_ptr<Presets> presets;
    std::unique_ptr<FullMapWindow> fullSettingsWindow;
    juce::Image logo;

    // Results of the online threads reach handleMessage through this; closed first on destruction.
    std::shared_ptr<MessageMailbox> mailbox;
    std::unique_ptr<FileDownloadThread> fwDownloadThread;
    std::unique_ptr<AppVersionCheckThread> appVersionThread;
    std::unique_ptr<juce::Thread> deviceReportThread;

    // Delayed calls of the window, cancelled with it.
    DelayedCalls delayedCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
