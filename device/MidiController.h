/*
 * A single process-wide link between the tool and the controller over MIDI SysEx. It builds
 * outgoing commands and mirrors the device settings in snvSettings. It queues entry indexes per
 * category to read or write them one exchange at a time under an answer time-out. Frames arrive on
 * the MIDI input thread, are copied into a ring of receive slots under rxLock, and are parsed
 * later on the message thread, which updates the image and the pages' modes. Callers select the
 * product and open ports before exchanges begin.
 */
#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "device/AsyncMessages.h"
#include "device/ConnectedUsbDevInfo.h"
#include "device/ControllerHost.h"
#include "device/MessageMailbox.h"
#include "device/MidiPortBackend.h"
#include "device/ProductCatalogue.h"
#include "device/ProtocolTypes.h"
#include "device/SnvSettings.h"

// The device link: one per process. Holds the product catalogue queries, the settings image,
// the transfer queues, the receive ring and the open MIDI ports. Everything but reception runs
// on the message thread.
class MidiController : public juce::MessageListener, public MidiPortCallback, private juce::Timer
{
public:
    // instance and instanceLock back these three. The benchmarks call deleteInstance only once,
    // after every run, so the instance carries state from one benchmark to the next.
    static MidiController* getInstance();
    static MidiController* getInstanceWithoutCreating();
    static void deleteInstance();

    ~MidiController() override;

    // ---- Wiring -------------------------------------------------------------------------------
    void setMainComponent(MidiControllerHost* host);
    MidiControllerHost* getMainComponent() const { return mainComponent; }
    // A page's protocol side, looked up by PageId.
    PageProtocol* getPage(PageId id) const;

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
    // Called on the message thread for messages posted through the mailbox, including those from
    // the MIDI input thread.
    void handleMessage(const juce::Message& message) override;
    void displayAlertWithText(const juce::String& text, bool warning, bool info);

    // ---- Catalogue ----------------------------------------------------------------------------
    int selectedProduct = ProductCatalogue::kNone;
    uint32_t fwAppStart = 0, fwAppEnd = 0;
    int64_t fwAppSize = 0;

    void changeSelectedProduct(int productId);
    int getProductIdForSelectedProduct() const;
    int getWyMcuSysexHeaderByte5FromQzSysexHeaderByte5() const;
    bool isObriForQzProduct() const;
    void switchObriToQzProduct();
    void switchQzToObriProduct();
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
    // Both start at 0xFF before any command has been built.
    uint8_t lastCommandType = 0xFF, lastCommandKind = 0xFF;
    void getConnectedDeviceTypeAndSerial();
    void resetAllToFactoryDefaults();

    // ---- Settings image and transfer engine ---------------------------------------------------
    SnvSettings snvSettings;
    uint8_t currentPreset = 0;
    bool presetChanged = false;
    // One row of entry indexes per category. queueSettingIndex appends without duplicates, and
    // resetListOfSettingsAndInputsToReadWrite clears them.
    uint8_t settingQueues[kNumQueueRows][kQueueRowSize];
    int waitingAnswer = 0;
    int fwUpgradeState = 0;
    int connected = 0;
    bool bootloaderRestartPending = false;
    bool startReportsSent = false;
    bool stopReportsOnDisconnect = false;
    // Seconds an exchange waits for its answer before the time-out path runs.
    float defaultTimeoutSeconds = 4.0f;

    void sendMidiDataWithTimeOutAsync(float seconds);
    void cancelSysexExchange();
    void cancelSysexExchangeFromTimeout();
    void resetListOfSettingsAndInputsToReadWrite();
    uint8_t getNextSettingIndexToReadWrite() const;
    uint8_t getNextInputIndexToReadWriteForSetting(uint8_t category) const;
    // Appends an entry index to a category's row unless it is already there.
    bool queueSettingIndex(uint8_t category, uint8_t index);
    // Removes the answered entry and reports what to send next.
    uint8_t markSettingAsDoneAndCheckIfNextSettingToReadWrite(uint8_t type, uint8_t category, uint8_t index);
    void readAllWholeSettingsFromConnectedDevice();
    void initDefaultSettings(bool flag, bool flag2);
    void initDefaultPresetSettings();
    void initMidiController();
    void resetMidiBuffers();
    int sendStopReportingSysexs();
    bool isUpgrading() const { return fwUpgradeState > 0; }
    // Runs the answer time-out as if the timer had expired (tests drive time this way).
    void answerTimerExpired();
    // The timer base is private, so callers can only observe it; tests fire the time-out through
    // answerTimerExpired.
    bool isAnswerTimerRunning() const { return isTimerRunning(); }

