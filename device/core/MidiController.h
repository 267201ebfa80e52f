#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "device/core/AsyncMessages.h"
#include "device/core/ConnectedUsbDevInfo.h"
#include "device/core/DelayedCalls.h"
#include "device/core/ControllerHost.h"
#include "device/core/MessageMailbox.h"
#include "device/core/SettingCategories.h"
#include "device/protocol/FirmwareGates.h"
#include "device/protocol/MidiPortBackend.h"
#include "device/protocol/ProductCatalogue.h"
#include "device/protocol/ProtocolTypes.h"
#include "device/core/SnvSettings.h"
#include "device/core/OneShotStep.h"
#include "device/core/ReportedVidPids.h"
#include "firmware/core/FirmwareImage.h"

// The device link: one per process. Holds the product catalogue queries, the settings image,
// the transfer queues, the receive ring and the open MIDI ports. Everything but reception runs
// on the message thread. It has no GUI code and knows no page: what happens on the wire reaches
// the window as events of MidiControllerHost.
//
// Pages edit the current preset's blocks through the accessors below, queue the entries they
// changed (queueSettingIndex) and start one write for them (writePendingSettings); the answers
// carry the exchange on, entry by entry, category by category, until the queues are empty.
class MidiController : public juce::MessageListener, public MidiPortCallback, private juce::Timer
{
public:
    static MidiController* getInstance();
    static MidiController* getInstanceWithoutCreating();
    static void deleteInstance();

    ~MidiController() override;

    // The firmware image and the selected controller's application window. Declared before the
    // names below that refer into it (fwAppStart, fwImage, fwSize, ...).
    FirmwareImage firmware;

    // ---- Wiring -------------------------------------------------------------------------------
    void setMainComponent(MidiControllerHost* host);
    MidiControllerHost* getMainComponent() const { return mainComponent; }

    // Replaces the MIDI port layer (the simulated product offers in-process ports).
    void setPortBackend(std::shared_ptr<MidiPortBackend> backend);
    MidiPortBackend& getPortBackend();

    // Web service base URLs; start as the build configuration, tests and the demo point them at
    // a loopback server.
    struct Endpoints
    {
        juce::String updateServer, firmwareCatalogue, deviceReport;
    };
    Endpoints endpoints;
    juce::String getFirmwareCatalogueUrl() const;
    juce::String getAppVersionsUrl() const;
    juce::String getDeviceReportUrl() const;
    static juce::String getSupportEmail();
    static const uint8_t* getManufacturerId(); // three bytes

    float mainWindowSize[2] = {0.0f, 0.0f};

    // ---- Messages -----------------------------------------------------------------------------
    void postMessageExternal(int code, const juce::String& text);
    void handleMessage(const juce::Message& message) override;
    void displayAlertWithText(const juce::String& text, bool warning, bool info);

    // ---- Catalogue ----------------------------------------------------------------------------
    uint32_t& fwAppStart = firmware.fwAppStart;
    uint32_t& fwAppEnd = firmware.fwAppEnd;
    int64_t& fwAppSize = firmware.fwAppSize;

    int getSelectedProduct() const { return selectedProduct; }
    // The selected product and both firmware versions, as the category table reads them.
    LinkContext getLinkContext() const;
    void changeSelectedProduct(int productId);
    int getProductIdForSelectedProduct() const;
    int getWyMcuSysexHeaderByte5FromQzSysexHeaderByte5() const;
    bool isObriForQzProduct() const;
    void switchObriToQzProduct();
    void switchQzToObriProduct();
    // Wait after a switch between the device-side and the main controller before the newly
    // selected one is identified (tests shorten it).
    int controllerSwitchDelayMs = 500;
    int getLumaCoreMidiIndexForProduct(int productId, bool ignorePresence) const;
    juce::String getConnectedProductShortStringFromId(int productId) const;
    int getNbInsOutsMaxMidiOfConnectedDevice(bool always = true, bool withVirtualCables = true) const;
    int getNbInsOutsMaxUsbOfConnectedDevice(bool always = true) const;
    int getNbInsOutsObriVirtualCablesOfConnectedDevice() const;
    int getNbPresetsSettingssOfConnectedDevice() const;
    int getNbUserCurvesOfConnectedDevice() const;
    int getNbRemappersOfConnectedDevice() const;
    int getNbLfosOfConnectedDevice() const;
    bool doesConnectedProductHasMidiTRS() const;
    int getNbInsOutsWithTrsTypeOfConnectedDevice() const;
    int getFirstMidiIdxWithTrsTypeOfConnectedDevice() const;
    bool doesConnectedProductHasSync24() const;
    int getMidiIdxWithSync24OfConnectedDevice() const;
    bool doesConnectedProductHasPowerDown() const;
    bool doesConnectedProductHasSingleButton() const;
    bool doesConnectedProductHasAudio() const { return false; }
    bool isConnectedProductUsingReportsSysexsToSoftware() const;
    // USB host slots + non-USB ports of the selected product (0 outside 1..6).
    int getNbPortsOfConnectedDevice() const;

