#include "device/core/MidiController.h"
#include "device/protocol/SysexEncoding.h"

using namespace ProductCatalogue;
using namespace SettingCategory;

namespace
{
bool isQueueDriven(uint8_t category)
{
    switch (category)
    {
    case Router:
    case FilterChannels:
    case FilterStatus:
    case Mapper:
    case PresetNames:
    case UsbDevPorts:
    case UsbPortReservation:
    case UserCurves:
    case UsbProductName:
        return true;
    default:
        return false;
    }
}

} // namespace

void MidiController::assignOrvSysexHeader(uint8_t* buffer) const
{
    const auto* id = getManufacturerId();
    buffer[1] = id[0];
    buffer[2] = id[1];
    buffer[3] = id[2];
    buffer[4] = 0x0F;
    buffer[5] = (uint8_t)getProductIdForSelectedProduct();
}

int MidiController::checkIfOrvSysex(const uint8_t* buffer, int size) const
{
    const auto* id = getManufacturerId();
    if (buffer == nullptr || size < 8)
        return -1;
    if (buffer[0] != 0xF0 || buffer[1] != id[0] || buffer[2] != id[1] || buffer[3] != id[2] ||
        buffer[4] != 0x0F)
        return -1;
    if ((buffer[6] & kAnswerBit) == 0)
        return -1;
    return buffer[5];
}

