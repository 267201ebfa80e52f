/*
 * Simulates the product's USB host side: devices are attached and detached, their cables are given
 * host In and Out slots, slot reports are sent, and an armed dump sends a device's strings and
 * descriptors. plug records a device in attached and, in Normal mode, calls place. place fills
 * slots through pickSlot, steered by the stored port records and reservations. unplug clears
 * whatever slots the device held, and reenumerate rebuilds every slot from attached. slots and
 * reservations both hold 2 × nbUsb entries, host In slots first and host Out slots after.
 * reportSlots sends nothing unless reporting is on and the mode is Normal.
 */
#include "device/protocol/ProtocolTypes.h"
#include "sim/SimProductState.h"

#include <algorithm>
#include <cstring>

namespace
{
// Cable counts are clamped to 16, which matches the 16 mask bits per direction in a port record.
constexpr int kMaxCables = 16;
// Marks a free port record or an unreserved slot.
constexpr uint32_t kFreeKey = 0xFFFFFFFF;
// Hub id reported for devices plugged into the model's own hub sockets.
constexpr uint8_t kBuiltInHubId = 1;
constexpr int kDescriptorChunk = 32;    // bytes per kind 4 message
constexpr int kMaxDescriptorBytes = 63; // n = 2 * bytes must fit in a data byte

std::vector<uint8_t> standardDeviceDescriptor(const SimUsbDevice& d)
{
    // Used only when the device brings no device descriptor of its own. Vendor and product ids are
    // written low byte first, as USB descriptors require.
    return {18,
            1,
            0x00,
            0x02,
            0,
            0,
            0,
            64,
            (uint8_t)(d.vendorId & 0xFF),
            (uint8_t)(d.vendorId >> 8),
            (uint8_t)(d.productId & 0xFF),
            (uint8_t)(d.productId >> 8),
            0x00,
            0x01,
            1,
            2,
            0,
            1};
}

// A USB-MIDI 1.0 configuration: audio control and MIDI streaming interfaces with one bulk
// endpoint per direction listing the device's cables.
std::vector<uint8_t> midiConfigDescriptor(const SimUsbDevice& d)
{
    // Clamped to 0..16, so each count fits in the jack list and in one byte.
    const auto in = (uint8_t)std::clamp(d.cablesIn, 0, kMaxCables);
    const auto out = (uint8_t)std::clamp(d.cablesOut, 0, kMaxCables);
    // Bytes 2 and 3, the total length, start at zero and are patched once both endpoints are
    // appended.
    std::vector<uint8_t> c = {9, 2,    0, 0,    2,    1, 0, 0x80, 50, // configuration
                              9, 4,    0, 0,    0,    1, 1, 0,    0,  // audio control interface
                              9, 0x24, 1, 0x00, 0x01, 9, 0, 1,    1,
                              9, 4,    1, 0,    2,    1, 3, 0,    0, // MIDI streaming interface
                              7, 0x24, 1, 0x00, 0x01, 0, 0};
    // Each call appends a 9-byte endpoint descriptor, with the size split into low and high bytes,
    // and then a class-specific descriptor of 4 + cables bytes that lists jack ids 1..cables. For
    // example, 2 cables give 6, 0x25, 1, 2, 1, 2.
    auto endpoint = [&c](uint8_t address, int size, uint8_t cables)
    {
        const uint8_t e[] = {9, 5, address, 2, (uint8_t)(size & 0xFF), (uint8_t)((size >> 8) & 0xFF),
                             0, 0, 0};
        c.insert(c.end(), e, e + 9);
        c.push_back((uint8_t)(4 + cables));
        c.push_back(0x25);
        c.push_back(1);
        c.push_back(cables);
        for (uint8_t j = 1; j <= cables; ++j)
            c.push_back(j);
    };
    // Address 0x01 (host to device) carries the device's input cables, and 0x81 (device to host)
    // carries its output cables.
    endpoint(0x01, d.epSizeIn, in);
    endpoint(0x81, d.epSizeOut, out);
    // Total length, low byte first, taken after every descriptor is in place.
    c[2] = (uint8_t)(c.size() & 0xFF);
    c[3] = (uint8_t)(c.size() >> 8);
    return c;
}
} // namespace