    // ---- Reception and parsing ----------------------------------------------------------------
    void portMessageReceived(const juce::String& inputIdentifier, const juce::MidiMessage& message) override;
    void handleIncomingMidiMessageCallBack(int slotIndex);
    int parseOrvSysex(uint8_t& outType, uint8_t& outKind, int slotIndex);
    int parseSerialNumberFromSysexReceived(int slotIndex);
    // These three helpers read a value stored as nibbles at a slot position and take the frame's
    // checksum by reference.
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
    float firmwareVersion = 0.0f;
    float deviceFirmwareVersion = 0.0f;
    bool lumaCorePresent = false;
    bool deviceFwIsBeta = false, hostFwIsBeta = false;

    // ---- Ports --------------------------------------------------------------------------------
    juce::String midiInIdentifier, midiOutIdentifier;
    // The port objects are null while closed, which isMidiInOpen and isMidiOutOpen test.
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
    juce::Array<uint32_t> getReportedVidPids() const;
    void addReportedVidPids(const juce::Array<uint32_t>& vidPids);

    // ---- Firmware image -----------------------------------------------------------------------
    static constexpr int kFwImageSize = 524288;
    std::vector<uint8_t> fwImage = std::vector<uint8_t>(kFwImageSize, 0xFF);
    uint32_t fwSize = 0;
    uint32_t fwAddress = 0;
    // Callers load fwImage and fwSize and reset the upgrade state before calling this.
    void startContinueFwUpgrade();
    // Copies the words of the row at address into words.
    int getRowFromFw(uint32_t address, uint32_t* words) const;
    bool increaseFwAddress();
    void restartMidiDeviceInBootloaderMode();
    // The hub re-plug check run one second after a host slot empties.
    bool checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice() const;
    // Port-enable mask of a device from the USB device port records, or nullptr when it has none.
    const UsbDevPortEntry* getUsbDevPortsForVidPid(uint32_t vidPid) const;
    int getSimilarDevicesNumberWithVidPid(uint32_t vidPid) const;

private:
    // Private, so the only way to get a controller is through getInstance.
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
    // Checks the bytes up to the SysEx end byte (0xF7) at f7Position.
    int validateFrameEnd(int slotIndex, int f7Position) const;
    bool answersCommandInFlight(int slotIndex) const;
    int slotLength(int slotIndex) const;
    // Modes follow the page table's meaning: 2 while an exchange of the page runs, 0 when it is
    // usable.
    void setPagesMode(std::initializer_list<PageId> pages, int mode);
    void createPageUi(PageId page);
    // Copies of the shared aliveFlag outlive the controller, since they share ownership of the
    // bool.
    void callAfterDelay(int ms, std::function<void()> fn);
    void lockUiForCategory(uint8_t type, uint8_t category);
    int maxIndexForCategory(uint8_t category, bool write) const;

    MidiControllerHost* mainComponent = nullptr;
    // Messages to this controller, from the MIDI input thread too.
    std::shared_ptr<MessageMailbox> mailbox = MessageMailbox::create(*this);
    std::shared_ptr<MidiPortBackend> portBackend;
    std::unique_ptr<MidiInputPort> midiIn;
    std::unique_ptr<MidiOutputPort> midiOut;
    juce::MidiMessage outgoingMessage;

    juce::CriticalSection rxLock;
    // A ring of kRxSlots frames. rxWriteIndex is the next slot to fill, and rxPending marks slots
    // the message thread has not handled yet. When every slot is pending, the frame is dropped and
    // droppedFrames is incremented.
    uint8_t rxBuffers[kRxSlots][kRxSlotSize];
    int rxLengths[kRxSlots] = {};
    bool rxPending[kRxSlots] = {};
    int rxWriteIndex = 0;
    // Atomic, so getDroppedFrameCount can read it from any thread without rxLock.
    std::atomic<int> droppedFrames{0};
    juce::String acceptedInputIdentifier; // copy of midiInIdentifier readable under rxLock

    bool warningBoxOpen = false;
    // mutable so getReportedVidPids, a const method, can lock it while copying the list.
    mutable juce::CriticalSection reportedLock;
    juce::Array<uint32_t> reportedVidPids;
    std::shared_ptr<bool> aliveFlag = std::make_shared<bool>(true);

    // Guarded by instanceLock for creation and deletion.
    static MidiController* instance;
    static juce::CriticalSection instanceLock;
};
