#include "device/core/MidiController.h"

using namespace ProductCatalogue;
using namespace SettingCategory;

namespace
{
// Encoded length of a Read answer's block, by category.
int readBlockLength(int category, FirmwareVersion firmwareVersion)
{
    switch (category)
    {
    case Router:
    case FilterStatus:
    case PresetSetting:
    case TrsType:
    case Sync24:
    case PowerDown:
        return 5;
    case FilterChannels:
        return 3;
    case Mapper:
    case UsbProductName:
        return 30;
    case PresetNames:
        return 20;
    case UsbDevPorts:
        return 10;
    case UsbPortReservation:
        return FirmwareGates::hasUsbPortReservationValue16(firmwareVersion) ? 8 : 6;
    case UserCurves:
        return 160;
    default:
        return -1;
    }
}
} // namespace

int MidiController::parseOrvSysex(uint8_t& outType, uint8_t& outKind, int slotIndex)
{
    outType = outKind = 0xFF;
    if (slotIndex < 0 || slotIndex >= kRxSlots || slotLength(slotIndex) < 9)
        return Result::Length;
    const uint8_t* b = rxBuffers[slotIndex];
    const int type = b[6] & 0x0F;
    const int kind = b[7];

    switch (type)
    {
    case System:
        return validateFrameEnd(slotIndex, 10);
    case Firmware:
        return parseFirmwareAnswer(kind, slotIndex);
    case Query:
        return parseQueryAnswer(kind, outType, outKind, slotIndex);
    case Read:
        return parseReadAnswer(kind, outType, outKind, slotIndex);
    case Write:
        return parseWriteAnswer(kind, outType, outKind, slotIndex);
    default:
        return Result::Ok; // other types are accepted and ignored
    }
}

int MidiController::parseFirmwareAnswer(int kind, int slotIndex)
{
    if (kind >= 8)
        return kind;
    if (const int r = validateFrameEnd(slotIndex, 10); r != Result::Ok)
        return r;
    if (const int status = rxBuffers[slotIndex][8]; status != 0)
        return status;

    switch (kind)
    {
    case FirmwareKind::Start:
        fwUpgradeState = 1;
        startContinueFwUpgrade();
        return Result::Ok;
    case FirmwareKind::Erase:
        fwUpgradeState = 2;
        startContinueFwUpgrade();
        return Result::Ok;
    case FirmwareKind::SetAddress:
        fwUpgradeState = 3;
        startContinueFwUpgrade();
        return Result::Ok;
    case FirmwareKind::ProgramRow:
        fwAddress += 256;
        if ((int64_t)fwAddress - (int64_t)fwAppStart < (int64_t)fwSize)
            fwUpgradeState = 2;
        startContinueFwUpgrade();
        return Result::Ok;
    case FirmwareKind::Finish:
        if (mainComponent != nullptr)
            mainComponent->finishFwUpgrade(Result::Ok);
        return Result::Ok;
    case FirmwareKind::Failure:
        // The dispatcher ends the upgrade with this code.
        return Result::FirmwareUpgradeFailed;
    default:
        return Result::NoSuchCommand;
    }
}

