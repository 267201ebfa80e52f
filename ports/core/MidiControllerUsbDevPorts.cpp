/*
 * Looks up, allocates and updates the USB device port records in snvSettings.usbDevPorts. In each
 * record, word0 holds the vidPid key, with 0xFFFFFFFF marking a free record, and word1 holds the
 * cable mask: bits 16..31 are input cables and bits 0..15 are output cables. A set bit means the
 * cable is on, so the disabled counters count the clear bits in one half of the mask.
 */
#include "device/core/MidiController.h"

// The USB device port records: one per device model (key vidPid), a mask of the cables it uses.

uint32_t MidiController::getUsbDevPortsMaskForVidPid(uint32_t vidPid) const
{
    const auto* e = getUsbDevPortsForVidPid(vidPid);
    // A device with no record gets every bit set, so all of its cables count as enabled.
    return e != nullptr ? e->word1 : 0xFFFFFFFFu;
}

int MidiController::getSnvSettingsIdxForVidPid(uint32_t vidPid, bool allocate) const
{
    // The free-record key is never searched for, so 0xFFFFFFFF can't match an empty record on this
    // pass.
    if (vidPid != 0xFFFFFFFFu)
        for (int i = 0; i < SnvCapacity::kUsbDevPorts; ++i)
            if (snvSettings.usbDevPorts[i].word0 == vidPid)
                return i;
    // The second pass only runs when no record has this key, and it returns the first free record.
    // The result is -1 when the table is full or allocation is off.
    if (allocate && vidPid != 0xFFFFFFFFu)
        for (int i = 0; i < SnvCapacity::kUsbDevPorts; ++i)
            if (snvSettings.usbDevPorts[i].word0 == 0xFFFFFFFFu)
                return i;
    return -1;
}

bool MidiController::setSnvSettingsUsbDevPortsForVidPid(uint32_t vidPid, uint32_t mask, bool allocate)
{
    if (vidPid == 0xFFFFFFFFu)
        return false;
    for (auto& e : snvSettings.usbDevPorts)
        if (e.word0 == vidPid)
        {
            // The result reports a real change, so writing the same mask again returns false.
            const bool changed = e.word1 != mask;
            e.word1 = mask;
            return changed;
        }
    // Without allocate, an unknown device is left out of the table.
    if (!allocate)
        return false;
    for (auto& e : snvSettings.usbDevPorts)
        if (e.word0 == 0xFFFFFFFFu)
        {
            e.word0 = vidPid;
            e.word1 = mask;
            return true;
        }
    return false;
}

int MidiController::getNbUsbInsPortsDisabled(uint32_t mask)
{
    int n = 0;
    for (int bit = 16; bit < 32; ++bit)
        n += ((mask >> bit) & 1u) == 0 ? 1 : 0;
    return n;
}

int MidiController::getNbUsbOutsPortsDisabled(uint32_t mask)
{
    int n = 0;
    for (int bit = 0; bit < 16; ++bit)
        n += ((mask >> bit) & 1u) == 0 ? 1 : 0;
    return n;
}
