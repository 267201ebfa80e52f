#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/SimHostSlot.h"
#include "sim/SimProductTable.h"
#include "sim/SimStorage.h"
#include "sim/VirtualMidiPorts.h"

// A firmware version as the product reports it: major and minor, each 0..15.
struct SimFirmwareVersion
{
    int major = 0;
    int minor = 0;
    // The tool's version number: the text "major.minor" as a number plus 0.005.
    float value() const;
    juce::String text() const;
};

// A USB MIDI device attached to the product's host side.
struct SimUsbDevice
{
    uint16_t vendorId = 0x1234;
    uint16_t productId = 0x0001;
    juce::String name = "USB MIDI Device"; // product string; reports carry its first 16 bytes
    int cablesIn = 1;                      // device input cables (host Out slots), 0..16
    int cablesOut = 1;                     // device output cables (host In slots), 0..16
    int epSizeIn = 64;                     // endpoint towards the device; reports carry 8 bits
    int epSizeOut = 64;                    // endpoint from the device
    // External hub the device hangs on; hubId -1 means a socket of the product itself (the
    // built-in hub, hub id 1, on products 4-6).
    int hubId = -1;
    int hubPort = 1;
    int hubNbPorts = 4;
    int socket = 0; // socket of the product (built-in hub port); 0 = the lowest free one
    juce::String vendorString = "ORV Test";
    juce::String infoString;               // optional "Info" text of the descriptor dump
    std::vector<uint8_t> deviceDescriptor; // empty: a standard one is built from the fields above
    std::vector<uint8_t> configDescriptor; // empty: a USB-MIDI one is built from the cable counts

    uint32_t vidPid() const { return ((uint32_t)vendorId << 16) | productId; }
};

enum class SimPortNameStyle
{
    ModelName,  // "ZarnMIDI-Pro MIDI 1"
    BracketTag, // "[Zarn] MIDI 1"
};

struct SimProductConfig
{
    int productId = 2; // main product 1..6
    SimFirmwareVersion mainFirmware{4, 5};
    SimFirmwareVersion deviceFirmware{7, 0};
    SimFirmwareVersion bootloaderFirmware{1, 0};
    std::array<uint32_t, 3> serial{0x12345678, 0x9ABCDEF0, 0x0F1E2D3C};
    bool lumaCoreFitted = false; // product 1 only
    SimPortNameStyle portNameStyle = SimPortNameStyle::ModelName;
    int cables = 0;              // port pairs shown; 0 = the product's virtual cable count
    juce::StringArray portNames; // replaces the generated names when not empty
    juce::String mainBootloaderPortName = "QzMIDI Upg";
    juce::String deviceBootloaderPortName = "VoRERO Upg";
    int answerLatencyMs = 0;
    int restartDelayMs = 0; // time without ports when switching between firmware and bootloader
    // Quiet time after the last change of USB device port records or reservations before the
    // product enumerates its devices again (one burst of reports for a burst of writes).
    int reenumerationDelayMs = 50;
    std::vector<SimUsbDevice> devices; // attached at power-up, in this order
};

// One frame the product received on its command port.
struct SimCommand
{
    uint8_t productByte = 0;
    uint8_t type = 0; // low four bits of byte 6
    uint8_t kind = 0;
    int count = -1; // byte 8 of Read, Write and Firmware row commands, else -1
    int index = -1; // byte 9 of Read and Write commands, else -1
    bool answered = false;
    std::vector<uint8_t> frame; // F0 .. F7
};

enum class SimMode
{
    Normal,
    MainBootloader,
    DeviceBootloader,
    Unplugged,
};

// Alters one answer frame (not unsolicited reports) once: the next one, or the answer to a later
// command (see injectFault).
enum class SimFault
{
    None,
    DropAnswer,
    CorruptChecksum,
    ShortenAnswer,        // one byte less before the checksum, checksum recomputed
    LengthenAnswer,       // one byte more before the checksum, checksum recomputed
    WrongCount,           // byte 8 replaced (value, or count + 1), checksum recomputed
    WrongIndex,           // byte 9 replaced (value, or 0x7F), checksum recomputed
    DisappearMidExchange, // the command is not answered and the product unplugs itself
};

// A Qz product as the tool sees it through MIDI ports: main controller, device-side controller and
// bootloader behind one port pair, answering on its own worker thread. Every method is
// thread-safe; inspection methods return copies.
class SimulatedProduct
{
public:
    SimulatedProduct(std::shared_ptr<VirtualMidiPortBackend> backend, SimProductConfig config);
    ~SimulatedProduct();

    SimulatedProduct(const SimulatedProduct&) = delete;
    SimulatedProduct& operator=(const SimulatedProduct&) = delete;