int MidiController::parseQueryAnswer(int kind, uint8_t& outType, uint8_t& outKind, int slotIndex)
{
    const uint8_t* b = rxBuffers[slotIndex];
    switch (kind)
    {
    case QueryKind::Identify:
    {
        if (const int r = validateFrameEnd(slotIndex, 29); r != Result::Ok)
            return r;
        setPagesMode({PageId::Upgrader}, 0);
        connected = parseSerialNumberFromSysexReceived(slotIndex);
        if (connected == 0)
        {
            setPagesMode({PageId::Settings}, 2);
            setPagesMode({PageId::Router, PageId::Filter, PageId::Mapper}, 1);
            if (mainComponent != nullptr)
                mainComponent->enableDisableAllUi(false);
            postMessageExternal(Status, "Bootloader connected");
            if (fwSize != 0 && mainComponent != nullptr && mainComponent->isUserStartedUpgrade())
            {
                cancelSysexExchange();
                setPagesMode({PageId::Upgrader}, 1);
                mainComponent->enableDisableAllUi(false);
                mainComponent->setUserStartedUpgrade(false);
                mainComponent->startFwUpgrade();
            }
            else if (mainComponent != nullptr)
            {
                mainComponent->getNewFwFiles(0, selectedProduct, getFirmwareCatalogueUrl(), 0);
            }
            return Result::Ok;
        }

        if (mainComponent != nullptr)
            mainComponent->getNewFwFiles(1, selectedProduct, getFirmwareCatalogueUrl(), 0);
        if (!FirmwareGates::isSupported(firmwareVersion))
        {
            postMessageExternal(Status, "Firmware must be updated");
            postMessageExternal(AlertInfo,
                                "This software version is not compatible with the connected product "
                                "firmware\n\nFirmware must be updated");
            return Result::Ok;
        }
        if (const auto* info = mainProduct(selectedProduct); info != nullptr && info->lumaCoreSlot >= 0)
        {
            outType = Query;
            outKind = QueryKind::LumaCore;
            return Result::Ok;
        }
        initDefaultSettings(false, true);
        if (isDeviceSideProduct(selectedProduct))
            postMessageExternal(Status, "Waiting for firmware check...");
        else if (isMainProduct(selectedProduct))
            readAllWholeSettingsFromConnectedDevice();
        return Result::Ok;
    }
    case QueryKind::LumaCore:
    {
        if (const int r = validateFrameEnd(slotIndex, 12); r != Result::Ok)
            return r;
        uint8_t cs = 0;
        lumaCorePresent = getByteFromRxBufferNibbles(9, cs, slotIndex) != 0;
        initDefaultSettings(false, true);
        readAllWholeSettingsFromConnectedDevice();
        return Result::Ok;
    }
    case QueryKind::UsbHostDeviceReport:
        return parseDeviceReport(slotIndex);
    case QueryKind::DeviceDescriptor:
    case QueryKind::ConfigDescriptor:
        return parseDescriptorBytes(kind, slotIndex);
    case QueryKind::VendorString:
    case QueryKind::ProductString:
    case QueryKind::InfoString:
        return parseDescriptorText(kind, slotIndex);
    case QueryKind::SettingsReset:
        if (const int r = validateFrameEnd(slotIndex, 9); r != Result::Ok)
            return r;
        initDefaultSettings(false, true);
        return Result::Ok;
    case QueryKind::ErrorStatus:
        if (const int r = validateFrameEnd(slotIndex, 10); r != Result::Ok)
            return r;
        displayMessFromConnectedDevice(b[8]);
        return Result::Ok;
    default:
        return Result::NoSuchCommand;
    }
}