int SimulatedProduct::State::plug(const SimUsbDevice& device)
{
    Attached a;
    // Handles and device ids grow by one with each plug, so a later device never takes an earlier
    // one's number.
    a.handle = ++lastHandle;
    a.devId = ++lastDevId;
    a.device = device;
    a.device.cablesIn = std::clamp(device.cablesIn, 0, kMaxCables);
    a.device.cablesOut = std::clamp(device.cablesOut, 0, kMaxCables);

    // Only devices on the product's own sockets (hubId < 0) get a socket number. A socket of 0 or
    // less takes the lowest one no other such device holds; for example, with sockets 1 and 3
    // taken, it takes 2.
    if (device.hubId < 0)
    {
        a.socket = device.socket;
        if (a.socket <= 0)
        {
            a.socket = 1;
            while (std::any_of(attached.begin(), attached.end(),
                               [&a](const Attached& o)
                               { return o.device.hubId < 0 && o.socket == a.socket; }))
                ++a.socket;
        }
    }
    // Identical devices are told apart by the lowest index no other unit of that model holds.
    while (std::any_of(attached.begin(), attached.end(),
                       [&a](const Attached& o)
                       { return o.device.vidPid() == a.device.vidPid() && o.similarIdx == a.similarIdx; }))
        ++a.similarIdx;

    // The device is kept even outside Normal mode, so the reenumerate at the next power-up places
    // it.
    attached.push_back(a);
    if (mode != SimMode::Normal)
        return a.handle;

    // place fills only free slots, and only the slots just taken are reported.
    reportSlots(place(a));
    // Arming is one-shot: only the first device plugged after arming is dumped.
    if (dumpArmed)
    {
        dumpArmed = false;
        sendDescriptorDump(a);
    }
    return a.handle;
}

bool SimulatedProduct::State::unplug(int handle)
{
    auto it = std::find_if(attached.begin(), attached.end(),
                           [handle](const Attached& a) { return a.handle == handle; });
    if (it == attached.end())
        return false;
    // Collects every slot the device held in either direction, so each one is reported as empty.
    std::vector<int> freed;
    for (int i = 0; i < 2 * nbUsb(); ++i)
    {
        if (slots[i].devId == it->devId)
        {
            slots[i].clear();
            freed.push_back(i);
        }
    }
    // Erased only after the loop, which still reads it->devId.
    attached.erase(it);
    reportSlots(freed);
    return true;
}

int SimulatedProduct::State::pickSlot(bool outSide, uint32_t vidPid, int cable, int similarIdx) const
{
    // Host Out slots follow the host In slots.
    const int base = outSide ? nbUsb() : 0;
    // In the long reservation form, the high byte (the similar-device index) must match as well.
    // Otherwise any unit of the same model can take the reserved slot.
    const bool compareSimilar = longReservationForm();
    for (int s = 0; s < nbUsb(); ++s)
    {
        const auto& r = storage.reservations[(size_t)(base + s)];
        // First pass: a free slot reserved for this vidPid and cable. For example, in the long
        // form, value 0x0102 matches cable 2 of the unit with similar index 1.
        if (!slots[base + s].isConnected() && r.vidPid == vidPid && (r.value & 0xFF) == cable &&
            (!compareSimilar || (r.value >> 8) == similarIdx))
            return base + s;
    }
    // Slots reserved for another device stay free for it.
    for (int s = 0; s < nbUsb(); ++s)
        if (!slots[base + s].isConnected() && storage.reservations[(size_t)(base + s)].vidPid == kFreeKey)
            return base + s;
    // No matching or unreserved free slot, so this cable gets none.
    return -1;
}