// Largest valid entry index + 1 of a settings category for the selected product and firmware;
// 0 when the category cannot be transferred at all.
int MidiController::maxIndexForCategory(uint8_t category, bool /*write*/) const
{
    const int usb = getNbInsOutsMaxUsbOfConnectedDevice();
    const int ports = getNbPortsOfConnectedDevice();
    switch (category)
    {
    case Router:
        return juce::jmin(ports, SnvCapacity::kPorts);
    case FilterChannels:
    case FilterStatus:
        return juce::jmin(2 * ports, SnvCapacity::kPortDirections);
    case Mapper:
        return juce::jmin(getNbRemappersOfConnectedDevice(), SnvCapacity::kMappers);
    case PresetSetting:
    case TrsType:
    case Sync24:
    case PowerDown:
        return 1;
    case PresetNames:
        return FirmwareGates::hasPresetNames(firmwareVersion)
                   ? juce::jmin(getNbPresetsSettingssOfConnectedDevice(), SnvCapacity::kPresets)
                   : 0;
    case UsbDevPorts:
        return SnvCapacity::kUsbDevPorts;
    case UsbPortReservation:
        return juce::jmin(2 * usb, SnvCapacity::kUsbReservations);
    case UserCurves:
        return (FirmwareGates::hasUserCurves(firmwareVersion) && isMainProduct(selectedProduct))
                   ? SnvCapacity::kUserCurves
                   : 0;
    case UsbProductName:
        return (FirmwareGates::hasUsbProductName(deviceFirmwareVersion) &&
                FirmwareGates::allowsUsbProductName(firmwareVersion) && isMainProduct(selectedProduct))
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

void MidiController::lockUiForCategory(uint8_t type, uint8_t category)
{
    const bool isRead = type == Read;
    switch (category)
    {
    case Router:
        if (isRead)
            createPageUi(PageId::Router);
        setPagesMode({PageId::Router}, 2);
        break;
    case FilterChannels:
    case FilterStatus:
        setPagesMode({PageId::Filter}, 2);
        break;
    case Mapper:
        setPagesMode({PageId::Mapper}, 2);
        break;
    case PresetSetting:
        if (isRead)
            createPageUi(PageId::Router);
        setPagesMode({PageId::Filter, PageId::Mapper, PageId::Router, PageId::Settings}, 2);
        break;
    case TrsType:
    case Sync24:
    case PowerDown:
        setPagesMode({PageId::Settings}, 2);
        break;
    case UsbDevPorts:
    case UsbPortReservation:
        if (isRead)
            return; // a read of these locks nothing, not even the main controls
        setPagesMode({PageId::Router}, 0);
        if (mainComponent != nullptr)
            mainComponent->honourUsbPortsChangePending();
        break;
    default:
        break;
    }
    if (mainComponent != nullptr)
        mainComponent->enableDisableAllUi(false);
}

int MidiController::prepareMidiSysexWithCommandId(uint8_t type, uint8_t kind, const uint32_t* words,
                                                  uint8_t n)
{
    using namespace SysexEncoding;
    lastCommandType = type;
    lastCommandKind = kind;

    uint8_t buf[16 + 5 * 64 + 16] = {};
    buf[0] = 0xF0;
    assignOrvSysexHeader(buf);
    buf[6] = type & 0x0F;
    buf[7] = kind;
    int pos = 8;

    switch (type)
    {
    case System:
        if (kind != SystemKind::RestartBootloader && kind != SystemKind::FactoryReset &&
            kind != SystemKind::StartReports && kind != SystemKind::StopReports &&
            kind != SystemKind::DescriptorDump)
            return Result::NoSuchCommand;
        break;
    case Query:
        if (kind != QueryKind::Identify && kind != QueryKind::LumaCore)
            return Result::NoSuchCommand;
        break;
    case Firmware:
        switch (kind)
        {
        case FirmwareKind::Start:
        case FirmwareKind::Finish:
        case FirmwareKind::Failure:
            break;
        case FirmwareKind::Erase:
            fwAddress = fwAppStart;
            break;
        case FirmwareKind::SetAddress:
            if (words == nullptr)
                return Result::BuildFailure;
            assignWordToBufferNibbles(buf + pos, words[0]);
            pos += 5;
            break;
        case FirmwareKind::ProgramRow:
            if (n > 64 || (n > 0 && words == nullptr))
                return Result::BuildFailure;
            buf[pos++] = n;
            for (int i = 0; i < n; ++i, pos += 5)
                assignWordToBufferNibbles(buf + pos, words[i]);
            break;
        default:
            return Result::NoSuchCommand;
        }
        break;
    case Read:
    case Write:
    {
        if (kind > UsbProductName || kind == Lfo)
            return Result::NoSuchCommand;

        int index = 0;
        if (isQueueDriven(kind))
        {
            // Firmware gates come first.
            if (kind == PresetNames && !FirmwareGates::hasPresetNames(firmwareVersion))
                return Result::NothingToSend;
            if (kind == UserCurves && !FirmwareGates::hasUserCurves(firmwareVersion))
                return Result::NothingToSend;
            if (kind == UsbProductName &&
                (!FirmwareGates::hasUsbProductName(deviceFirmwareVersion) ||
                 !FirmwareGates::allowsUsbProductName(firmwareVersion) || !isMainProduct(selectedProduct)))
                return Result::NothingToSend;
            if (isUpgrading() || connected == 0)
                return Result::NothingToSend;

            // Entries that the selected product cannot hold are dropped rather than sent.
            const int limit = maxIndexForCategory(kind, type == Write);
            index = -1;
            for (int i = 0; i < kQueueRowSize && index < 0; ++i)
            {
                const uint8_t entry = settingQueues[kind][i];
                if (entry == kQueueEmpty)
                    continue;
                if (entry < limit)
                    index = entry;
                else
                    settingQueues[kind][i] = kQueueEmpty;
            }
            if (index < 0)
                return Result::NothingToSend;
        }

        if (kind == UsbProductName)
            buf[5] = (uint8_t)getWyMcuSysexHeaderByte5FromQzSysexHeaderByte5();

        buf[pos++] = (uint8_t)wordCountForCategory(kind);
        buf[pos++] = (uint8_t)index;

        if (type == Write)
        {
            auto& s = snvSettings;
            const int cp = currentPreset % SnvCapacity::kPresets;
            auto putWords = [&](const uint32_t* w, int count)
            {
                for (int i = 0; i < count; ++i, pos += 5)
                    assignWordToBufferNibbles(buf + pos, w[i]);
            };
            switch (kind)
            {
            case Router:
                putWords(&s.router[cp][index], 1);
                break;
            case FilterChannels:
                assignInt16ToBufferNibbles(buf + pos, s.filterChannels[cp][index]);
                pos += 3;
                break;
            case FilterStatus:
                putWords(&s.filterStatus[cp][index], 1);
                break;
            case Mapper:
                putWords(s.mapper[cp][index], SnvCapacity::kMapperWords);
                break;
            case PresetSetting:
                putWords(&s.presetSetting, 1);
                break;
            case TrsType:
                putWords(&s.trsType[cp], 1);
                break;
            case Sync24:
                putWords(&s.sync24[cp], 1);
                break;
            case PresetNames:
                putWords(s.presetNames[index], SnvCapacity::kPresetNameWords);
                break;
            case UsbDevPorts:
                putWords(&s.usbDevPorts[index].word0, 1);
                putWords(&s.usbDevPorts[index].word1, 1);
                break;
            case UsbPortReservation:
                putWords(&s.usbPortReservation[index].word, 1);
                if (FirmwareGates::hasUsbPortReservationValue16(firmwareVersion))
                {
                    assignInt16ToBufferNibbles(buf + pos, s.usbPortReservation[index].value);
                    pos += 3;
                }
                else
                {
                    buf[pos++] = (uint8_t)(s.usbPortReservation[index].value & 0x7F);
                }
                break;
            case PowerDown:
                putWords(&s.powerDown[cp], 1);
                break;
            case UserCurves:
                putWords(s.userCurves[index], SnvCapacity::kCurveWords);
                break;
            case UsbProductName:
                putWords(s.usbProductName, SnvCapacity::kUsbProductNameWords);
                break;
            default:
                break;
            }
        }
        lockUiForCategory(type, kind);
        break;
    }
    default:
        return Result::NoSuchCommand;
    }

    buf[pos] = SysexEncoding::checksum(buf, 6, pos);
    ++pos;
    buf[pos++] = 0xF7;

    const int expectedDataLength = pos - 2;
    auto message = juce::MidiMessage::createSysExMessage(buf + 1, expectedDataLength);
    if (!message.isSysEx() || message.getSysExDataSize() != expectedDataLength)
        return Result::BuildFailure;
    outgoingMessage = message;
    return Result::Ok;
}

void MidiController::getConnectedDeviceTypeAndSerial()
{
    postMessageExternal(Status, "USB Midi device found, reading information...");
    if (prepareMidiSysexWithCommandId(Query, QueryKind::Identify) == Result::Ok)
        sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
}

void MidiController::resetAllToFactoryDefaults()
{
    if (prepareMidiSysexWithCommandId(System, SystemKind::FactoryReset) == Result::Ok)
        sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
}
