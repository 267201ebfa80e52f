/*
 * Runs the command-and-answer exchange with the connected product. sendMidiDataWithTimeOutAsync
 * sends the frame last built and, for a positive time, arms the answer timer; the wait ends when
 * the answer is handled (cancelSysexExchange) or when the timer fires (failExchange). Pending
 * reads and writes wait in settingQueues, one row per category holding entry indices, with
 * kQueueEmpty marking a free place. startQueuedExchange and
 * readAllWholeSettingsFromConnectedDevice start a chain, and
 * markSettingAsDoneAndCheckIfNextSettingToReadWrite removes each finished entry and names the row
 * to send next or reports the chain finished. failExchange and resetMidiBuffers empty every row,
 * so no chain outlives a failure or a connection.
 */
#include "device/core/MidiController.h"
#include "device/core/FactoryDefaults.h"
#include <cstring>

using namespace ProductCatalogue;
using namespace SettingCategory;

void MidiController::sendMidiDataWithTimeOutAsync(float seconds)
{
    // Clearing the wait and the timer first keeps a timer armed for the previous command from
    // firing against this one. With seconds of 0 or less nothing is awaited, as for StopReports
    // sent with 0.0f.
    waitingAnswer = 0;
    stopTimer();
    if (seconds > 0.0f)
    {
        waitingAnswer = 1;
        // 2.5 s becomes 2500 ms. jmax keeps a tiny positive time from becoming 0: 0.0004 s rounds
        // to 0 ms and is raised to 1 ms.
        startTimer(juce::jmax(1, juce::roundToInt(seconds * 1000.0f)));
    }
    // Only a frame that goes out becomes the command whose answer is awaited.
    lastCommandType = builtType;
    // answersCommandInFlight compares received frames with the type and kind, failExchange reports
    // them, and answersAnotherEntry checks the answer's entry byte against the index.
    lastCommandKind = builtKind;
    lastCommandIndex = builtIndex;
    sendMessageNow(outgoingMessage);
}

// juce::Timer callback on the message thread; the timer keeps firing until answerTimerExpired or
// failExchange stops it.
void MidiController::timerCallback()
{
    answerTimerExpired();
}

void MidiController::answerTimerExpired()
{
    // A tick during a wait is the time-out. A tick after the wait has ended only stops the timer.
    if (waitingAnswer == 1)
    {
        cancelSysexExchangeFromTimeout();
        return;
    }
    waitingAnswer = 0;
    stopTimer();
}

// Ends the wait quietly: the queues, the paused firmware step and the main component are left
// untouched, so the answer's parsing can go on with the chain.
void MidiController::cancelSysexExchange()
{
    waitingAnswer = 0;
    stopTimer();
}

void MidiController::cancelSysexExchangeFromTimeout()
{
    // The alert is posted before failExchange, which empties the queues and reports
    // Result::Timeout to the main component.
    postMessageExternal(AlertInfo, "Sysex Timeout\nNo answer received from the connected device");
    failExchange(Result::Timeout);
}

void MidiController::failExchange(int result)
{
    waitingAnswer = 0;
    stopTimer();
    // Drops any firmware step that was scheduled to run later, so it cannot send after the
    // failure.
    fwPause.cancel();
    // With entries left in the queues the connection timer would keep treating the exchange as
    // running: an unplugged product would never be noticed and the pages would stay locked.
    resetListOfSettingsAndInputsToReadWrite();
    if (mainComponent == nullptr)
        return;
    // During an upgrade the result ends the upgrade. Otherwise it is reported against the last
    // command that went out.
    if (isUpgrading())
        mainComponent->finishFwUpgrade(result);
    else
        mainComponent->exchangeFinished(lastCommandType, lastCommandKind, result);
}

void MidiController::resetListOfSettingsAndInputsToReadWrite()
{
    // Fills every row with kQueueEmpty, one byte per entry, the same layout clearQueueRow relies
    // on.
    std::memset(settingQueues, kQueueEmpty, sizeof(settingQueues));
}