std::vector<int> SimulatedProduct::State::place(const Attached& a)
{
    const uint32_t vidPid = a.device.vidPid();
    // With no port record for the device, the all-ones mask lets every cable in. If several
    // records match, the last one decides.
    uint32_t mask = 0xFFFFFFFF;
    for (const auto& e : storage.usbPortRecords)
        if (e.vidPid == vidPid && vidPid != kFreeKey)
            mask = e.mask;

    SimHostSlot r;
    r.devId = a.devId;
    // An external hub's position comes from the device. On a built-in hub, the socket becomes the
    // hub port. Otherwise the hub fields keep SimHostSlot's defaults.
    if (a.device.hubId >= 0)
    {
        r.hubId = (uint8_t)a.device.hubId;
        r.hubPort = (uint8_t)a.device.hubPort;
        r.hubNbPorts = (uint8_t)a.device.hubNbPorts;
    }
    else if (model->builtInHubPorts > 0)
    {
        r.hubId = kBuiltInHubId;
        r.hubPort = (uint8_t)a.socket;
        r.hubNbPorts = (uint8_t)model->builtInHubPorts;
    }
    r.cnInReal = (uint8_t)a.device.cablesIn;
    r.cnOutReal = (uint8_t)a.device.cablesOut;
    r.similarDevIdx = (uint8_t)a.similarIdx;
    r.epSizeIn = (uint16_t)a.device.epSizeIn;
    r.epSizeOut = (uint16_t)a.device.epSizeOut;
    r.vidPid = vidPid;
    // Reports carry the first 16 bytes of the product string.
    r.name = std::string(a.device.name.toRawUTF8()).substr(0, 16);

    std::vector<int> taken;
    int inUsed = 0, outUsed = 0;
    // Device output cables arrive on host In slots, device input cables leave on host Out slots.
    for (int c = 0; c < a.device.cablesOut; ++c)
    {
        // Bit c enables output cable c and bit 16 + c enables input cable c. For example, mask
        // 0x00010001 uses output cable 0 and input cable 0 only.
        if ((mask & (1u << c)) == 0)
            continue;
        if (const int s = pickSlot(false, vidPid, c, a.similarIdx); s >= 0)
        {
            slots[s] = r;
            slots[s].cableIdx = (uint8_t)c;
            taken.push_back(s);
            ++outUsed;
        }
    }
    for (int c = 0; c < a.device.cablesIn; ++c)
    {
        if ((mask & (1u << (16 + c))) == 0)
            continue;
        if (const int s = pickSlot(true, vidPid, c, a.similarIdx); s >= 0)
        {
            slots[s] = r;
            slots[s].cableIdx = (uint8_t)c;
            taken.push_back(s);
            ++inUsed;
        }
    }
    // The used counts are only known after both loops, so they are written into every slot taken
    // afterwards.
    for (int s : taken)
    {
        slots[s].cnInUsed = (uint8_t)inUsed;
        slots[s].cnOutUsed = (uint8_t)outUsed;
    }
    // Sorted so that reports go out in slot order.
    std::sort(taken.begin(), taken.end());
    return taken;
}

void SimulatedProduct::State::reenumerate(bool report)
{
    // Everything is cleared first, so slots of departed devices or changed reservations do not
    // linger. Devices are placed in plug order, so an earlier device wins a contested slot.
    for (auto& s : slots)
        s.clear();
    for (const auto& a : attached)
        place(a);
    if (report)
        reportAllSlots();
}

void SimulatedProduct::State::reportSlots(const std::vector<int>& usbIdx)
{
    if (!reporting || mode != SimMode::Normal)
        return;
    for (int i : usbIdx)
        if (i >= 0 && i < 2 * nbUsb())
            send(SimFrames::deviceReport(model->mainByte, (uint8_t)i, slots[i], mainVersion()));
}

void SimulatedProduct::State::reportAllSlots()
{
    std::vector<int> all;
    for (int i = 0; i < 2 * nbUsb(); ++i)
        all.push_back(i);
    reportSlots(all);
}

void SimulatedProduct::State::sendDescriptorDump(const Attached& a)
{
    // Each string and the device descriptor go out as one message, cut to 63 bytes. The
    // configuration descriptor is sent in 32-byte pieces, so any length gets through; for example,
    // 101 bytes go as 32, 32, 32 and 5.
    const uint8_t pb = model->mainByte;
    auto text = [&](uint8_t kind, const juce::String& s)
    {
        const auto* utf8 = s.toRawUTF8();
        const int n = std::min((int)std::strlen(utf8), kMaxDescriptorBytes);
        send(SimFrames::descriptorData(pb, kind, reinterpret_cast<const uint8_t*>(utf8), n));
    };
    text(QueryKind::VendorString, a.device.vendorString);
    text(QueryKind::ProductString, a.device.name);
    if (a.device.infoString.isNotEmpty())
        text(QueryKind::InfoString, a.device.infoString);

    // The device's own descriptor bytes win over the generated ones.
    const auto device =
        a.device.deviceDescriptor.empty() ? standardDeviceDescriptor(a.device) : a.device.deviceDescriptor;
    send(SimFrames::descriptorData(pb, QueryKind::DeviceDescriptor, device.data(),
                                   std::min((int)device.size(), kMaxDescriptorBytes)));

    const auto config =
        a.device.configDescriptor.empty() ? midiConfigDescriptor(a.device) : a.device.configDescriptor;
    for (size_t i = 0; i < config.size(); i += kDescriptorChunk)
        send(SimFrames::descriptorData(pb, QueryKind::ConfigDescriptor, config.data() + i,
                                       (int)std::min<size_t>(kDescriptorChunk, config.size() - i)));
}
