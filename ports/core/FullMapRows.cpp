/*
 * Turns the settings image into the display strings of the full settings summary: filtered
 * channels and messages, router and reservation bits, TRS type, and one row of texts per mapper
 * acting on a port. mapperRows picks the preset's mappers whose input bit for the port is set. It
 * hands each one to mapperRow, which decodes it with MapperCodec and chooses texts by message kind
 * and firmware version. The lookups return empty text or false when a preset, port or index falls
 * outside its limits.
 */
#include "ports/core/FullMapRows.h"

#include "ports/core/UsbPortReservationRules.h"
#include "processors/core/FilterRules.h"
#include "processors/core/MapperInputs.h"
#include "processors/core/MapperStatus.h"

namespace FullMapRows
{
namespace
{
juce::String joined(const juce::StringArray& parts, const juce::String& none)
{
    return parts.isEmpty() ? none : parts.joinIntoString(", ");
}

juce::String range(int a, int b)
{
    return juce::String(a) + "-" + juce::String(b);
}

// Status byte of an editor item of the seven message types, -1 for any other item.
int statusOfItem(int item)
{
    return item >= 0 && item < MapperStatus::kStatusTypes
               ? MapperStatus::getMapperMidiStatusFromStatusIndex(item)
               : -1;
}

juce::String outValueText(const MapperValueUi& v, int valueNumber, FirmwareVersion fw)
{
    // Curves are shown only from firmware 3.85, numbered from 1.
    if (v.curve && fw.atLeast(3.85f))
        return juce::String::formatted("Curve %d", v.userCurve + 1);
    if (v.follow)
    {
        // Value 1 taken from input value 2 (or value 2 from input value 1) says so.
        const int source = v.useOtherInput ? 3 - valueNumber : valueNumber;
        return "= In Val" + juce::String(source);
    }
    // Example: outMin 0 and outMax 127 give "0-127", "127-0" when inverted, and "[0-127]" with
    // compress/expand.
    const auto r = v.invert ? range(v.outMax, v.outMin) : range(v.outMin, v.outMax);
    return v.compressExpand ? "[" + r + "]" : r;
}
} // namespace

juce::String channelsText(uint16_t filterChannels)
{
    juce::StringArray parts;
    // Channels are tested and listed from 1, e.g. bits for channels 1, 2 and 16 give "1, 2, 16".
    for (int c = 1; c <= FilterRules::kChannels; ++c)
        if (FilterRules::isChannelFiltered(filterChannels, c))
            parts.add(juce::String(c));
    return joined(parts, "No channel filtered");
}

juce::String messagesText(uint32_t filterStatus)
{
    juce::StringArray parts;
    for (int bit = 0; bit < FilterRules::kStatusBits; ++bit)
        if (FilterRules::isStatusBitSet(filterStatus, bit))
            parts.add(FilterRules::getStatusShortNameFromStatusIndex(bit));
    return joined(parts, "No message filtered");
}

bool isMapperActiveForPort(const MapperContext& ctx, MapperCodec::ConstWords words, int portIndex)
{
    // Ports outside the context's inputs or not selectable are never active; otherwise the answer
    // is bit input.bit of word input.word.
    if (portIndex < 0 || portIndex >= ctx.inputs())
        return false;
    const auto input = MapperInputs::inputAt(ctx, portIndex);
    if (!input.selectable())
        return false;
    return ((words[(size_t)input.word] >> input.bit) & 1u) != 0;
}

MapperRow mapperRow(const MapperContext& ctx, MapperCodec::ConstWords words, int mapperIdx)
{
    const auto fw = ctx.firmware;
    const auto ui = MapperCodec::updateUiFromMapperStruct(words, ctx);
    // Global channel update and the filter output need firmware 3.35, transpose needs 0.55, and
    // skip needs 2.45; a skip of 25 shows as "Skip\n25%".
    const bool modern = fw.atLeast(3.35f);
    const bool globalChannel = modern && ui.inputMessage == MapperStatus::kGlobalChannelUpdate;
    const bool transpose = ui.inputMessage == MapperStatus::kNotesTranspose && fw.atLeast(0.55f);
    const bool filterOut = modern && ui.outputMessage == MapperStatus::kFilterMessage;
    const int inStatus = statusOfItem(ui.inputMessage);

    MapperRow row;
    row.mapperIdx = mapperIdx;
    row.number = juce::String(mapperIdx + 1);
    if (fw.atLeast(2.45f) && ui.skip != 0)
        row.skip = juce::String::formatted("Skip\n%d%%", ui.skip);

    if (globalChannel)
        row.inStatus = row.outStatus = "All";
    else if (transpose)
    {
        row.inStatus = "Notes";
        row.outStatus = "Transp.";
    }
    else if (filterOut)
    {
        row.inStatus = MapperStatus::getStatusShortStringNameFromStatus(inStatus);
        row.outStatus = "Filter";
    }
    else
    {
        row.inStatus = MapperStatus::getStatusShortStringNameFromStatus(inStatus);
        row.outStatus = MapperStatus::getStatusShortStringNameFromStatus(statusOfItem(ui.outputMessage));
    }

    // Channels are stored from 0 and shown from 1: min 0 and max 15 give "1-16".
    row.inChannel = range(ui.inChannelMin + 1, ui.inChannelMax + 1);
    if (filterOut)
        row.outChannel = "-";
    else if (globalChannel)
        row.outChannel = juce::String(ui.outChannel + 1);
    else if (ui.channelFollow)
        row.outChannel = "Follow";
    else if (ui.transposeChannel)
    {
        // Items "+15".."+1", "0", "-1".."-15".
        const int amount = 15 - ui.outChannel;
        // Example: outChannel 12 gives amount 3, "Trsp. +3"; outChannel 20 gives -5, "Trsp. -5".
        row.outChannel = amount >= 0 ? juce::String::formatted("Trsp. +%d", amount)
                                     : juce::String::formatted("Trsp. -%d", -amount);
    }
    else
        row.outChannel = juce::String(ui.outChannel + 1);

    // Value 2 is shown only for transpose or for an input status whose length per
    // getMidiMessLenght is 2; an unknown status (-1) counts as one value.
    const bool twoBytes = transpose || (inStatus >= 0 && MapperStatus::getMidiMessLenght(inStatus) == 2);
    row.inVal1 = globalChannel ? "-" : range(ui.value1.inMin, ui.value1.inMax);
    row.inVal2 = (globalChannel || !twoBytes) ? "-" : range(ui.value2.inMin, ui.value2.inMax);

    if (filterOut)
        row.outVal1 = row.outVal2 = "-";
    else if (transpose)
    {
        // Example: outMin 5 and outMax 50 give "+1o +2s".
        row.outVal1 = juce::String::formatted("%+do %+ds", ui.value1.outMin - 4, ui.value1.outMax - 48);
        row.outVal2 = "-";
    }
    else
    {
        row.outVal1 = outValueText(ui.value1, 1, fw);
        row.outVal2 = outValueText(ui.value2, 2, fw);
    }
    return row;
}

std::vector<MapperRow> mapperRows(const SnvSettings& s, const LinkContext& link, int preset, int portIndex)
{
    std::vector<MapperRow> rows;
    if (preset < 0 || preset >= SnvCapacity::kPresets)
        return rows;
    const auto ctx = MapperContext::fromLink(link, true);
    // The mapper count is capped by both the connected device and the image capacity.
    const int mappers = std::min(MapperCodec::getNbRemappersOfConnectedDevice(link), SnvCapacity::kMappers);
    for (int m = 0; m < mappers; ++m)
    {
        MapperCodec::ConstWords words(s.mapper[preset][m], SnvCapacity::kMapperWords);
        if (isMapperActiveForPort(ctx, words, portIndex))
            rows.push_back(mapperRow(ctx, words, m));
    }
    return rows;
}

int entryKey(int portIndex, int nbUsb, int nbMidi)
{
    // MIDI-side ports get keys 0..nbMidi-1 and host slots follow them. With nbUsb 24 and nbMidi 8,
    // USB port 3 has key 11 and port 26 has key 2.
    return portIndex < nbUsb ? portIndex + nbMidi : portIndex - nbUsb;
}

bool isRouted(const SnvSettings& s, int preset, int input, int output)
{
    if (preset < 0 || preset >= SnvCapacity::kPresets || input < 0 || input >= SnvCapacity::kPorts ||
        output < 0 || output >= SnvCapacity::kRoutableOutputs)
        return false;
    // Each input's router entry is a bit mask over outputs.
    return ((s.router[preset][input] >> output) & 1u) != 0;
}

bool isReserved(const SnvSettings& s, int usbIdx)
{
    if (usbIdx < 0 || usbIdx >= SnvCapacity::kUsbReservations)
        return false;
    const auto& e = s.usbPortReservation[usbIdx];
    // The cable sits in the low byte; the high byte tells identical devices apart, so the second
    // of two identical devices without a cable (0x017F) reserves nothing either.
    return e.word != UsbPortReservationRules::kNoDevice &&
           (e.value & 0xFF) != UsbPortReservationRules::kNoCable;
}

juce::String trsText(const SnvSettings& s, const LinkContext& link, int preset, int portIndex)
{
    const auto* p = link.product();
    if (p == nullptr || p->nbTrs <= 0 || p->firstTrs < 0 || preset < 0 || preset >= SnvCapacity::kPresets)
        return {};
    // m counts from the first port after host slots and virtual cables. With nbUsb 4 and nbVirtual
    // 8, port 14 is m = 2, which must lie in firstTrs..firstTrs + nbTrs - 1. A set bit 16 + m
    // means Type A, and the 32 limit keeps the shift inside the word.
    const int m = portIndex - p->nbUsb - p->nbVirtual;
    if (m < p->firstTrs || m >= p->firstTrs + p->nbTrs || 16 + m >= 32)
        return {};
    return ((s.trsType[preset] >> (16 + m)) & 1u) != 0 ? "TRS Type A" : "TRS Type B";
}
} // namespace FullMapRows