uint8_t MidiController::getNextSettingIndexToReadWrite() const
{
    // Nothing is offered during an upgrade or without a connection, so no chain runs then.
    if (isUpgrading() || connected == 0)
        return kQueueEmpty;
    // Rows are scanned from 0, so the lowest row with any occupied place is returned: its row
    // number, not an entry.
    for (int row = 0; row < kNumQueueRows; ++row)
        for (int i = 0; i < kQueueRowSize; ++i)
            if (settingQueues[row][i] != kQueueEmpty)
                return (uint8_t)row;
    return kQueueEmpty;
}

uint8_t MidiController::getNextInputIndexToReadWriteForSetting(uint8_t category) const
{
    if (isUpgrading() || connected == 0 || category >= kNumQueueRows)
        return kQueueEmpty;
    // Returns the first occupied place in row order, which is the oldest appended entry and not
    // the smallest index.
    for (int i = 0; i < kQueueRowSize; ++i)
        if (settingQueues[category][i] != kQueueEmpty)
            return settingQueues[category][i];
    return kQueueEmpty;
}

bool MidiController::queueSettingIndex(uint8_t category, uint8_t index)
{
    // kQueueEmpty cannot be queued because it marks a free place; an out-of-range row is refused.
    if (category >= kNumQueueRows || index == kQueueEmpty)
        return false;
    auto* row = settingQueues[category];
    int freePlace = -1;
    for (int i = 0; i < kQueueRowSize; ++i)
    {
        // A duplicate counts as queued and is not added again, so each index appears at most once
        // in a row.
        if (row[i] == index)
            return true;
        if (row[i] == kQueueEmpty)
            freePlace = (freePlace < 0) ? i : freePlace;
    }
    // Keep queue order: append after the last occupied place when possible.
    int last = -1;
    for (int i = 0; i < kQueueRowSize; ++i)
        if (row[i] != kQueueEmpty)
            last = i;
    // Row size 4, [3, E, 5, E]: queueing 7 gives last = 2, so 7 goes to place 3. Queueing 8 then
    // gives last = 3, which leaves no place after it, so 8 fills the first hole, place 1. A full
    // row returns false.
    if (last + 1 < kQueueRowSize)
    {
        row[last + 1] = index;
        return true;
    }
    if (freePlace >= 0)
    {
        row[freePlace] = index;
        return true;
    }
    return false;
}

void MidiController::queueWholeCategory(uint8_t category)
{
    // Failures are ignored, so a row too short for n entries keeps only those that fit; n of 0 or
    // less queues nothing.
    const int n = maxIndexForCategory(category);
    for (int i = 0; i < n; ++i)
        queueSettingIndex(category, (uint8_t)i);
}

void MidiController::clearQueueRow(uint8_t category)
{
    // An out-of-range row is ignored.
    if (category < kNumQueueRows)
        std::memset(settingQueues[category], kQueueEmpty, kQueueRowSize);
}

std::vector<uint8_t> MidiController::getQueuedEntries(uint8_t category) const
{
    std::vector<uint8_t> entries;
    // Entries come in place order with the holes skipped; an out-of-range row gives an empty list.
    if (category < kNumQueueRows)
        for (auto entry : settingQueues[category])
            if (entry != kQueueEmpty)
                entries.push_back(entry);
    return entries;
}

int MidiController::startQueuedExchange(uint8_t type, const juce::String& statusText)
{
    if (waitingAnswer == 1)
        return Result::NothingToSend; // the running exchange takes the queued entries along
    // The chain always starts at the lowest non-empty row; the status is posted only for non-empty
    // text.
    const uint8_t category = getNextSettingIndexToReadWrite();
    if (category == kQueueEmpty)
        return Result::NothingToSend;
    if (statusText.isNotEmpty())
        postMessageExternal(Status, statusText);
    return sendCommand(type, category);
}

int MidiController::updatePresetOfConnectedDevice()
{
    // Preset writes need firmware with presets, a real product rather than the bootloader or none,
    // a connection, and no upgrade in progress.
    if (!FirmwareGates::hasPresets(firmwareVersion) || selectedProduct == kBootloader ||
        selectedProduct == kNone || !isConnected() || isUpgrading())
        return Result::NothingToSend;
    return sendCommand(Write, PresetSetting);
}

