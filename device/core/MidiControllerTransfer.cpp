#include "device/core/MidiController.h"
#include "device/core/FactoryDefaults.h"
#include <cstring>

using namespace ProductCatalogue;
using namespace SettingCategory;

void MidiController::sendMidiDataWithTimeOutAsync(float seconds)
{
    waitingAnswer = 0;
    stopTimer();
    if (seconds > 0.0f)
    {
        waitingAnswer = 1;
        startTimer(juce::jmax(1, juce::roundToInt(seconds * 1000.0f)));
    }
    sendMessageNow(outgoingMessage);
}

void MidiController::timerCallback()
{
    answerTimerExpired();
}

void MidiController::answerTimerExpired()
{
    if (waitingAnswer == 1)
    {
        cancelSysexExchangeFromTimeout();
        return;
    }
    waitingAnswer = 0;
    stopTimer();
}

void MidiController::cancelSysexExchange()
{
    waitingAnswer = 0;
    stopTimer();
}

void MidiController::cancelSysexExchangeFromTimeout()
{
    waitingAnswer = 0;
    stopTimer();
    postMessageExternal(AlertInfo, "Sysex Timeout\nNo answer received from the connected device");
    if (mainComponent != nullptr)
    {
        if (isUpgrading())
            mainComponent->finishFwUpgrade(Result::Timeout);
        else
            mainComponent->finishSettingsReadWrite(Result::Timeout);
    }
    resetListOfSettingsAndInputsToReadWrite();
}

void MidiController::resetListOfSettingsAndInputsToReadWrite()
{
    std::memset(settingQueues, kQueueEmpty, sizeof(settingQueues));
}

uint8_t MidiController::getNextSettingIndexToReadWrite() const
{
    if (isUpgrading() || connected == 0)
        return kQueueEmpty;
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
    for (int i = 0; i < kQueueRowSize; ++i)
        if (settingQueues[category][i] != kQueueEmpty)
            return settingQueues[category][i];
    return kQueueEmpty;
}

