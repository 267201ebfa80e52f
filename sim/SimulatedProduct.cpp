/*
 * Runs a simulated product on its own worker thread. Messages from the tool and delayed actions
 * become tasks in a time-ordered queue, and each task runs against State under stateLock. State
 * turns the product's mode into a set of virtual MIDI port pairs and sends SysEx frames out of the
 * first pair. The test-facing methods read or change State under the same lock through withState,
 * while makeReceiver and post take only queueLock, so the tool's thread never waits for the state.
 * waitUntilIdle and runDelayedActionsNow let a test drain the queue.
 */
#include "sim/SimulatedProduct.h"
#include "sim/SimBlocks.h"
#include "sim/SimFactoryDefaults.h"
#include "sim/SimProductState.h"

#include <algorithm>

float SimFirmwareVersion::value() const
{
    // Adds 0.005 so that version comparisons are not upset by float rounding; for example, "4.5"
    // gives about 4.505.
    return text().getFloatValue() + 0.005f;
}

juce::String SimFirmwareVersion::text() const
{
    // Only the low nibble of each part is shown; for example, major 0x14 and minor 3 give "4.3".
    return juce::String(major & 0x0F) + "." + juce::String(minor & 0x0F);
}

// ---- State: ports and power ------------------------------------------------------------------------

SimulatedProduct::State::State(SimulatedProduct& o, std::shared_ptr<VirtualMidiPortBackend> b,
                               SimProductConfig c)
    : owner(o), backend(std::move(b)), config(std::move(c))
{
    // Anything outside the family runs as product 2 rather than with no port counts at all.
    model = SimProductTable::find(config.productId);
    if (model == nullptr)
    {
        config.productId = 2;
        model = SimProductTable::find(config.productId);
    }
    // One In slot and one Out slot per host slot, In slots first.
    slots.assign((size_t)(2 * model->hostSlots), SimHostSlot());
    for (auto& image : images)
        image.assign(kFirmwareImageSize, 0xFF);
    // Needs model already set, since the defaults depend on it.
    applyFactoryDefaults();
}

juce::StringArray SimulatedProduct::State::normalPortNames() const
{
    // Configured names win. Otherwise the cable count comes from the config when it is positive;
    // for example, the bracket style with shortName "Zarn" and 2 cables gives "[Zarn] MIDI 1" and
    // "[Zarn] MIDI 2".
    if (!config.portNames.isEmpty())
        return config.portNames;
    const int cables = config.cables > 0 ? config.cables : model->virtualCables;
    juce::StringArray names;
    for (int n = 1; n <= cables; ++n)
    {
        if (config.portNameStyle == SimPortNameStyle::BracketTag)
            names.add("[" + juce::String(model->shortName) + "] MIDI " + juce::String(n));
        else
            // The system names the ports after the device-side controller's default product name.
            names.add(juce::String(model->deviceSideName) + " MIDI " + juce::String(n));
    }
    return names;
}

void SimulatedProduct::State::showPorts(SimMode newMode)
{
    // Reporting and dump arming are reset at each power-up, so the tool must turn them on again.
    removePorts();
    mode = newMode;
    reporting = false;
    dumpArmed = false;
    if (newMode == SimMode::Unplugged)
        return;
    // A bootloader mode shows a single port with the configured name.
    if (newMode == SimMode::Normal)
        shownNames = normalPortNames();
    else
        shownNames = juce::StringArray(newMode == SimMode::MainBootloader ? config.mainBootloaderPortName
                                                                          : config.deviceBootloaderPortName);
    for (int i = 0; i < shownNames.size(); ++i)
        pairIds.push_back(backend->addPortPair(shownNames[i], owner.makeReceiver(i + 1)));
    // A power-up enumerates the attached devices afresh; nothing listens to reports yet.
    reenumerate(false);
}

void SimulatedProduct::State::removePorts()
{
    for (int id : pairIds)
        backend->removePortPair(id);
    pairIds.clear();
    shownNames.clear();
}

void SimulatedProduct::State::switchMode(SimMode newMode)
{
    // The ports vanish at once and reappear after restartDelayMs.
    removePorts();
    mode = newMode;
    reporting = false;
    dumpArmed = false;
    if (config.restartDelayMs <= 0)
    {
        showPorts(newMode);
        return;
    }
    owner.post(config.restartDelayMs,
               [newMode](State& s)
               {
                   // Runs only if the mode is still newMode and no ports are shown, so an unplug
                   // or another switch in between cancels this power-up.
                   if (s.mode == newMode && s.pairIds.empty())
                       s.showPorts(newMode);
               });
}