// The option words are written at once, outside the queues: nothing goes out without a product or
// while its firmware is being replaced.
int MidiController::updateTrsTypesOfConnectedDevice()
{
    if (!doesConnectedProductHasMidiTRS() || !isConnected() || isUpgrading())
        return Result::NothingToSend;
    return sendCommand(Write, TrsType);
}

int MidiController::updateSync24OfConnectedDevice()
{
    if (!doesConnectedProductHasSync24() || !isConnected() || isUpgrading())
        return Result::NothingToSend;
    return sendCommand(Write, Sync24);
}

int MidiController::updatePowerDownOfConnectedDevice()
{
    if (!doesConnectedProductHasPowerDown() || !isConnected() || isUpgrading())
        return Result::NothingToSend;
    return sendCommand(Write, PowerDown);
}

uint8_t MidiController::markSettingAsDoneAndCheckIfNextSettingToReadWrite(uint8_t type, uint8_t category,
                                                                          uint8_t index)
{
    if (category < kNumQueueRows)
    {
        // Only the first matching place is cleared; queueSettingIndex keeps indices unique, so it
        // is the only one.
        for (int i = 0; i < kQueueRowSize; ++i)
            if (settingQueues[category][i] == index)
            {
                settingQueues[category][i] = kQueueEmpty;
                break;
            }

        if (!isUpgrading() && connected != 0)
        {
            // The same row goes on before any other row; otherwise the lowest remaining row is
            // named.
            if (getNextInputIndexToReadWriteForSetting(category) != kQueueEmpty)
                return category;
            const uint8_t next = getNextSettingIndexToReadWrite();
            if (next != kQueueEmpty)
                return next;
        }
    }

    // Reached when nothing remains, when the row is out of range, or during an upgrade or without
    // a connection; in the last two cases any entries still queued stay queued, yet the chain is
    // reported finished with Result::Ok.
    postMessageExternal(Status, "-");
    if (mainComponent != nullptr)
        mainComponent->exchangeFinished(type, category, Result::Ok);
    if (!bootloaderRestartPending && type == Read)
    {
        if (mainComponent != nullptr)
            mainComponent->refreshFullSettings();
        // The flag is set only when the send returns Ok, so a failed StartReports is tried again
        // after the next finished read. It is cleared by resetMidiBuffers and
        // sendStopReportingSysexs.
        if (!startReportsSent && isConnectedProductUsingReportsSysexsToSoftware() &&
            sendCommand(System, SystemKind::StartReports) == Result::Ok)
            startReportsSent = true;
    }
    return kQueueEmpty;
}

void MidiController::readAllWholeSettingsFromConnectedDevice()
{
    // Only main products are read; nothing is queued for others.
    if (!isMainProduct(selectedProduct))
        return;
    const auto context = getLinkContext();
    postMessageExternal(Status, "Reading settings...");

    // Every entry of every category the product and its firmware have, each in its queue row.
    // The chain then reads the rows in ascending order; the category that tells the current
    // preset goes first, so that the per-preset blocks land in the right slots.
    int first = -1, lowest = -1;
    for (const auto& row : SettingCategories::all())
    {
        if (!row.inFullRead(context))
            continue;
        const int n = row.indexLimit(context);
        for (int i = 0; i < n; ++i)
            queueSettingIndex(row.category, (uint8_t)i);
        if (n > 0 && lowest < 0)
            lowest = row.category;
        if (n > 0 && row.leadsFullRead && first < 0)
            first = row.category;
    }
    // When no row leads, for example when PresetSetting is left out because the firmware has no
    // presets, the chain starts at that first queued row.
    if (first < 0)
        first = lowest;
    // Only the first row is sent here; markSettingAsDoneAndCheckIfNextSettingToReadWrite carries
    // the chain through the rest. With nothing queued nothing goes out.
    if (first >= 0)
        sendCommand(Read, (uint8_t)first);
}

