// Feeds USB host slot reports to the device link's report parser through the reception path, then
// reads the records back as the pages and the attached-device report do: port names, hubs, similar
// devices and the report document, which must stay valid JSON. The first bytes pick the product,
// its firmware and how many reports follow; each report picks its slot, its length (mostly one of
// the lengths the layouts have) and its fields. Built as a libFuzzer target with clang
// (`make fuzz`) or with a deterministic driver that CTest runs.
#include "FuzzSupport.h"

#include <map>
#include <tuple>

#include "device/core/MidiController.h"
#include "firmware/core/DeviceReport.h"
#include "support/FakeHost.h"
#include "support/FakePortBackend.h"

namespace
{
// Versions on both sides of the gates of the report's layouts.
const float kFirmware[] = {0.555f, 2.455f, 2.755f, 2.855f, 3.055f, 3.155f, 3.355f,
                           3.755f, 3.855f, 4.155f, 4.255f, 4.455f, 6.955f, 9.905f};
// Frame positions of the final F7: an empty slot and the three layouts of a device.
const int kReportEnds[] = {16, 48, 53, 57};

struct Harness
{
    Harness()
    {
        mc = MidiController::getInstance();
        mc->setMainComponent(&host);
        mc->setPortBackend(backend);
        backend->plug("Fuzz");
        mc->OpenMidiIn(0, "in:Fuzz");
        mc->OpenMidiOut(0, "out:Fuzz");
        mc->hubReplugCheckDelayMs = 1;
        mc->deviceReportPostDelayMs = 1;
        mc->descriptorDumpEndDelayMs = 1;
    }

    ~Harness() { MidiController::deleteInstance(); }

    void run(const uint8_t* data, size_t size)
    {
        if (size < 3)
            return;
        fuzzing::Reader in{data, size};
        const uint8_t productPick = in.byte();
        // Mostly a main product; sometimes a device-side one or none, which must refuse reports.
        const int product = productPick % 8 < 6 ? 1 + productPick % 8 : (productPick % 8 == 6 ? 9 : 255);
        const float firmware = kFirmware[in.byte() % std::size(kFirmware)];
        const uint8_t flags = in.byte();

        mc->resetMidiBuffers();
        mc->changeSelectedProduct(product);
        mc->firmwareVersion = firmware;
        mc->deviceFirmwareVersion = 7.005f;
        mc->snvSettings = defaultsFor(product);
        mc->setConnected(true);
        mc->descriptorDumpActive = (flags & 0x80) != 0;
        if ((flags & 0x40) != 0)
            mc->setSnvSettingsUsbDevPortsForVidPid(0x0A1B2C3D, 0x00FF00FFu, true);
        const int nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice();

        for (int reports = 1 + (flags & 7); reports > 0 && in.size > 0; --reports)
        {
            const uint8_t slotPick = in.byte();
            const uint8_t lengthPick = in.byte();
            const int end = lengthPick < 0xE0 ? kReportEnds[lengthPick & 3] : 9 + (lengthPick & 0x1F) * 3;
            std::vector<uint8_t> f{0xF0};
            const auto* id = MidiController::getManufacturerId();
            f.insert(f.end(), {id[0], id[1], id[2], 0x0F, ProductCatalogue::productByteForId(product),
                               0x40 | Query, QueryKind::UsbHostDeviceReport, 0});
            f.push_back((slotPick & 0x80) != 0 || nbUsb == 0 ? (uint8_t)(slotPick & 0x7F)
                                                             : (uint8_t)(slotPick % (2 * nbUsb)));
            if (f.back() < 2 * nbUsb)
                reportedSlots.push_back(f.back());
            while ((int)f.size() < end - 1)
                f.push_back(in.byte() & 0x7F);
            if ((lengthPick & 0x04) != 0 && f.size() >= 15)
                for (int i = 10; i < 15; ++i) // device id 0xFFFFFFFF: the slot is empty
                    f[(size_t)i] = i == 10 ? 0x0F : 0x7F;
            unsigned sum = 0;
            for (size_t i = 6; i < f.size(); ++i)
                sum += f[i];
            f.push_back((lengthPick & 0x08) != 0 ? (uint8_t)(sum & 0x7F) : (uint8_t)(in.byte() & 0x7F));
            f.push_back(0xF7);
            backend->inject(f);
            fuzzing::drainMessages();
        }

        readRecordsBack(nbUsb);
        mc->cancelSysexExchange();
        backend->sent.clear();
        host = {};
    }