bool MidiController::queueSettingIndex(uint8_t category, uint8_t index)
{
    if (category >= kNumQueueRows || index == kQueueEmpty)
        return false;
    auto* row = settingQueues[category];
    int freePlace = -1;
    for (int i = 0; i < kQueueRowSize; ++i)
    {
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

uint8_t MidiController::markSettingAsDoneAndCheckIfNextSettingToReadWrite(uint8_t type, uint8_t category,
                                                                          uint8_t index)
{
    if (category < kNumQueueRows)
    {
        for (int i = 0; i < kQueueRowSize; ++i)
            if (settingQueues[category][i] == index)
            {
                settingQueues[category][i] = kQueueEmpty;
                break;
            }

        if (!isUpgrading() && connected != 0)
        {
            if (getNextInputIndexToReadWriteForSetting(category) != kQueueEmpty)
                return category;
            const uint8_t next = getNextSettingIndexToReadWrite();
            if (next != kQueueEmpty)
                return next;
        }
    }

    postMessageExternal(Status, "-");
    if (!bootloaderRestartPending && type == Read)
    {
        if (mainComponent != nullptr)
            mainComponent->refreshFullSettings();
        if (!startReportsSent && isConnectedProductUsingReportsSysexsToSoftware())
        {
            if (prepareMidiSysexWithCommandId(System, SystemKind::StartReports) == Result::Ok)
            {
                startReportsSent = true;
                sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
            }
        }
    }
    return kQueueEmpty;
}

void MidiController::readAllWholeSettingsFromConnectedDevice()
{
    const int p = selectedProduct;
    const auto* info = mainProduct(p);
    if (info == nullptr)
        return;
    const auto f = firmwareVersion;
    const int usb = info->nbUsb;
    const int ports = juce::jmin(usb + info->nbMidi, SnvCapacity::kPorts);

    postMessageExternal(Status, "Reading settings...");
    if (FirmwareGates::hasPresets(f))
        queueSettingIndex(PresetSetting, 0);
    if (doesConnectedProductHasMidiTRS())
        queueSettingIndex(TrsType, 0);
    if (doesConnectedProductHasSync24())
        queueSettingIndex(Sync24, 0);
    if (doesConnectedProductHasPowerDown() && FirmwareGates::hasPowerDown(f))
        queueSettingIndex(PowerDown, 0);
    for (int i = 0; i < ports; ++i)
        queueSettingIndex(Router, (uint8_t)i);
    for (int i = 0; i < 2 * ports; ++i)
    {
        queueSettingIndex(FilterChannels, (uint8_t)i);
        queueSettingIndex(FilterStatus, (uint8_t)i);
    }
    const int mappers = getNbRemappersOfConnectedDevice();
    for (int i = 0; i < mappers; ++i)
        queueSettingIndex(Mapper, (uint8_t)i);
    if (FirmwareGates::hasPresetNames(f))
        for (int i = 0; i < info->nbPresets; ++i)
            queueSettingIndex(PresetNames, (uint8_t)i);
    if (FirmwareGates::hasUsbDevPorts(f))
        for (int i = 0; i < SnvCapacity::kUsbDevPorts; ++i)
            queueSettingIndex(UsbDevPorts, (uint8_t)i);
    if (FirmwareGates::hasUsbPortReservation(f))
        for (int i = 0; i < 2 * usb; ++i)
            queueSettingIndex(UsbPortReservation, (uint8_t)i);
    if (FirmwareGates::hasUsbProductName(deviceFirmwareVersion))
        queueSettingIndex(UsbProductName, 0);

    const uint8_t first = FirmwareGates::hasPresets(f) ? (uint8_t)PresetSetting : (uint8_t)Router;
    if (prepareMidiSysexWithCommandId(Read, first) == Result::Ok)
        sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
}

void MidiController::initDefaultSettings(bool flag, bool flag2)
{
    if (mainComponent != nullptr)
    {
        mainComponent->createUiFromSelectedProduct();
        mainComponent->initDefault(flag);
    }
    for (auto id : {PageId::Settings, PageId::Router, PageId::Filter, PageId::Mapper})
        if (auto* page = getPage(id))
        {
            page->createUiFromSelectedProduct();
            page->initDefault(flag, flag2);
        }
    if (mainComponent != nullptr)
        mainComponent->refreshFullSettings();
}

void MidiController::initDefaultPresetSettings()
{
    snvSettings.presetSetting = FactoryDefaults::kPresetSetting;
    currentPreset = 0;
    FactoryDefaults::applyDefaultPresetNames(snvSettings, selectedProduct);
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
    initDefaultPresetSettings();
    firmwareVersion = {};
    lumaCorePresent = false;
    changeSelectedProduct(kNone);
    connected = 0;
    startReportsSent = false;
    deviceName = {};
    serialNumber = {};
    hostFirmwareText = {};
    resetListOfSettingsAndInputsToReadWrite();
    descriptorDumpActive = false;
    deviceFirmwareText = {};
    deviceFirmwareVersion = {};
    deviceReportPending = false;
    {
        const juce::ScopedLock sl(reportedLock);
        reportedVidPids.clear();
    }
    resetConnectedUsbDevInfos();
}

int MidiController::sendStopReportingSysexs()
{
    if (!isConnectedProductUsingReportsSysexsToSoftware())
        return Result::NothingToSend;
    postMessageExternal(Status, "Closing connection to the device...");
    if (prepareMidiSysexWithCommandId(System, SystemKind::StopReports) != Result::Ok)
        return Result::NothingToSend;
    startReportsSent = false;
    sendMidiDataWithTimeOutAsync(0.0f);
    return Result::Ok;
}

void MidiController::resetConnectedUsbDevInfos()
{
    for (auto& r : connectedUsbDevInfos)
        r.reset();
}

bool MidiController::isUsbDevAtUsbIdxConnected(int usbIdx) const
{
    return usbIdx >= 0 && usbIdx < kConnectedUsbRecords && connectedUsbDevInfos[usbIdx].isConnected();
}

int MidiController::getNbUsbHostsInConnectedDevices() const
{
    if (!isMainProduct(selectedProduct))
        return 0;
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
    const juce::ScopedLock sl(reportedLock);
    return reportedVidPids;
}

void MidiController::addReportedVidPids(const juce::Array<uint32_t>& vidPids)
{
    const juce::ScopedLock sl(reportedLock);
    reportedVidPids.addArray(vidPids);
}