void SimulatedProduct::State::send(const SimFrames::Frame& frame)
{
    // Nothing is sent while no ports are shown, and frames shorter than two bytes are dropped.
    if (pairIds.empty() || frame.size() < 2)
        return;
    backend->sendFromDevice(pairIds.front(),
                            juce::MidiMessage::createSysExMessage(frame.data() + 1, (int)frame.size() - 2));
}

void SimulatedProduct::State::onMessage(int port, const juce::MidiMessage& message)
{
    // Only the first port is listened to; active sensing is counted rather than handled.
    if (mode == SimMode::Unplugged || pairIds.empty() || port != 1)
        return;
    if (message.isActiveSense())
    {
        ++activeSensing;
        return;
    }
    if (!message.isSysEx())
        return;
    SimFrames::Frame frame;
    // JUCE gives SysEx data without F0/F7, so the full frame is rebuilt before handleFrame.
    frame.reserve((size_t)message.getSysExDataSize() + 2);
    frame.push_back(0xF0);
    frame.insert(frame.end(), message.getSysExData(), message.getSysExData() + message.getSysExDataSize());
    frame.push_back(0xF7);
    handleFrame(frame);
}

// ---- Worker ----------------------------------------------------------------------------------------

SimulatedProduct::SimulatedProduct(std::shared_ptr<VirtualMidiPortBackend> b, SimProductConfig config)
    : backend(std::move(b))
{
    // The latency is kept outside State so that makeReceiver can read it without stateLock.
    latencyMs = config.answerLatencyMs;
    state = std::make_unique<State>(*this, backend, std::move(config));
    {
        std::lock_guard<std::mutex> g(stateLock);
        // Devices are attached before the ports appear, and showPorts then places them through
        // reenumerate.
        for (const auto& d : state->config.devices)
            state->plug(d);
        state->showPorts(SimMode::Normal);
    }
    // The worker starts only after State is complete.
    worker = std::thread([this] { workerLoop(); });
}

SimulatedProduct::~SimulatedProduct()
{
    {
        std::lock_guard<std::mutex> g(queueLock);
        // Set under queueLock so the worker's wait sees it; post refuses new tasks from here on.
        stopping = true;
    }
    queueChanged.notify_all();
    if (worker.joinable())
        worker.join();
    std::lock_guard<std::mutex> g(stateLock);
    // Ports are removed only after the worker has joined, so no task sends through a removed pair.
    state->removePorts();
}

VirtualMidiPortBackend::DeviceReceiver SimulatedProduct::makeReceiver(int port)
{
    // Runs on the tool's thread: only queues, so it never waits for the state lock.
    return [this, port](const juce::MidiMessage& m)
    { post(latencyMs.load(), [port, m](State& s) { s.onMessage(port, m); }); };
}

void SimulatedProduct::post(int delayMs, std::function<void(State&)> fn)
{
    {
        std::lock_guard<std::mutex> g(queueLock);
        if (stopping)
            return;
        // Negative delays count as zero, and seq keeps posting order among equal due times.
        tasks.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, delayMs)),
                         nextSeq++, std::move(fn)});
    }
    queueChanged.notify_all();
}

