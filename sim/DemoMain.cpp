// The no-hardware demo: the real program, with in-process MIDI ports on which a simulated
// ZarnMIDI Pro and a TavoMIDI Pro are attached, and a simulated maker web service on loopback.
#include "app/Application.h"
#include "device/core/MidiController.h"
#include "sim/DemoProducts.h"
#include "sim/SimulatedProduct.h"
#include "sim/WebServiceSim.h"

#include <cstdio>

namespace
{
// An Intel HEX firmware of size bytes for one controller of a model: varied data in 16-byte
// records from the controller's application start, with the product marker the tool looks for.
juce::String demoFirmwareHex(const SimProductTable::Model& model, bool deviceSide, uint32_t size)
{
    const auto window = deviceSide ? model.deviceSideFlash : model.mainFlash;
    const uint8_t productByte = deviceSide ? model.deviceSideByte : model.mainByte;
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x5EED0000u + productByte;
    for (auto& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    const uint8_t marker[12] = {0xC0, 0xDE, 0xFA, 0xCE, productByte, 0, 0, 0, 0xC0, 0xDE, 0xFA, 0xCE};
    std::copy(std::begin(marker), std::end(marker), bytes.begin() + 0x100);

    juce::String text;
    auto record = [&text](uint8_t type, uint16_t address, const uint8_t* data, int n)
    {
        uint8_t sum = (uint8_t)(n + (address >> 8) + (address & 0xFF) + type);
        text << ":" << juce::String::toHexString(n).paddedLeft('0', 2).toUpperCase()
             << juce::String::toHexString(address).paddedLeft('0', 4).toUpperCase()
             << juce::String::toHexString(type).paddedLeft('0', 2).toUpperCase();
        for (int i = 0; i < n; ++i)
        {
            text << juce::String::toHexString(data[i]).paddedLeft('0', 2).toUpperCase();
            sum = (uint8_t)(sum + data[i]);
        }
        text << juce::String::toHexString((uint8_t)(0x100 - sum)).paddedLeft('0', 2).toUpperCase() << "\r\n";
    };
    int64_t upper = -1;
    for (uint32_t at = 0; at < size; at += 16)
    {
        const uint32_t address = window.start + at;
        if ((int64_t)(address >> 16) != upper)
        {
            upper = address >> 16;
            const uint8_t base[2] = {(uint8_t)(upper >> 8), (uint8_t)upper};
            record(0x04, 0, base, 2);
        }
        record(0x00, (uint16_t)address, bytes.data() + at, (int)std::min<uint32_t>(16, size - at));
    }
    text << ":00000001FF\r\n";
    return text;
}

// The catalogue's firmware files for both controllers of a product (versions as the generated
// catalogue offers them), and the same files in a folder for "Load firmware".
void publishDemoFirmware(WebServiceSim& web, int productId, const juce::File& folder)
{
    const auto* model = SimProductTable::find(productId);
    if (model == nullptr)
        return;
    const struct
    {
        int id;
        bool deviceSide;
        const char* version;
    } files[] = {{productId, false, "4.6"}, {productId + 6, true, "7.1"}};
    for (const auto& f : files)
    {
        const auto window = f.deviceSide ? model->deviceSideFlash : model->mainFlash;
        if (window.size() < 0x10000)
            continue; // no window large enough for the demo image
        const auto hex = demoFirmwareHex(*model, f.deviceSide, 0x10000);
        const auto name = WebServiceSim::firmwareFileNameFor(f.id, f.version);
        web.setFirmwareFile(name, hex);
        folder.getChildFile(name).replaceWithText(hex);
    }
}

class DemoApplication : public lumaHostAppApplication
{
public:
    void initialise(const juce::String& commandLine) override
    {
        webService = std::make_unique<WebServiceSim>();
        if (!webService->start(0))
            std::fprintf(stderr, "qzmidi-demo: the simulated web service could not start\n");

        firmwareFolder.createDirectory();
        for (int productId : {6, 2})
            publishDemoFirmware(*webService, productId, firmwareFolder);
        std::printf("qzmidi-demo: firmware files for \"Load firmware\" are in %s\n",
                    firmwareFolder.getFullPathName().toRawUTF8());
        std::fflush(stdout);

        backend = std::make_shared<VirtualMidiPortBackend>();
        zarn = std::make_unique<SimulatedProduct>(backend, demoZarnConfig());
        tavo = std::make_unique<SimulatedProduct>(backend, demoTavoConfig());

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
        firmwareFolder.deleteRecursively();
    }

private:
    std::unique_ptr<WebServiceSim> webService;
    std::shared_ptr<VirtualMidiPortBackend> backend;
    std::unique_ptr<SimulatedProduct> zarn, tavo;
    juce::File firmwareFolder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qz-demo-firmware");
};
} // namespace

START_JUCE_APPLICATION(DemoApplication)