    // ---- Command builder ----------------------------------------------------------------------
    int prepareMidiSysexWithCommandId(uint8_t type, uint8_t kind, const uint32_t* words = nullptr,
                                      uint8_t n = 0);
    void assignOrvSysexHeader(uint8_t* buffer) const;
    int checkIfOrvSysex(const uint8_t* buffer, int size) const;
    const juce::MidiMessage& getOutgoingMessage() const { return outgoingMessage; }
    // Type and kind of the command sent last (0xFF before the first): the answer awaited.
    uint8_t getLastCommandType() const { return lastCommandType; }
    uint8_t getLastCommandKind() const { return lastCommandKind; }
    // Builds a command and, when that succeeded, sends it with this time-out (the default when
    // negative). Returns the build result: 0 when the frame went out.
    int sendCommand(uint8_t type, uint8_t kind, float timeoutSeconds = -1.0f);
    void getConnectedDeviceTypeAndSerial();
    void resetAllToFactoryDefaults();

    // ---- Settings image -----------------------------------------------------------------------
    // The whole image; pages reach the current preset's blocks through the accessors below.
    SnvSettings snvSettings;

    // The product's current preset: bits 0-4 of the PresetSetting word, as a preset slot.
    int getCurrentPreset() const;
    // Makes slot the current preset (bits 0-4 of the PresetSetting word); false when out of range.
    bool setCurrentPreset(int slot);
    // The current preset's blocks. An index outside the image gives a scratch value, so a wrong
    // index never reaches another preset or member.
    uint32_t& currentRouterWord(int port);
    uint16_t& currentFilterChannels(int direction);
    uint32_t& currentFilterStatus(int direction);
    std::span<uint32_t, SnvCapacity::kMapperWords> currentMapper(int mapper);
    uint32_t& currentTrsTypeWord();
    uint32_t& currentSync24Word();
    uint32_t& currentPowerDownWord();
    // Resets one category, or every category, of the image from the category table, for the
    // selected product: in every preset slot or in the current one.
    void resetCategoryToDefaults(uint8_t category, bool allPresets);
    void resetSettingsToDefaults(bool allPresets);

    // ---- Transfer engine ----------------------------------------------------------------------
    float defaultTimeoutSeconds = 4.0f;

    bool isConnected() const { return connected != 0; }
    // Set by the identification answer; tests and the upgrade flow set it directly.
    void setConnected(bool isConnectedNow) { connected = isConnectedNow ? 1 : 0; }
    bool isWaitingForAnswer() const { return waitingAnswer == 1; }
    int getFwUpgradeState() const { return fwUpgradeState; }
    void setFwUpgradeState(int state) { fwUpgradeState = state; }
    bool isUpgrading() const { return fwUpgradeState > 0; }
    bool isPresetChanged() const { return presetChanged; }
    void setPresetChanged(bool changed) { presetChanged = changed; }
    bool isBootloaderRestartPending() const { return bootloaderRestartPending; }
    void setBootloaderRestartPending(bool pending) { bootloaderRestartPending = pending; }
    bool areReportsStarted() const { return startReportsSent; }
    bool isStopReportsOnDisconnect() const { return stopReportsOnDisconnect; }
    void setStopReportsOnDisconnect(bool send) { stopReportsOnDisconnect = send; }
    // Whether the curve editor has read the user curves since the connection began; cleared with
    // the MIDI buffers, so the first opening after the next connection reads them again.
    bool areUserCurvesRead() const { return userCurvesRead; }
    void setUserCurvesRead(bool read) { userCurvesRead = read; }