    void readRecordsBack(int nbUsb)
    {
        // The names of the host slots reported (In slots first, then Out slots).
        juce::String tooltip;
        for (const int usbIdx : reportedSlots)
        {
            const int port = nbUsb > 0 ? usbIdx % nbUsb : usbIdx;
            mc->getPortNameAndTootipAtIdx(port, usbIdx < nbUsb ? "In" : "Out", &tooltip, true, true, true,
                                          true, false);
            mc->getSeparatorHeightAtIndex(port);
        }
        reportedSlots.clear();
        for (int hub = 0; hub < mc->getMaxHubDevicesForConnectedProduct(); ++hub)
        {
            const int hubId = mc->getHubIdWithHubIdx(hub);
            mc->isHubWithIdEmbedeed(hubId);
            for (int hubPort = 0; hubPort < juce::jmin(16, mc->getHubNbPortsForHubId(hubId)); ++hubPort)
            {
                mc->getNbDevicesInAttachedToHubIdAndHubPortIdx(hubId, hubPort);
                mc->getNbDevicesOutAttachedToHubIdAndHubPortIdx(hubId, hubPort);
            }
        }
        mc->checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice();

        // The report document, collected as the window collects it.
        DeviceReportInput input;
        input.productId = mc->getSelectedProduct();
        input.hostInSlotsConnected = mc->getNbUsbHostsInConnectedDevices();
        input.hostOutSlotsConnected = mc->getNbUsbHostsOutConnectedDevices();
        for (int usbIdx = 0; usbIdx < juce::jmin(2 * nbUsb, kConnectedUsbRecords); ++usbIdx)
        {
            const auto& r = mc->connectedUsbDevInfos[usbIdx];
            mc->getSimilarDevicesNumberWithVidPid(r.vidPid);
            input.records.push_back({DeviceReport::nameFromDevice(r.name, sizeof(r.name)), r.vidPid, r.hubId,
                                     r.cnInReal, r.cnOutReal});
        }
        juce::Array<uint32_t> newVidPids;
        const auto document = DeviceReport::buildDocument(input, {}, newVidPids);
        if (DeviceReport::isReportable(input) && !juce::JSON::parse(document).isObject())
            __builtin_trap();
    }

    std::shared_ptr<testing_support::FakePortBackend> backend =
        std::make_shared<testing_support::FakePortBackend>();
    // The product's factory-default image, made once per product and firmware versions (far
    // quicker to copy than to make).
    const SnvSettings& defaultsFor(int product)
    {
        auto& image = defaults[{product, mc->firmwareVersion.asFloat(), mc->deviceFirmwareVersion.asFloat()}];
        if (image == nullptr)
        {
            mc->resetSettingsToDefaults(true);
            image = std::make_unique<SnvSettings>(mc->snvSettings);
        }
        return *image;
    }

    std::map<std::tuple<int, float, float>, std::unique_ptr<SnvSettings>> defaults;
    testing_support::FakeHost host;
    MidiController* mc = nullptr;
    std::vector<int> reportedSlots;
};

} // namespace

QZ_FUZZ_TARGET(Harness)

#ifndef QZ_LIBFUZZER
// Deterministic driver: random products, firmware and reports.
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    return fuzzing::runDeterministicDriver(argc, argv, 20000, "device report fuzz",
                                           [](std::mt19937& rng, int)
                                           {
                                               std::vector<uint8_t> input(3 + rng() % 300);
                                               for (auto& b : input)
                                                   b = (uint8_t)rng();
                                               return input;
                                           });
}
#endif
