// The no-hardware demo: the real program, with in-process MIDI ports on which a simulated
// ZarnMIDI Pro and a TavoMIDI Pro are attached, and a simulated maker web service on loopback.
#include "app/Application.h"
#include "device/core/MidiController.h"
#include "sim/SimulatedProduct.h"
#include "sim/WebServiceSim.h"

namespace
{
SimProductConfig zarnConfig()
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

SimProductConfig tavoConfig()
{
    SimProductConfig c;
    c.productId = 2;
    c.mainFirmware = {4, 1};
    c.deviceFirmware = {7, 1};
    c.serial = {0x7A70C0DE, 0x00000002, 0x20261212};
    SimUsbDevice keys;
    keys.vendorId = 0x0A1B;
    keys.productId = 0x2C3D;
    keys.name = "KeyStation 61";
    c.devices = {keys};
    return c;
}

class DemoApplication : public lumaHostAppApplication
{
public:
    void initialise(const juce::String& commandLine) override
    {
        webService = std::make_unique<WebServiceSim>();
        if (!webService->start(0))
            std::fprintf(stderr, "qzmidi-demo: the simulated web service could not start\n");

        backend = std::make_shared<VirtualMidiPortBackend>();
        zarn = std::make_unique<SimulatedProduct>(backend, zarnConfig());
        tavo = std::make_unique<SimulatedProduct>(backend, tavoConfig());

        auto* mc = MidiController::getInstance();
        mc->setPortBackend(backend);
        const auto base =
            webService->isRunning() ? webService->getBaseUrl() : juce::String("http://127.0.0.1:9");
        mc->endpoints = {base, base, base};

        lumaHostAppApplication::initialise(commandLine);
    }

    void shutdown() override
    {
        lumaHostAppApplication::shutdown();
        tavo.reset();
        zarn.reset();
        if (webService != nullptr)
            webService->stop();
        webService.reset();
    }

private:
    std::unique_ptr<WebServiceSim> webService;
    std::shared_ptr<VirtualMidiPortBackend> backend;
    std::unique_ptr<SimulatedProduct> zarn, tavo;
};
} // namespace

START_JUCE_APPLICATION(DemoApplication)