void SimulatedProduct::workerLoop()
{
    std::unique_lock<std::mutex> l(queueLock);
    while (!stopping)
    {
        if (tasks.empty())
        {
            queueChanged.wait(l);
            continue;
        }
        // A linear scan for the earliest due time, with ties going to the lower seq.
        auto next = std::min_element(tasks.begin(), tasks.end(),
                                     [](const Task& a, const Task& b)
                                     { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
        if (next->due > std::chrono::steady_clock::now())
        {
            // A copy: the wait releases the lock, and a task posted meanwhile may move the vector.
            const auto due = next->due;
            queueChanged.wait_until(l, due);
            continue;
        }
        // running lets waitUntilIdle see a task in progress even though the queue is empty.
        Task task = std::move(*next);
        tasks.erase(next);
        running = true;
        l.unlock();
        {
            // queueLock is released first, so a running task can post (as scheduleReenumeration
            // does) without deadlock.
            std::lock_guard<std::mutex> g(stateLock);
            task.fn(*state);
        }
        l.lock();
        running = false;
        // Wakes waitUntilIdle after each task.
        queueChanged.notify_all();
    }
}

bool SimulatedProduct::waitUntilIdle(int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    {
        std::unique_lock<std::mutex> l(queueLock);
        // Returns false on timeout, and stopping counts as idle. The time left then goes to the
        // backend; for example, a 500 ms timeout drained after 120 ms leaves it about 380 ms.
        if (!queueChanged.wait_until(l, deadline, [this] { return stopping || (tasks.empty() && !running); }))
            return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return backend->waitUntilDelivered((int)std::max<int64_t>(0, left.count()));
}

void SimulatedProduct::runDelayedActionsNow()
{
    {
        std::lock_guard<std::mutex> g(queueLock);
        const auto now = std::chrono::steady_clock::now();
        // Pulls every due time forward to now; equal due times then run in posting order.
        for (auto& t : tasks)
            t.due = std::min(t.due, now);
    }
    queueChanged.notify_all();
}

template <typename Fn> auto SimulatedProduct::withState(Fn fn) const
{
    // Each accessor holds stateLock for the whole call, so it waits while a task runs.
    std::lock_guard<std::mutex> g(stateLock);
    return fn(*state);
}

// ---- Control and inspection ------------------------------------------------------------------------

SimProductConfig SimulatedProduct::getConfig() const
{
    return withState([](State& s) { return s.config; });
}

const SimProductTable::Model& SimulatedProduct::getModel() const
{
    // The pointer refers to the static model table, so the reference outlives the lock.
    return *withState([](State& s) { return s.model; });
}

uint8_t SimulatedProduct::getMainProductByte() const
{
    return getModel().mainByte;
}

uint8_t SimulatedProduct::getDeviceProductByte() const
{
    return getModel().deviceSideByte;
}

SimMode SimulatedProduct::getMode() const
{
    return withState([](State& s) { return s.mode; });
}

juce::StringArray SimulatedProduct::getPortNames() const
{
    return withState([](State& s) { return s.shownNames; });
}

void SimulatedProduct::unplug()
{
    withState(
        [](State& s)
        {
            if (s.mode == SimMode::Unplugged)
                return;
            // Remembers the mode for replug; a second unplug does nothing.
            s.modeBeforeUnplug = s.mode;
            s.showPorts(SimMode::Unplugged);
        });
}

void SimulatedProduct::replug()
{
    withState(
        [](State& s)
        {
            // Restores the mode held before the unplug, bootloader modes included.
            if (s.mode == SimMode::Unplugged)
                s.showPorts(s.modeBeforeUnplug);
        });
}

void SimulatedProduct::setAnswerLatencyMs(int ms)
{
    // New messages use the atomic copy; the config copy is what getConfig reports.
    latencyMs = ms;
    withState([ms](State& s) { s.config.answerLatencyMs = ms; });
}

void SimulatedProduct::setFirmwareVersions(SimFirmwareVersion main, SimFirmwareVersion deviceSide)
{
    withState(
        [=](State& s)
        {
            s.config.mainFirmware = main;
            s.config.deviceFirmware = deviceSide;
        });
}

SimStorage SimulatedProduct::getStorage() const
{
    return withState([](State& s) { return s.storage; });
}

bool SimulatedProduct::setStorage(const SimStorage& settings)
{
    return withState(
        [&settings](State& s)
        {
            // Storage shaped for another model is refused. An out-of-range preset in the word
            // leaves currentPreset as it was, and that preset is written back into the word.
            if (!settings.hasShapeOf(*s.model))
                return false;
            s.storage = settings;
            const int preset = (int)(settings.presetWord & 0x1F);
            if (preset < s.model->presets)
                s.currentPreset = preset;
            s.syncPresetSettingWord();
            return true;
        });
}

std::vector<uint32_t> SimulatedProduct::getBlock(int category, int index, int preset) const
{
    return withState(
        [=](State& s)
        {
            SimBlocks::Values values;
            // Any preset can be read, not only the current one.
            SimBlocks::get(s.storage, category, index, preset, s.longReservationForm(), values);
            return values;
        });
}

SimStorage SimulatedProduct::getFactoryDefaults() const
{
    return withState([](State& s) { return SimFactoryDefaults::image(*s.model, s.mainVersion()); });
}

int SimulatedProduct::getCurrentPreset() const
{
    return withState([](State& s) { return s.currentPreset; });
}

void SimulatedProduct::setCurrentPreset(int preset)
{
    withState(
        [preset](State& s)
        {
            // Out-of-range presets are ignored, but the word is still resynced.
            if (preset >= 0 && preset < s.model->presets)
                s.currentPreset = preset;
            s.syncPresetSettingWord();
        });
}

void SimulatedProduct::requestFullReread()
{
    // The next PresetSetting block encodeBlock sends carries bit 31 once.
    withState([](State& s) { s.rereadFlag = true; });
}

std::vector<SimCommand> SimulatedProduct::getCommands() const
{
    return withState([](State& s) { return s.commands; });
}

void SimulatedProduct::clearCommands()
{
    withState([](State& s) { s.commands.clear(); });
}

int SimulatedProduct::countCommands(uint8_t type, uint8_t kind) const
{
    return withState(
        [=](State& s)
        {
            return (int)std::count_if(s.commands.begin(), s.commands.end(),
                                      [=](const SimCommand& c) { return c.type == type && c.kind == kind; });
        });
}

int SimulatedProduct::getActiveSensingCount() const
{
    return withState([](State& s) { return s.activeSensing; });
}

bool SimulatedProduct::isReporting() const
{
    return withState([](State& s) { return s.reporting; });
}

bool SimulatedProduct::isDescriptorDumpArmed() const
{
    return withState([](State& s) { return s.dumpArmed; });
}

int SimulatedProduct::plugUsbDevice(const SimUsbDevice& device)
{
    return withState([&device](State& s) { return s.plug(device); });
}

bool SimulatedProduct::unplugUsbDevice(int handle)
{
    return withState([handle](State& s) { return s.unplug(handle); });
}

std::vector<int> SimulatedProduct::getUsbDeviceHandles() const
{
    return withState(
        [](State& s)
        {
            std::vector<int> handles;
            for (const auto& a : s.attached)
                handles.push_back(a.handle);
            return handles;
        });
}

std::vector<SimHostSlot> SimulatedProduct::getHostSlots() const
{
    return withState([](State& s) { return s.slots; });
}

bool SimulatedProduct::sendSettingsResetReport(bool force)
{
    return withState(
        [force](State& s)
        {
            // force sends even when the tool has not turned reporting on, but never outside Normal
            // mode.
            if (s.mode != SimMode::Normal || !(s.reporting || force))
                return false;
            s.send(SimFrames::settingsResetReport(s.model->mainByte));
            return true;
        });
}

bool SimulatedProduct::sendErrorStatusReport(uint8_t status, bool force)
{
    return withState(
        [=](State& s)
        {
            if (s.mode != SimMode::Normal || !(s.reporting || force))
                return false;
            s.send(SimFrames::errorStatusReport(s.model->mainByte, status));
            return true;
        });
}

int SimulatedProduct::sendAllSlotReports(bool force)
{
    return withState(
        [force](State& s)
        {
            if (s.mode != SimMode::Normal || !(s.reporting || force))
                return 0;
            const bool wasReporting = s.reporting;
            // Reporting is forced on just for this call so reportSlots sends, then restored; the
            // count returned is the number of slots.
            s.reporting = true;
            s.reportAllSlots();
            s.reporting = wasReporting;
            return 2 * s.nbUsb();
        });
}

bool SimulatedProduct::resetSettingsOnProduct(bool force)
{
    withState(
        [](State& s)
        {
            // Defaults are applied and re-enumeration is scheduled whatever the report's outcome;
            // re-enumeration waits reenumerationDelayMs.
            s.applyFactoryDefaults();
            s.scheduleReenumeration();
        });
    return sendSettingsResetReport(force);
}

void SimulatedProduct::restartIntoBootloader(bool deviceSide)
{
    withState(
        [deviceSide](State& s)
        {
            // Does nothing while unplugged.
            if (s.mode != SimMode::Unplugged)
                s.switchMode(deviceSide ? SimMode::DeviceBootloader : SimMode::MainBootloader);
        });
}

std::vector<uint8_t> SimulatedProduct::getProgrammedImage(bool deviceSide) const
{
    // Index 0 holds the main image and index 1 the device-side image.
    return withState([deviceSide](State& s) { return s.images[deviceSide ? 1 : 0]; });
}

int SimulatedProduct::getCompletedUpgrades() const
{
    return withState([](State& s) { return s.completedUpgrades; });
}

void SimulatedProduct::setBootloaderFailure(int atKind, bool answerKind7, uint8_t status)
{
    withState([=](State& s) { s.bootFailure = {true, atKind, answerKind7, status}; });
}

void SimulatedProduct::injectFault(SimFault fault, int value, int afterCommands)
{
    withState(
        [=](State& s)
        {
            s.fault = fault;
            s.faultValue = value;
            // Negative counts become 0.
            s.faultSkip = juce::jmax(0, afterCommands);
        });
}
