/*
 * Implements the reservation panel rules over mc.snvSettings.usbPortReservation. The In slots are
 * 0..n-1 and the Out slots are n..2n-1, where n is slotCount. Panel lines are checked per column
 * and turned into key/value entries. Auto reserve and reset write entries through setEntry, which
 * reports real changes, so both return only the indices that need sending. The remembered-device
 * helpers build and parse the property keys and values.
 */
#include "ports/core/UsbPortReservationRules.h"

#include <algorithm>

#include "device/core/MidiController.h"

namespace UsbPortReservationRules
{
namespace
{
// Keys read "VidPid::<decimal vidPid>", and values read
// "Name::<name>::CnInNb::<in>::CnOutNb::<out>".
const juce::String kKeyPrefix("VidPid::"), kName("Name::"), kCnIn("::CnInNb::"), kCnOut("::CnOutNb::");

bool hasDevice(const Line& l)
{
    return l.vidPid != kNoDevice;
}

bool setEntry(MidiController& mc, int usbIdx, uint32_t key, uint16_t value)
{
    auto& e = mc.snvSettings.usbPortReservation[usbIdx];
    // An unchanged entry returns false, so the callers leave it out of their changed lists.
    if (e.word == key && e.value == value)
        return false;
    e.word = key;
    e.value = value;
    return true;
}

int slotCount(const MidiController& mc)
{
    // In and Out slots share the table, so each side gets at most half of it.
    return std::clamp(mc.getNbInsOutsMaxUsbOfConnectedDevice(), 0, SnvCapacity::kUsbReservations / 2);
}
} // namespace

juce::String checkReservedPorts(const std::vector<Line>& lines, bool input, FirmwareVersion fw)
{
    // Missing cables are checked across every line before any duplicate is, so that message always
    // comes first.
    for (size_t i = 0; i < lines.size(); ++i)
        if (hasDevice(lines[i]) && lines[i].cable < 0)
            return juce::String::formatted(input ? TRANS("Select a Cable number for reserved input port %d")
                                                 : TRANS("Select a Cable number for reserved output port %d"),
                                           (int)i + 1);
    // The similar index only tells identical devices apart on firmware that reports it.
    const bool similar = FirmwareGates::hasSimilarDeviceIndex(fw);
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = 0; j < lines.size(); ++j)
        {
            const auto &a = lines[i], &b = lines[j];
            // b has a's vidPid, so it is a device line too, and both cables are already known to
            // be 0..15.
            if (i == j || !hasDevice(a) || a.vidPid != b.vidPid || a.cable != b.cable)
                continue;
            if (similar && a.similarIdx != b.similarIdx)
                continue;
            return juce::String::formatted(input ? TRANS("Input ports %d and %d have same reservation")
                                                 : TRANS("Outputs ports %d and %d have same reservation"),
                                           (int)j + 1, (int)i + 1);
        }
    return {};
}

void entryFromLine(const Line& line, FirmwareVersion fw, uint32_t& key, uint16_t& value)
{
    if (!hasDevice(line))
    {
        key = kNoDevice;
        value = kNoCable;
        return;
    }
    key = line.vidPid;
    value = line.cable >= 0 && line.cable < 16 ? (uint16_t)line.cable : kNoCable;
    // Example: cable 3 with similarIdx 1 gives 3 + 256 = 259. An "any" line (255) keeps the high
    // byte at 0.
    if (FirmwareGates::hasSimilarDeviceIndex(fw) && line.similarIdx >= 0 && line.similarIdx < kNoSimilar)
        value = (uint16_t)(value + line.similarIdx * 256);
}

std::vector<int> autoReserve(MidiController& mc)
{
    std::vector<int> changed;
    const bool similar = FirmwareGates::hasSimilarDeviceIndex(mc.firmwareVersion);
    for (int usbIdx = 0; usbIdx < 2 * slotCount(mc); ++usbIdx)
    {
        const auto& r = mc.connectedUsbDevInfos[usbIdx];
        uint32_t key = kNoDevice;
        uint16_t value = kNoCable;
        // Slots with no connected device are freed, so stale reservations go away.
        if (r.isConnected() && r.vidPid != kNoDevice)
        {
            key = r.vidPid;
            // Only the low 7 bits of cableIdx are kept, so the value stays within 0..127.
            value = (uint16_t)(r.cableIdx & 0x7F);
            if (similar && r.similarDevIdx != 0xFF)
                value = (uint16_t)(value + r.similarDevIdx * 256);
        }
        if (setEntry(mc, usbIdx, key, value))
            changed.push_back(usbIdx);
    }
    return changed;
}

std::vector<int> resetAll(MidiController& mc)
{
    std::vector<int> changed;
    for (int usbIdx = 0; usbIdx < 2 * slotCount(mc); ++usbIdx)
        if (setEntry(mc, usbIdx, kNoDevice, kNoCable))
            changed.push_back(usbIdx);
    return changed;
}

juce::String rememberedDeviceKey(uint32_t vidPid)
{
    // Example: 0x12345678 gives "VidPid::305419896".
    return kKeyPrefix + juce::String((juce::uint64)vidPid);
}

juce::String rememberedDeviceValue(const juce::String& name, int cnIn, int cnOut)
{
    return kName + name + kCnIn + juce::String(cnIn) + kCnOut + juce::String(cnOut);
}

std::optional<RememberedDevice> parseRememberedDevice(const juce::String& value)
{
    if (!value.startsWith(kName))
        return std::nullopt;
    const int in = value.indexOf(kCnIn);
    const int out = value.indexOf(kCnOut);
    // A missing "::CnOutNb::" gives -1, which is below in, so it is rejected together with markers
    // in the wrong order.
    if (in < 0 || out < in)
        return std::nullopt;
    RememberedDevice d;
    // The name ends at the first "::CnInNb::", so a name that contains that marker is cut there.
    d.name = value.substring(kName.length(), in);
    // Counts that aren't numeric parse as 0.
    d.cnIn = value.substring(in + kCnIn.length(), out).getIntValue();
    d.cnOut = value.substring(out + kCnOut.length()).getIntValue();
    return d;
}

juce::StringArray rememberedVidPids(const juce::StringArray& keys)
{
    juce::StringArray ids;
    for (const auto& k : keys)
        if (k.startsWith(kKeyPrefix) && k.length() > kKeyPrefix.length())
            ids.add(k.substring(kKeyPrefix.length()));
    return ids;
}

juce::String unknownDeviceText(uint32_t vidPid)
{
    // %0X prints hex without padding. Example: 0x0A0B0001 shows "VID:A0B PID:1".
    return juce::String::formatted("VID:%0X PID:%0X", (unsigned)(vidPid >> 16), (unsigned)(vidPid & 0xFFFF));
}

juce::String deviceItemText(const juce::String& name, int similarIdx, int similarCount)
{
    // The suffix shows similarIdx + 1, so index 1 reads "Name(2)". Index 0, "any" (255) and a lone
    // device keep the bare name.
    if (similarCount >= 2 && similarCount <= 254 && similarIdx >= 1 && similarIdx <= 254)
        return name + "(" + juce::String(similarIdx + 1) + ")";
    return name;
}
} // namespace UsbPortReservationRules
