#include "device/core/FactoryDefaults.h"
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"
#include "sim/SimProductState.h"

#include <algorithm>

using namespace SettingCategory;

using SysexEncoding::int16FromBufferNibbles;
using SysexEncoding::wordFromBufferNibbles;

int SimulatedProduct::State::mapperCount() const
{
    if (config.productId == 4)
        return (double)mainVersion() >= 4.45 ? 24 : 16;
    return std::min(info->nbMappers, SnvCapacity::kMappers);
}

int SimulatedProduct::State::countForCategory(int category)
{
    static const int counts[] = {1, 1, 1, 6, 1, 1, 1, 4, 2, 2, 1, 32, 0, 6};
    return category >= 0 && category < 14 ? counts[category] : 0;
}

int SimulatedProduct::State::payloadLength(int category) const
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
        return longReservationForm() ? 8 : 6;
    case UserCurves:
        return 160;
    default:
        return 0;
    }
}

int SimulatedProduct::State::indexLimit(int category) const
{
    const int ports = std::min(info->nbUsb + info->nbMidi, SnvCapacity::kPorts);
    switch (category)
    {
    case Router:
        return ports;
    case FilterChannels:
    case FilterStatus:
        return std::min(2 * ports, SnvCapacity::kPortDirections);
    case Mapper:
        return mapperCount();
    case PresetSetting:
    case TrsType:
    case Sync24:
    case PowerDown:
    case UsbProductName:
        return 1;
    case PresetNames:
        return std::min(info->nbPresets, SnvCapacity::kPresets);
    case UsbDevPorts:
        return SnvCapacity::kUsbDevPorts;
    case UsbPortReservation:
        return std::min(2 * info->nbUsb, SnvCapacity::kUsbReservations);
    case UserCurves:
        return SnvCapacity::kUserCurves;
    default:
        return 0;
    }
}

SimFrames::Frame SimulatedProduct::State::encodeBlock(int category, int index)
{
    SimFrames::Frame b;
    const int p = currentPreset;
    auto words = [&b](const uint32_t* w, int n)
    {
        for (int i = 0; i < n; ++i)
            SimFrames::appendWord(b, w[i]);
    };
    switch (category)
    {
    case Router:
        SimFrames::appendWord(b, storage.router[p][index]);
        break;
    case FilterChannels:
        SimFrames::appendInt16(b, storage.filterChannels[p][index]);
        break;
    case FilterStatus:
        SimFrames::appendWord(b, storage.filterStatus[p][index]);
        break;
    case Mapper:
        words(storage.mapper[p][index], SnvCapacity::kMapperWords);
        break;
    case PresetSetting:
        SimFrames::appendWord(b, storage.presetSetting | (rereadFlag ? 0x80000000u : 0u));
        rereadFlag = false;
        break;
    case TrsType:
        SimFrames::appendWord(b, storage.trsType[p]);
        break;
    case Sync24:
        SimFrames::appendWord(b, storage.sync24[p]);
        break;
    case PresetNames:
        words(storage.presetNames[index], SnvCapacity::kPresetNameWords);
        break;
    case UsbDevPorts:
        SimFrames::appendWord(b, storage.usbDevPorts[index].word0);
        SimFrames::appendWord(b, storage.usbDevPorts[index].word1);
        break;
    case UsbPortReservation:
        SimFrames::appendWord(b, storage.usbPortReservation[index].word);
        if (longReservationForm())
            SimFrames::appendInt16(b, storage.usbPortReservation[index].value);
        else
            b.push_back((uint8_t)(storage.usbPortReservation[index].value & 0x7F));
        break;
    case PowerDown:
        SimFrames::appendWord(b, storage.powerDown[p]);
        break;
    case UserCurves:
        words(storage.userCurves[index], SnvCapacity::kCurveWords);
        break;
    case UsbProductName:
        words(storage.usbProductName, SnvCapacity::kUsbProductNameWords);
        break;
    default:
        break;
    }
    return b;
}

bool SimulatedProduct::State::storeBlock(int category, int index, const uint8_t* payload)
{
    const int p = currentPreset;
    auto words = [payload](uint32_t* w, int n)
    {
        for (int i = 0; i < n; ++i)
            w[i] = wordFromBufferNibbles(payload + 5 * i);
    };
    switch (category)
    {
    case Router:
        storage.router[p][index] = wordFromBufferNibbles(payload);
        return false;
    case FilterChannels:
        storage.filterChannels[p][index] = int16FromBufferNibbles(payload);
        return false;
    case FilterStatus:
        storage.filterStatus[p][index] = wordFromBufferNibbles(payload);
        return false;
    case Mapper:
        words(storage.mapper[p][index], SnvCapacity::kMapperWords);
        return false;
    case PresetSetting:
    {
        // Bits 0-4 switch the current preset; a preset the product does not have is ignored.
        const uint32_t word = wordFromBufferNibbles(payload);
        const int preset = (int)(word & 0x1F);
        if (preset < info->nbPresets)
            currentPreset = preset;
        storage.presetSetting = word & 0x7FFFFFFFu;
        syncPresetSettingWord();
        return false;
    }
    case TrsType:
        storage.trsType[p] = wordFromBufferNibbles(payload);
        return false;
    case Sync24:
        storage.sync24[p] = wordFromBufferNibbles(payload);
        return false;
    case PresetNames:
        words(storage.presetNames[index], SnvCapacity::kPresetNameWords);
        return false;
    case UsbDevPorts:
    {
        const UsbDevPortEntry e{wordFromBufferNibbles(payload), wordFromBufferNibbles(payload + 5)};
        auto& stored = storage.usbDevPorts[index];
        const bool changed = stored.word0 != e.word0 || stored.word1 != e.word1;
        stored = e;
        return changed;
    }
    case UsbPortReservation:
    {
        UsbPortReservationEntry e;
        e.word = wordFromBufferNibbles(payload);
        e.value = longReservationForm() ? int16FromBufferNibbles(payload + 5) : (uint16_t)(payload[5] & 0x7F);
        auto& stored = storage.usbPortReservation[index];
        const bool changed = stored.word != e.word || stored.value != e.value;
        stored = e;
        return changed;
    }
    case PowerDown:
        storage.powerDown[p] = wordFromBufferNibbles(payload);
        return false;
    case UserCurves:
        words(storage.userCurves[index], SnvCapacity::kCurveWords);
        return false;
    case UsbProductName:
        words(storage.usbProductName, SnvCapacity::kUsbProductNameWords);
        return false;
    default:
        return false;
    }
}

void SimulatedProduct::State::applyFactoryDefaults()
{
    FactoryDefaults::applyAll(storage, config.productId, mainVersion());
    currentPreset = 0;
    syncPresetSettingWord();
}

void SimulatedProduct::State::syncPresetSettingWord()
{
    storage.presetSetting = (storage.presetSetting & ~0x1Fu) | (uint32_t)currentPreset;
}

void SimulatedProduct::State::scheduleReenumeration()
{
    const uint64_t generation = ++reenumerationGeneration;
    owner.post(config.reenumerationDelayMs,
               [generation](State& s)
               {
                   if (s.reenumerationGeneration == generation && s.mode == SimMode::Normal)
                       s.reenumerate(true);
               });
}
