/*
 * Implements the shared cable-mask rules: a check that a mask keeps a real cable on, freeing host
 * reservations that point at cables a mask switches off, and removing one index from a write
 * queue. The reservation table holds the host In slots first and the host Out slots after them.
 * Each entry's word is the device vidPid, and its value holds the cable in the low byte and the
 * similar index in the high byte.
 */
#include "ports/core/UsbDevPortRules.h"

#include <algorithm>

#include "device/core/MidiController.h"
#include "device/protocol/FirmwareGates.h"

namespace UsbDevPortRules
{
namespace
{
int realCount(int count)
{
    // Example: a count of 20 becomes 16, and 0xFF becomes 0, so the loops skip that direction.
    return count == 0xFF ? 0 : std::clamp(count, 0, 16);
}
} // namespace

bool keepsAtLeastOneCable(uint32_t mask, int cnInReal, int cnOutReal)
{
    for (int c = 0; c < realCount(cnInReal); ++c)
        if ((mask & inBit(c)) != 0)
            return true;
    for (int c = 0; c < realCount(cnOutReal); ++c)
        if ((mask & outBit(c)) != 0)
            return true;
    return false;
}

std::vector<int> removeReservationsOfDisabledCables(MidiController& mc, const _connectedUsbDevInfos& device,
                                                    uint32_t mask)
{
    std::vector<int> freed;
    if (!FirmwareGates::hasSimilarDeviceIndex(mc.firmwareVersion))
        return freed;
    const int nbUsb = std::min(mc.getNbInsOutsMaxUsbOfConnectedDevice(), SnvCapacity::kUsbReservations / 2);
    // A device without a similar index is compared as 0, which matches entries stored with no
    // similar index in their high byte.
    const int similar = device.similarDevIdx == 0xFF ? 0 : device.similarDevIdx;
    for (int c = 0; c < 16; ++c)
        for (bool hostIn : {true, false})
        {
            // A device's output cable feeds a host In slot; its input cable a host Out slot.
            const bool off = (mask & (hostIn ? outBit(c) : inBit(c))) == 0;
            if (!off)
                continue;
            for (int s = 0; s < nbUsb; ++s)
            {
                // Host Out slot s sits after all the In slots, at nbUsb + s.
                const int usbIdx = hostIn ? s : nbUsb + s;
                auto& e = mc.snvSettings.usbPortReservation[usbIdx];
                if (e.word != device.vidPid || device.vidPid == 0xFFFFFFFFu)
                    continue;
                if ((e.value & 0xFF) != c || (e.value >> 8) != similar)
                    continue;
                // A freed entry gets the free key and the no-cable value 127 that the reservation
                // panel also writes.
                e.word = 0xFFFFFFFFu;
                e.value = 127;
                freed.push_back(usbIdx);
            }
        }
    // The loops go cable by cable over both directions, so In and Out indices come out
    // interleaved; sorting returns them in ascending order.
    std::sort(freed.begin(), freed.end());
    return freed;
}

void unqueueSettingIndex(MidiController& mc, uint8_t category, uint8_t index)
{
    auto entries = mc.getQueuedEntries(category);
    // An index that isn't queued leaves the queue untouched.
    if (std::find(entries.begin(), entries.end(), index) == entries.end())
        return;
    // The row is cleared and the other entries are queued again in their previous order.
    mc.clearQueueRow(category);
    for (auto e : entries)
        if (e != index)
            mc.queueSettingIndex(category, e);
}
} // namespace UsbDevPortRules
