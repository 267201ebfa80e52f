#pragma once
#include <cstdint>
#include <vector>

#include "device/core/ConnectedUsbDevInfo.h"

class MidiController;

// Rules of the USB device port records that the panel and the router share: which cables a mask
// leaves on, and what a change of cables does to the reservations and the write queues.
namespace UsbDevPortRules
{
constexpr uint32_t kAllEnabled = 0xFFFFFFFFu;
constexpr uint32_t inBit(int cable)
{
    return 1u << (16 + cable);
}
constexpr uint32_t outBit(int cable)
{
    return 1u << cable;
}

// Whether a mask keeps at least one of the device's real cables on (the product refuses a
// device with every cable off). Counts above 16 are clamped; 0xFF (unknown) counts as none.
bool keepsAtLeastOneCable(uint32_t mask, int cnInReal, int cnOutReal);

// Removes every host reservation of a cable the mask switches off: host In slots for the
// device's output cables, host Out slots for its input cables. Below the similar-device firmware
// no entry qualifies. Returns the usbIdx of every entry it freed.
std::vector<int> removeReservationsOfDisabledCables(MidiController& mc, const _connectedUsbDevInfos& device,
                                                    uint32_t mask);

// Takes one entry out of a category's write queue, keeping the order of the others.
void unqueueSettingIndex(MidiController& mc, uint8_t category, uint8_t index);
} // namespace UsbDevPortRules
