/*
 * Dispatches a received sysex frame by its type nibble to the firmware, query, read or write
 * handlers. Handlers check the frame's end before touching state and return Result codes. outType
 * and outKind start at 0xFF and are set when the caller must send a next request. Read and write
 * answers move the settings queue on through markSettingAsDoneAndCheckIfNextSettingToReadWrite,
 * and a changed current preset triggers a full read of the settings.
 */
#include "device/core/MidiController.h"
#include "device/protocol/SysexEncoding.h"

using namespace ProductCatalogue;
using namespace SettingCategory;

int MidiController::parseOrvSysex(uint8_t& outType, uint8_t& outKind, int slotIndex)
{
    outType = outKind = 0xFF;
    // Nine bytes are needed to read the type in b[6] and the kind in b[7]. A slot out of range is
    // reported as Length.
    if (slotIndex < 0 || slotIndex >= kRxSlots || slotLength(slotIndex) < 9)
        return Result::Length;
    const uint8_t* b = rxBuffers[slotIndex];
    const int type = b[6] & 0x0F;
    const int kind = b[7];

    switch (type)
    {
    case System:
        // System answers only have their end checked at 10.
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
    // A bootloader status or kind that happens to equal "nothing to send" must still end the
    // upgrade: nothing else would, as the answer has already stopped the step's time-out.
    auto refuse = [this](int code)
    {
        if (code != Result::NothingToSend || !(isUpgrading() || lastCommandType == Firmware))
            return code;
        endFwUpgradeWithError(code);
        return (int)Result::Ok;
    };
    // Kinds of 8 and up are passed on as codes.
    if (kind >= 8)
        return refuse(kind);
    if (const int r = validateFrameEnd(slotIndex, 10); r != Result::Ok)
        return r;
    // A non-zero status in b[8] is refused as an error code.
    if (const int status = rxBuffers[slotIndex][8]; status != 0)
        return refuse(status);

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
        // If rows remain, the state goes back to 2 to send the next address. After the last row it
        // stays at 3, where the short row read sends the finish command.
        if (!increaseFwAddress())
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
        connected = parseSerialNumberFromSysexReceived(slotIndex);
        if (mainComponent != nullptr)
            mainComponent->deviceIdentified(connected != 0);
        if (connected == 0)
        {
            postMessageExternal(Status, "Bootloader connected");
            // With a loaded image and an upgrade the user started, the pending exchange is
            // cancelled and the upgrade begins. Otherwise getNewFwFiles is called with 0 here, and
            // with 1 for an identified product below.
            if (fwSize != 0 && mainComponent != nullptr && mainComponent->isUserStartedUpgrade())
            {
                cancelSysexExchange();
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
        // Unsupported firmware stops here, so no settings are defaulted or read.
        if (!FirmwareGates::isSupported(firmwareVersion))
        {
            postMessageExternal(Status, "Firmware must be updated");
            postMessageExternal(AlertInfo,
                                "This software version is not compatible with the connected product "
                                "firmware\n\nFirmware must be updated");
            return Result::Ok;
        }
        // Products with a Luma core slot first query the core, and settings are read only when
        // that answer arrives.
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
        // Presence is set before the settings are read, because the MIDI counts depend on it.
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
    const auto* row = SettingCategories::find(category);
    if (row == nullptr)
        return Result::NoSuchCommand;
    const uint8_t* b = rxBuffers[slotIndex];
    const int count = b[8];
    const int index = b[9];
    // The count must equal the category's word count, and the index must stay below the category's
    // maximum.
    if (count != row->wordCount || index >= maxIndexForCategory((uint8_t)category))
        return Result::CountIndexOrGate;
    // The block length depends on the firmware version, and one byte follows the block.
    if (const int r = validateFrameEnd(slotIndex, 10 + row->blockLength(firmwareVersion) + 1);
        r != Result::Ok)
        return r;

    if (category == PresetSetting)
    {
        const uint32_t w = SysexEncoding::wordFromBufferNibbles(b + 10);
        // The low five bits name the preset. For example, w 0x80000003 gives preset 3, which
        // counts as changed even if 3 is already current, because the top bit is set.
        const int preset = (int)(w & 0x1F);
        // jmax keeps preset 0 valid for a product that reports zero presets.
        if (preset >= juce::jmax(1, getNbPresetsSettingssOfConnectedDevice()))
            return Result::CountIndexOrGate; // a preset the product cannot have
        const bool changed = preset != getCurrentPreset() || (w & 0x80000000u) != 0;
        row->decode(snvSettings, getCurrentPreset(), 0, firmwareVersion, b + 10); // the new current preset
        if (changed)
            presetChanged = true;
        if (mainComponent != nullptr)
            mainComponent->settingBlockApplied(Read, (uint8_t)category, 0);
        const uint8_t next = markSettingAsDoneAndCheckIfNextSettingToReadWrite(Read, (uint8_t)category, 0);
        // If the queue still has entries, the flag is cleared and the queued read goes on. A full
        // read happens only when this preset read was the last entry.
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

    row->decode(snvSettings, getCurrentPreset(), index, firmwareVersion, b + 10);
    if (mainComponent != nullptr)
        mainComponent->settingBlockApplied(Read, (uint8_t)category, (uint8_t)index);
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
    const auto* row = SettingCategories::find(category);
    if (row == nullptr)
        return Result::NoSuchCommand;
    const uint8_t* b = rxBuffers[slotIndex];
    const int count = b[8];
    const int index = b[9];
    if (count != row->wordCount || index >= maxIndexForCategory((uint8_t)category))
        return Result::CountIndexOrGate;
    // Write answers carry no block, so their end is at 11.
    if (const int r = validateFrameEnd(slotIndex, 11); r != Result::Ok)
        return r;

    if (mainComponent != nullptr)
        mainComponent->settingBlockApplied(Write, (uint8_t)category, (uint8_t)index);
    const uint8_t next =
        markSettingAsDoneAndCheckIfNextSettingToReadWrite(Write, (uint8_t)category, (uint8_t)index);
    // After a preset change, writing the preset setting triggers a full read, and the queue's next
    // entry is not returned.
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