    // Queue rows: one per category, the entry indices still to read or write, in order.
    // Appends an entry index to a category's row unless it is already there.
    bool queueSettingIndex(uint8_t category, uint8_t index);
    // Queues every entry the selected product has in this category (0 .. its index limit - 1).
    void queueWholeCategory(uint8_t category);
    void clearQueueRow(uint8_t category);
    std::vector<uint8_t> getQueuedEntries(uint8_t category) const;
    void resetListOfSettingsAndInputsToReadWrite();
    uint8_t getNextSettingIndexToReadWrite() const;
    uint8_t getNextInputIndexToReadWriteForSetting(uint8_t category) const;
    uint8_t markSettingAsDoneAndCheckIfNextSettingToReadWrite(uint8_t type, uint8_t category, uint8_t index);

    // Starts an exchange of what the queues hold: the first entry of the lowest queued category
    // goes out as `type` (Read or Write), with the default time-out, and the answers carry on with
    // the rest. The status text, when given, is posted first. Returns the build result (0 = sent);
    // NothingToSend while another command still waits for its answer.
    int startQueuedExchange(uint8_t type, const juce::String& statusText = {});
    // What every page calls after queueing its edits.
    int writePendingSettings() { return startQueuedExchange(Write); }
    // Sends the PresetSetting word (the current preset) when the product has presets.
    int updatePresetOfConnectedDevice();
    // Send the current preset's TrsType, Sync24 or PowerDown word when the product has the feature.
    int updateTrsTypesOfConnectedDevice();
    int updateSync24OfConnectedDevice();
    int updatePowerDownOfConnectedDevice();

    void sendMidiDataWithTimeOutAsync(float seconds);
    void cancelSysexExchange();
    void cancelSysexExchangeFromTimeout();
    void readAllWholeSettingsFromConnectedDevice();
    void initDefaultSettings(bool flag, bool flag2);
    void initDefaultPresetSettings();
    void initMidiController();
    void resetMidiBuffers();
    int sendStopReportingSysexs();
    // Runs the answer time-out as if the timer had expired (tests drive time this way).
    void answerTimerExpired();
    bool isAnswerTimerRunning() const { return isTimerRunning(); }

    // ---- Reception and parsing ----------------------------------------------------------------
    void portMessageReceived(const juce::String& inputIdentifier, const juce::MidiMessage& message) override;
    void handleIncomingMidiMessageCallBack(int slotIndex);
    int parseOrvSysex(uint8_t& outType, uint8_t& outKind, int slotIndex);
    int parseSerialNumberFromSysexReceived(int slotIndex);
    uint32_t getWordFromRxBufferNibbles(int position, uint8_t& checksum, int slotIndex) const;
    uint16_t getInt16FromRxBufferNibbles(int position, uint8_t& checksum, int slotIndex) const;
    uint8_t getByteFromRxBufferNibbles(int position, uint8_t& checksum, int slotIndex) const;
    void displayMessFromConnectedDevice(int code);
    void updateDeviceInfosUi();
    // Frames lost because every receive slot still waited for the message thread.
    int getDroppedFrameCount() const { return droppedFrames.load(); }
    // Copy of a receive slot (for tests and diagnostics).
    std::vector<uint8_t> getRxSlot(int slotIndex) const;

    juce::String hostFirmwareText, deviceFirmwareText, serialNumber, deviceName;
    FirmwareVersion firmwareVersion;       // main controller
    FirmwareVersion deviceFirmwareVersion; // device-side controller
    bool lumaCorePresent = false;
    bool deviceFwIsBeta = false, hostFwIsBeta = false;

    // ---- Ports --------------------------------------------------------------------------------
    juce::String midiInIdentifier, midiOutIdentifier;
    int OpenMidiIn(int index, const juce::String& identifier);
    int OpenMidiOut(int index, const juce::String& identifier);
    void CloseMidiIn();
    void CloseMidiOut();
    bool isMidiInOpen() const { return midiIn != nullptr; }
    bool isMidiOutOpen() const { return midiOut != nullptr; }
    void sendMessageNow(const juce::MidiMessage& message);