    SimProductConfig getConfig() const;
    // The model simulated (its own table, not the tool's catalogue).
    const SimProductTable::Model& getModel() const;
    uint8_t getMainProductByte() const;
    uint8_t getDeviceProductByte() const;

    // ---- Ports and power -----------------------------------------------------------------------
    SimMode getMode() const;
    juce::StringArray getPortNames() const; // the names shown now
    void unplug();                          // ports vanish; storage is kept
    void replug();                          // power-up in the mode it had; reporting off
    void setAnswerLatencyMs(int ms);
    void setFirmwareVersions(SimFirmwareVersion main, SimFirmwareVersion deviceSide);

    // ---- Settings storage ----------------------------------------------------------------------
    SimStorage getStorage() const;
    // Replaces the whole storage; false (and nothing changed) when it is not shaped for the model.
    bool setStorage(const SimStorage& settings);
    // The values of one settings block as a Read answer carries them while `preset` is current;
    // empty when the product keeps no such entry. Per-preset categories read `preset`, the others
    // ignore it.
    std::vector<uint32_t> getBlock(int category, int index, int preset) const;
    // The image the product holds after a factory reset with its current main firmware.
    SimStorage getFactoryDefaults() const;
    int getCurrentPreset() const;
    void setCurrentPreset(int preset); // as if changed on the product
    // Sets bit 31 in the next PresetSetting read answer (the product asks for a full re-read).
    void requestFullReread();

    // ---- Received commands ---------------------------------------------------------------------
    std::vector<SimCommand> getCommands() const;
    void clearCommands();
    int countCommands(uint8_t type, uint8_t kind) const;
    int getActiveSensingCount() const;
    bool isReporting() const;
    bool isDescriptorDumpArmed() const;

    // ---- USB host side -------------------------------------------------------------------------
    // Attaches a device; returns its handle (> 0). Reports its slots while reporting is started,
    // and sends the descriptor dump when one is armed.
    int plugUsbDevice(const SimUsbDevice& device);
    bool unplugUsbDevice(int handle);
    std::vector<int> getUsbDeviceHandles() const;
    // What the product puts on each host slot: In slots, then Out slots.
    std::vector<SimHostSlot> getHostSlots() const;

    // ---- Unsolicited reports -------------------------------------------------------------------
    // Each is sent only while reporting is started, unless force is set; returns whether it was.
    bool sendSettingsResetReport(bool force = false);
    bool sendErrorStatusReport(uint8_t status, bool force = false);
    // The report of every host slot, as after an enumeration; returns how many were sent.
    int sendAllSlotReports(bool force = false);
    // Settings reset on the product itself: storage to factory defaults, then the kind 9 report.
    bool resetSettingsOnProduct(bool force = false);

    // ---- Firmware --------------------------------------------------------------------------------
    // Restarts one controller into its bootloader as System kind 1 does.
    void restartIntoBootloader(bool deviceSide);
    // 524288 bytes, offset 0 = the controller's application start, 0xFF where nothing was written.
    std::vector<uint8_t> getProgrammedImage(bool deviceSide) const;
    int getCompletedUpgrades() const;
    // The bootloader's answer to its next Firmware command of kind atKind (-1: any kind) reports a
    // failure: answer kind 7 when answerKind7, else the command's kind with the status byte.
    void setBootloaderFailure(int atKind, bool answerKind7, uint8_t status = 0);

    // ---- Faults ----------------------------------------------------------------------------------
    // The fault hits the first answer after afterCommands further commands have been handled
    // normally (DisappearMidExchange: that command itself), so a test can place it in the middle of
    // a long exchange.
    void injectFault(SimFault fault, int value = -1, int afterCommands = 0);

    // ---- Synchronisation -------------------------------------------------------------------------
    // Waits until no command, delayed action or outgoing message is pending.
    bool waitUntilIdle(int timeoutMs = 2000) const;
    // Makes every delayed action (restart delays, re-enumeration, answer latency) due now, so
    // tests drive the product's time instead of waiting for it.
    void runDelayedActionsNow();

    struct State;

private:
    struct Task
    {
        std::chrono::steady_clock::time_point due;
        uint64_t seq = 0;
        std::function<void(State&)> fn;
    };

    void post(int delayMs, std::function<void(State&)> fn);
    void workerLoop();
    template <typename Fn> auto withState(Fn fn) const;
    VirtualMidiPortBackend::DeviceReceiver makeReceiver(int port);

    std::shared_ptr<VirtualMidiPortBackend> backend;
    std::unique_ptr<State> state;
    std::atomic<int> latencyMs{0};
    mutable std::mutex stateLock;

    mutable std::mutex queueLock;
    mutable std::condition_variable queueChanged;
    std::vector<Task> tasks;
    uint64_t nextSeq = 0;
    bool running = false;
    bool stopping = false;
    std::thread worker;

    friend struct State;
};
