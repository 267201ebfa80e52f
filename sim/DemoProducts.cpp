/*
 * Builds the two demo products' settings by value, with no shared state: the ZarnMIDI Pro with
 * three attached USB devices, one behind a hub, and the TavoMIDI Pro with only the keyboard.
 */
#include "sim/DemoProducts.h"

SimProductConfig demoZarnConfig()
{
    SimProductConfig c;
    c.productId = 6;
    c.mainFirmware = {4, 5};
    c.deviceFirmware = {7, 0};
    c.serial = {0x51A0C0DE, 0x00000006, 0x20261212};

    SimUsbDevice keys;
    keys.vendorId = 0x0A1B;
    keys.productId = 0x2C3D;
    keys.name = "KeyStation 61";
    keys.cablesIn = 1;
    keys.cablesOut = 1;

    SimUsbDevice pads;
    pads.vendorId = 0x1C75;
    pads.productId = 0x0206;
    pads.name = "PadControl";
    pads.cablesIn = 2;
    pads.cablesOut = 2;
    pads.hubId = 2; // behind an external four-port hub
    pads.hubPort = 3;
    pads.hubNbPorts = 4;

    SimUsbDevice synth;
    synth.vendorId = 0x0582;
    synth.productId = 0x0113;
    synth.name = "Desk Synth";
    synth.cablesIn = 1;
    synth.cablesOut = 1;
    c.devices = {keys, pads, synth};
    return c;
}

SimProductConfig demoTavoConfig()
{
    SimProductConfig c;
    c.productId = 2;
    c.mainFirmware = {4, 1};
    c.deviceFirmware = {7, 1};
    c.serial = {0x7A70C0DE, 0x00000002, 0x20261212};
    // This keyboard leaves its cable counts and hub fields at whatever SimUsbDevice defaults to,
    // where the Zarn copy sets one cable each way.
    SimUsbDevice keys;
    keys.vendorId = 0x0A1B;
    keys.productId = 0x2C3D;
    keys.name = "KeyStation 61";
    c.devices = {keys};
    return c;
}