    // ---- Connected USB devices ----------------------------------------------------------------
    _connectedUsbDevInfos connectedUsbDevInfos[kConnectedUsbRecords];
    void resetConnectedUsbDevInfos();
    bool isUsbDevAtUsbIdxConnected(int usbIdx) const;
    int getNbUsbHostsInConnectedDevices() const;
    int getNbUsbHostsOutConnectedDevices() const;
    bool descriptorDumpActive = false;
    bool deviceReportPending = false;
    // Delays after device reports: the hub re-plug check after a slot empties, and the post of
    // the attached devices after a burst (tests shorten them).
    int hubReplugCheckDelayMs = 1000;
    int deviceReportPostDelayMs = 5000;
    // How long a descriptor dump stays active after the device descriptor arrived.
    int descriptorDumpEndDelayMs = 3000;
    juce::Array<uint32_t> getReportedVidPids() const;
    void addReportedVidPids(const juce::Array<uint32_t>& vidPids);
    // The list of this connection, for the report thread.
    std::shared_ptr<ReportedVidPids> getReportedVidPidsList() const { return reportedVidPids; }

    // ---- Firmware image -----------------------------------------------------------------------
    static constexpr int kFwImageSize = (int)FirmwareImage::kFwImageSize;
    std::vector<uint8_t>& fwImage = firmware.fwImage;
    uint32_t& fwSize = firmware.fwSize;
    uint32_t fwAddress = 0;
    // Pauses before sending START and ERASE: a real bootloader needs them to settle. Tests set
    // them to 0 (the step goes out at once) or run the pending step with runFwPauseNow().
    int fwStartPauseMs = 500;
    int fwErasePauseMs = 100;
    static constexpr float kEraseTimeoutSeconds = 12.0f;
    // Wait after the restart command before the ports are scanned again (the bootloader's ports
    // replace the product's).
    int bootloaderRestartWaitMs = 2000;
    bool isFwPausePending() const { return fwPause.isPending(); }
    void runFwPauseNow() { fwPause.runNow(); }
    // Ends the upgrade at once with this code, whatever step it is in.
    void endFwUpgradeWithError(int code);
    void startContinueFwUpgrade();
    int getRowFromFw(uint32_t address, uint32_t* words) const;
    bool increaseFwAddress();
    void restartMidiDeviceInBootloaderMode();
    // The hub re-plug check run one second after a host slot empties.
    bool checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice() const;
    // Port-enable mask of a device from the USB device port records, or nullptr when it has none.
    const UsbDevPortEntry* getUsbDevPortsForVidPid(uint32_t vidPid) const;
    int getSimilarDevicesNumberWithVidPid(uint32_t vidPid) const;
    // The same mask as a value: 0xFFFFFFFF (every cable on) for a device without a record.
    uint32_t getUsbDevPortsMaskForVidPid(uint32_t vidPid) const;
    // The record of a device, or with allocate the first free one; -1 when there is none.
    int getSnvSettingsIdxForVidPid(uint32_t vidPid, bool allocate) const;
    // Stores a device's mask; true when a record changed or was taken.
    bool setSnvSettingsUsbDevPortsForVidPid(uint32_t vidPid, uint32_t mask, bool allocate);
    static int getNbUsbInsPortsDisabled(uint32_t mask);
    static int getNbUsbOutsPortsDisabled(uint32_t mask);