int MidiController::parseReadAnswer(int category, uint8_t& outType, uint8_t& outKind, int slotIndex)
{
    if (category == Lfo || category > UsbProductName)
        return Result::NoSuchCommand;
    const uint8_t* b = rxBuffers[slotIndex];
    const int count = b[8];
    const int index = b[9];
    if (count != wordCountForCategory(category) || index >= maxIndexForCategory((uint8_t)category, false))
        return Result::CountIndexOrGate;

    const int blockLength = readBlockLength(category, firmwareVersion);
    if (const int r = validateFrameEnd(slotIndex, 10 + blockLength + 1); r != Result::Ok)
        return r;

    uint8_t cs = 0;
    auto word = [&](int pos) { return getWordFromRxBufferNibbles(pos, cs, slotIndex); };
    auto& s = snvSettings;
    const int cp = currentPreset % SnvCapacity::kPresets;

    if (category == PresetSetting)
    {
        const uint32_t w = word(10);
        const int preset = (int)(w & 0x1F);
        if (preset >= juce::jmax(1, getNbPresetsSettingssOfConnectedDevice()))
            return Result::CountIndexOrGate; // a preset the product cannot have
        s.presetSetting = w & 0x7FFFFFFFu;
        if (preset != currentPreset || (w & 0x80000000u) != 0)
        {
            currentPreset = (uint8_t)preset;
            presetChanged = true;
        }
        setPagesMode({PageId::Filter, PageId::Mapper}, 0);
        createPageUi(PageId::Router);
        setPagesMode({PageId::Router, PageId::Settings}, 0);
        if (mainComponent != nullptr)
        {
            mainComponent->settingBlockApplied(Read, category, index);
            mainComponent->updatePresetUi(currentPreset);
            mainComponent->enableDisableAllUi(true);
        }
        const uint8_t next = markSettingAsDoneAndCheckIfNextSettingToReadWrite(Read, (uint8_t)category, 0);
        if (next != kQueueEmpty)
        {
            outType = Read;
            outKind = next;
            presetChanged = false;
        }
        else if (presetChanged)
        {
            presetChanged = false;
            readAllWholeSettingsFromConnectedDevice();
        }
        return Result::Ok;
    }

    switch (category)
    {
    case Router:
        s.router[cp][index] = word(10);
        createPageUi(PageId::Router);
        setPagesMode({PageId::Router, PageId::Settings}, 0);
        break;
    case FilterChannels:
        s.filterChannels[cp][index] = getInt16FromRxBufferNibbles(10, cs, slotIndex);
        setPagesMode({PageId::Filter, PageId::Settings}, 0);
        break;
    case FilterStatus:
        s.filterStatus[cp][index] = word(10);
        setPagesMode({PageId::Filter, PageId::Settings}, 0);
        break;
    case Mapper:
        for (int i = 0; i < SnvCapacity::kMapperWords; ++i)
            s.mapper[cp][index][i] = word(10 + 5 * i);
        setPagesMode({PageId::Mapper, PageId::Settings}, 0);
        break;
    case TrsType:
        s.trsType[cp] = word(10);
        setPagesMode({PageId::Settings}, 0);
        break;
    case Sync24:
        s.sync24[cp] = word(10);
        setPagesMode({PageId::Settings}, 0);
        break;
    case PowerDown:
        s.powerDown[cp] = word(10);
        setPagesMode({PageId::Settings}, 0);
        break;
    case PresetNames:
        for (int i = 0; i < SnvCapacity::kPresetNameWords; ++i)
            s.presetNames[index][i] = word(10 + 5 * i);
        break;
    case UsbDevPorts:
        s.usbDevPorts[index].word0 = word(10);
        s.usbDevPorts[index].word1 = word(15);
        createPageUi(PageId::Router);
        setPagesMode({PageId::Router}, 0);
        break;
    case UsbPortReservation:
        s.usbPortReservation[index].word = word(10);
        s.usbPortReservation[index].value = FirmwareGates::hasUsbPortReservationValue16(firmwareVersion)
                                                ? getInt16FromRxBufferNibbles(15, cs, slotIndex)
                                                : (uint16_t)(rxBuffers[slotIndex][15] & 0x7F);
        createPageUi(PageId::Router);
        setPagesMode({PageId::Router}, 0);
        break;
    case UserCurves:
        for (int i = 0; i < SnvCapacity::kCurveWords; ++i)
            s.userCurves[index][i] = word(10 + 5 * i);
        break;
    case UsbProductName:
        for (int i = 0; i < SnvCapacity::kUsbProductNameWords; ++i)
            s.usbProductName[i] = word(10 + 5 * i);
        setPagesMode({PageId::Settings}, 0);
        break;
    default:
        break;
    }
    if (mainComponent != nullptr)
    {
        mainComponent->settingBlockApplied(Read, category, index);
        mainComponent->enableDisableAllUi(true);
    }
    const uint8_t next =
        markSettingAsDoneAndCheckIfNextSettingToReadWrite(Read, (uint8_t)category, (uint8_t)index);
    if (next != kQueueEmpty)
    {
        outType = Read;
        outKind = next;
    }
    return Result::Ok;
}

int MidiController::parseWriteAnswer(int category, uint8_t& outType, uint8_t& outKind, int slotIndex)
{
    if (category == Lfo || category > UsbProductName)
        return Result::NoSuchCommand;
    const uint8_t* b = rxBuffers[slotIndex];
    const int count = b[8];
    const int index = b[9];
    if (count != wordCountForCategory(category) || index >= maxIndexForCategory((uint8_t)category, true))
        return Result::CountIndexOrGate;
    if (const int r = validateFrameEnd(slotIndex, 11); r != Result::Ok)
        return r;

    switch (category)
    {
    case Router:
        setPagesMode({PageId::Router, PageId::Settings}, 0);
        break;
    case FilterChannels:
    case FilterStatus:
        setPagesMode({PageId::Filter, PageId::Settings}, 0);
        break;
    case Mapper:
        setPagesMode({PageId::Mapper, PageId::Settings}, 0);
        break;
    case PresetSetting:
        setPagesMode({PageId::Mapper, PageId::Filter, PageId::Router, PageId::Settings}, 0);
        break;
    case TrsType:
    case Sync24:
    case PowerDown:
        setPagesMode({PageId::Settings}, 0);
        break;
    case UsbDevPorts:
    case UsbPortReservation:
        setPagesMode({PageId::Router}, 0);
        break;
    default:
        break;
    }
    if (mainComponent != nullptr)
    {
        mainComponent->settingBlockApplied(Write, category, index);
        mainComponent->enableDisableAllUi(true);
    }

    const uint8_t next =
        markSettingAsDoneAndCheckIfNextSettingToReadWrite(Write, (uint8_t)category, (uint8_t)index);
    if (category == PresetSetting && presetChanged)
    {
        presetChanged = false;
        readAllWholeSettingsFromConnectedDevice();
        return Result::Ok;
    }
    if (next != kQueueEmpty)
    {
        outType = Write;
        outKind = next;
    }
    return Result::Ok;
}
