#pragma once
#include "sim/SimFrames.h"
#include "sim/SimProductTable.h"
#include "sim/SimulatedProduct.h"

// Everything the simulated product knows. Only touched under the product's state lock, by the
// worker thread or by a control method; the .cpp files split it by concern.
struct SimulatedProduct::State
{
    State(SimulatedProduct& owner, std::shared_ptr<VirtualMidiPortBackend> backend, SimProductConfig config);

    static constexpr int kFirmwareImageSize = 524288;

    SimulatedProduct& owner;
    std::shared_ptr<VirtualMidiPortBackend> backend;
    SimProductConfig config;
    const SimProductTable::Model* model = nullptr;

    // ---- Ports and power (SimulatedProduct.cpp) ---------------------------------------------------
    SimMode mode = SimMode::Unplugged;
    SimMode modeBeforeUnplug = SimMode::Normal;
    std::vector<int> pairIds; // port 1 first; commands are taken on port 1 only
    juce::StringArray shownNames;

    juce::StringArray normalPortNames() const;
    void showPorts(SimMode newMode); // power-up into newMode
    void removePorts();
    void switchMode(SimMode newMode); // ports vanish, then come back (after the restart delay)
    void send(const SimFrames::Frame& frame);
    void onMessage(int port, const juce::MidiMessage& message);

    // ---- Commands (SimProductCommands.cpp) --------------------------------------------------------
    std::vector<SimCommand> commands;
    int activeSensing = 0;
    bool reporting = false;
    bool dumpArmed = false;

    void handleFrame(const SimFrames::Frame& frame);
    bool handleMainController(const SimFrames::Frame& f);
    bool handleDeviceController(const SimFrames::Frame& f);
    bool handleSystem(uint8_t productByte, uint8_t kind, bool deviceSide);
    void answer(SimFrames::Frame frame);

    // ---- Settings storage (SimProductStorage.cpp) -------------------------------------------------
    SimStorage storage;
    int currentPreset = 0;
    bool rereadFlag = false;
    uint64_t reenumerationGeneration = 0;

    float mainVersion() const { return config.mainFirmware.value(); }
    bool longReservationForm() const { return (double)mainVersion() > 3.35; }
    int indexLimit(int category) const;                    // entries of the category; 0 when not served
    SimFrames::Frame encodeBlock(int category, int index); // clears the re-read flag
    // Stores a decoded Write payload; returns whether USB enumeration is affected.
    bool storeBlock(int category, int index, const uint8_t* payload);
    void applyFactoryDefaults();
    void syncPresetSettingWord();
    void scheduleReenumeration();

    // ---- USB host side (SimProductUsb.cpp) --------------------------------------------------------
    struct Attached
    {
        int handle = 0;
        int devId = 0;
        SimUsbDevice device;
        int socket = 0;
        int similarIdx = 0;
    };
    std::vector<Attached> attached;
    int lastHandle = 0;
    int lastDevId = 0;
    std::vector<SimHostSlot> slots; // host In slots, then host Out slots

    int nbUsb() const { return model->hostSlots; }
    int plug(const SimUsbDevice& device);
    bool unplug(int handle);
    std::vector<int> place(const Attached& a); // usbIdx of the slots taken
    int pickSlot(bool outSide, uint32_t vidPid, int cable, int similarIdx) const;
    void reenumerate(bool report);
    void reportSlots(const std::vector<int>& usbIdx);
    void reportAllSlots();
    void sendDescriptorDump(const Attached& a);

    // ---- Bootloader (SimProductBootloader.cpp) ----------------------------------------------------
    std::vector<uint8_t> images[2]; // main, device side
    uint32_t fwAddress = 0;
    int completedUpgrades = 0;
    struct BootFailure
    {
        bool active = false;
        int atKind = -1;
        bool answerKind7 = false;
        uint8_t status = 0;
    } bootFailure;

    bool deviceSideBootloader() const { return mode == SimMode::DeviceBootloader; }
    uint8_t bootloaderControllerByte() const;
    bool handleBootloader(const SimFrames::Frame& f);

    // ---- Faults (SimProductFaults.cpp) ------------------------------------------------------------
    SimFault fault = SimFault::None;
    int faultValue = -1;
    int faultSkip = 0; // commands still to be handled without the fault

    // Applies the pending fault to an answer; returns false when the answer is not to be sent.
    bool applyFault(SimFrames::Frame& frame);
};