    // ---- Port model (ports/core) --------------------------------------------------------------
    // Display name of one port: portIndex counts host slots, virtual cables, the LUMA Core slot and
    // the jacks of one direction; direction is a text holding "In" or "Out" (inserted into the
    // name). tooltip, when given, receives what the port is. The user's rename for the product's
    // serial number replaces the name when applyRename is set.
    juce::String getPortNameAndTootipAtIdx(int portIndex, const juce::String& direction,
                                           juce::String* tooltip, bool showLumaSlot, bool markNotInstalled,
                                           bool withCableSuffix, bool withSimilarIdx, bool applyRename) const;
    // Hubs met in the connected-device table, as the router lays out its host section.
    int getHubIdWithHubIdx(int hubIdx) const;
    bool isHubWithIdEmbedeed(int hubId) const;
    int getHubNbPortsForHubId(int hubId) const;
    int getMaxHubDevicesForConnectedProduct() const;
    bool isUsbDeviceAtIdxAttachedToHubIdAndPort(int usbIdx, int hubId, int hubPort) const;
    int getNbDevicesInAttachedToHubIdAndHubPortIdx(int hubId, int hubPort) const;
    int getNbDevicesOutAttachedToHubIdAndHubPortIdx(int hubId, int hubPort) const;
    // Room left above a port row for a section title.
    int getSeparatorHeightAtIndex(int portIndex) const;
    // Product 4's host sockets are USB-C; every other product's are USB-A.
    bool hasUsbCHostPorts() const;

private:
    MidiController();
    void timerCallback() override;
    int parseSystemAnswer(int slotIndex);
    int parseFirmwareAnswer(int kind, int slotIndex);
    int parseQueryAnswer(int kind, uint8_t& outType, uint8_t& outKind, int slotIndex);
    int parseReadAnswer(int category, uint8_t& outType, uint8_t& outKind, int slotIndex);
    int parseWriteAnswer(int category, uint8_t& outType, uint8_t& outKind, int slotIndex);
    int parseDeviceReport(int slotIndex);
    int parseDescriptorBytes(int kind, int slotIndex);
    int parseDescriptorText(int kind, int slotIndex);
    int validateFrameEnd(int slotIndex, int f7Position) const;
    bool answersCommandInFlight(int slotIndex) const;
    bool answersAnotherEntry(int slotIndex) const;
    int slotLength(int slotIndex) const;
    void callAfterDelay(int ms, std::function<void()> fn);
    int maxIndexForCategory(uint8_t category) const;
    // Ends the exchange in flight after a failure, as a time-out does: no time-out stays armed,
    // every queue is emptied, and the window shows the error once.
    void failExchange(int result);

    int selectedProduct = ProductCatalogue::kNone;
    uint8_t settingQueues[kNumQueueRows][kQueueRowSize];
    int waitingAnswer = 0;
    int fwUpgradeState = 0;
    int connected = 0;
    bool presetChanged = false;
    bool bootloaderRestartPending = false;
    bool startReportsSent = false;
    bool stopReportsOnDisconnect = false;
    bool userCurvesRead = false;
    uint8_t builtType = 0xFF, builtKind = 0xFF;             // of the outgoing message
    uint8_t lastCommandType = 0xFF, lastCommandKind = 0xFF; // of the frame sent last
    int builtIndex = -1, lastCommandIndex = -1;             // entry of a Read or Write, else -1
    uint32_t scratchWord = 0;
    uint16_t scratchValue = 0;
    std::array<uint32_t, SnvCapacity::kMapperWords> scratchMapper{};

    MidiControllerHost* mainComponent = nullptr;
    // Messages to this controller, from the MIDI input thread too.
    std::shared_ptr<MessageMailbox> mailbox = MessageMailbox::create(*this);
    std::shared_ptr<MidiPortBackend> portBackend;
    std::unique_ptr<MidiInputPort> midiIn;
    std::unique_ptr<MidiOutputPort> midiOut;
    juce::MidiMessage outgoingMessage;

    juce::CriticalSection rxLock;
    uint8_t rxBuffers[kRxSlots][kRxSlotSize];
    int rxLengths[kRxSlots] = {};
    bool rxPending[kRxSlots] = {};
    int rxWriteIndex = 0;
    std::atomic<int> droppedFrames{0};
    bool overflowReported = false;        // under rxLock; cleared once the message thread has caught up
    juce::String acceptedInputIdentifier; // copy of midiInIdentifier readable under rxLock

    OneShotStep fwPause;
    bool warningBoxOpen = false;
    std::shared_ptr<ReportedVidPids> reportedVidPids = std::make_shared<ReportedVidPids>();
    std::shared_ptr<bool> aliveFlag = std::make_shared<bool>(true);
    // Pending delayed calls go with the controller.
    DelayedCalls delayedCalls;

    static MidiController* instance;
    static juce::CriticalSection instanceLock;
};