void MidiController::initDefaultSettings(bool flag, bool flag2)
{
    // The settings image is reset before the pages, so the pages are rebuilt from the defaults
    // just written.
    resetSettingsToDefaults(flag2);
    if (mainComponent != nullptr)
        mainComponent->resetPagesToDefaults(flag, flag2);
}

void MidiController::initDefaultPresetSettings()
{
    const auto context = getLinkContext();
    // -1 is the every-slot preset argument; both rows ignore it and reset their single value or
    // table.
    SettingCategories::find(PresetSetting)->reset(snvSettings, context, -1);
    SettingCategories::find(PresetNames)->reset(snvSettings, context, -1);
    if (mainComponent != nullptr)
        mainComponent->presetNamesReset();
}

void MidiController::initMidiController()
{
    fwUpgradeState = 0;
}

void MidiController::resetMidiBuffers()
{
    waitingAnswer = 0;
    stopTimer();
    fwPause.cancel();
    // Runs while selectedProduct still names the product being left, so getLinkContext gives that
    // product's preset names.
    initDefaultPresetSettings();
    firmwareVersion = {};
    lumaCorePresent = false;
    changeSelectedProduct(kNone);
    connected = 0;
    startReportsSent = false;
    userCurvesRead = false;
    deviceName = {};
    serialNumber = {};
    hostFirmwareText = {};
    resetListOfSettingsAndInputsToReadWrite();
    descriptorDumpActive = false;
    deviceFirmwareText = {};
    deviceFirmwareVersion = {};
    // Nothing read from the product outlives the connection: the rest of the image goes back to
    // the defaults of no product (the preset names above keep those of the product just left).
    resetSettingsToDefaults(true);
    deviceReportPending = false;
    // A report thread still holding the old list adds to it and not to the list of the next
    // connection.
    reportedVidPids = std::make_shared<ReportedVidPids>();
    resetConnectedUsbDevInfos();
}

int MidiController::sendStopReportingSysexs()
{
    if (!isConnectedProductUsingReportsSysexsToSoftware())
        return Result::NothingToSend;
    postMessageExternal(Status, "Closing connection to the device...");
    // The 0.0f time means no answer is awaited. When the send fails, startReportsSent stays set
    // and NothingToSend is returned.
    if (sendCommand(System, SystemKind::StopReports, 0.0f) != Result::Ok)
        return Result::NothingToSend;
    startReportsSent = false;
    return Result::Ok;
}

void MidiController::resetConnectedUsbDevInfos()
{
    for (auto& r : connectedUsbDevInfos)
        r.reset();
}

bool MidiController::isUsbDevAtUsbIdxConnected(int usbIdx) const
{
    // Indices outside the records, including any beyond kConnectedUsbRecords, count as not
    // connected.
    return usbIdx >= 0 && usbIdx < kConnectedUsbRecords && connectedUsbDevInfos[usbIdx].isConnected();
}

int MidiController::getNbUsbHostsInConnectedDevices() const
{
    if (!isMainProduct(selectedProduct))
        return 0;
    // Host inputs occupy records 0 to usb-1 and outputs usb to 2*usb-1: with 4 USB ports, inputs
    // are 0-3 and outputs 4-7.
    const int usb = getNbInsOutsMaxUsbOfConnectedDevice();
    int n = 0;
    for (int i = 0; i < usb; ++i)
        n += isUsbDevAtUsbIdxConnected(i) ? 1 : 0;
    return n;
}

int MidiController::getNbUsbHostsOutConnectedDevices() const
{
    if (!isMainProduct(selectedProduct))
        return 0;
    const int usb = getNbInsOutsMaxUsbOfConnectedDevice();
    int n = 0;
    for (int i = usb; i < 2 * usb; ++i)
        n += isUsbDevAtUsbIdxConnected(i) ? 1 : 0;
    return n;
}

juce::Array<uint32_t> MidiController::getReportedVidPids() const
{
    // A copy taken under the list's lock, so the report thread may keep adding meanwhile.
    return reportedVidPids->get();
}

void MidiController::addReportedVidPids(const juce::Array<uint32_t>& vidPids)
{
    reportedVidPids->add(vidPids);
}
