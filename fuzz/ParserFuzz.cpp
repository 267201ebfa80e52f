// Feeds answer frames to the device link through its reception path: the MIDI input callback, the
// receive ring and the message thread's parser, with the product, its firmware and the state of
// the link (command in flight, queued entries, upgrade step) chosen by the input. Headers are
// built valid and checksums mostly fixed, so most inputs reach the parsers behind the header check.
//
// Input: product, firmware, flags, layout, then the frames (type, kind, body...). Built as a
// libFuzzer target with clang (`make fuzz`) or with a deterministic driver that CTest runs.
#include "FuzzSupport.h"

#include <map>
#include <tuple>

#include "device/core/MidiController.h"
#include "support/FakeHost.h"
#include "support/FakePortBackend.h"

using namespace SettingCategory;

namespace
{
// Versions on both sides of every firmware gate.
const float kMainFirmware[] = {0.0f,   0.105f, 0.505f, 0.555f, 1.005f, 1.055f, 2.455f,
                               2.755f, 2.855f, 3.055f, 3.155f, 3.355f, 3.755f, 3.855f,
                               4.155f, 4.255f, 4.455f, 6.955f, 2.405f, 9.905f};
const float kDeviceFirmware[] = {0.0f, 3.005f, 6.955f, 7.005f};

enum Flags : uint8_t
{
    FixChecksum = 0x03, // either bit: three inputs in four carry a correct checksum
    CommandInFlight = 0x04,
    QueueCategory = 0x08,
    DescriptorDump = 0x10,
    Connected = 0x20,
    RawProductByte = 0x40,
    FloodBeforeParsing = 0x80,
};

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
        // Every delayed step short, so what a frame starts finishes within a few inputs.
        mc->fwStartPauseMs = 0;
        mc->fwErasePauseMs = 0;
        mc->hubReplugCheckDelayMs = 1;
        mc->deviceReportPostDelayMs = 1;
        mc->descriptorDumpEndDelayMs = 1;
        mc->bootloaderRestartWaitMs = 1;
        // A firmware image, so that frames asking for one get answers to check.
        for (uint32_t i = 0; i < 0x300; ++i)
            mc->fwImage[i] = (uint8_t)(i * 7);
    }

    ~Harness() { MidiController::deleteInstance(); }

    void run(const uint8_t* data, size_t size)
    {
        if (size < 4)
            return;
        fuzzing::Reader in{data, size};
        const int productPick = in.byte() % 15;
        const int product = productPick == 14 ? ProductCatalogue::kNone : productPick;
        const uint8_t fw = in.byte();
        const uint8_t flags = in.byte();
        const uint8_t layout = in.byte();

        mc->resetMidiBuffers();
        mc->initMidiController();
        mc->changeSelectedProduct(product);
        mc->firmwareVersion = kMainFirmware[(fw & 0x1F) % std::size(kMainFirmware)];
        mc->deviceFirmwareVersion = kDeviceFirmware[(fw >> 5) & 3];
        mc->snvSettings = defaultsFor(product);
        mc->setConnected((flags & Connected) != 0);
        mc->descriptorDumpActive = (flags & DescriptorDump) != 0;
        const int upgradeState = (layout >> 3) & 7;
        if (upgradeState >= 1 && upgradeState <= 4)
        {
            mc->fwSize = 0x300; // three rows of the image set up at start
            mc->fwAddress = mc->fwAppStart;
            mc->setFwUpgradeState(upgradeState);
        }
        const uint8_t productByte =
            (layout & 0x04) != 0 ? (uint8_t)(in.byte() & 0x7F) : ProductCatalogue::productByteForId(product);

        // One frame takes the rest of the input; several are separated by 0xF7.
        const int frameCount = 1 + (layout & 3);
        std::vector<std::vector<uint8_t>> frames;
        for (int f = 0; f < frameCount && in.size > 0; ++f)
        {
            size_t n = in.size;
            if (frameCount > 1)
                for (n = 0; n < in.size && in.data[n] != 0xF7; ++n)
                {
                }
            frames.push_back(frame(in.data, n, productByte, (flags & FixChecksum) != 0));
            in.data += n;
            in.size -= n;
            if (in.size > 0)
                in.byte(); // the separator
        }
        if (frames.empty())
            return;

        const uint8_t firstType = frames[0][6] & 0x0F, firstKind = frames[0][7];
        if ((flags & QueueCategory) != 0)
        {
            mc->queueWholeCategory(firstKind);
            mc->queueWholeCategory((uint8_t)(fw % kNumQueueRows));
        }
        if ((flags & CommandInFlight) != 0)
            mc->sendCommand(firstType, firstKind);

        for (const auto& f : frames)
        {
            backend->inject(f);
            if ((flags & FloodBeforeParsing) == 0)
                fuzzing::drainMessages();
        }
        fuzzing::drainMessages();

        mc->cancelSysexExchange();
        mc->setFwUpgradeState(0);
        backend->sent.clear();
        host = {};
    }

    // F0, manufacturer id, 0F, product byte, type with the answer bit, kind, body, checksum, F7.
    static std::vector<uint8_t> frame(const uint8_t* bytes, size_t n, uint8_t productByte, bool fixChecksum)
    {
        const auto* id = MidiController::getManufacturerId();
        std::vector<uint8_t> f{0xF0, id[0], id[1], id[2], 0x0F, productByte};
        f.push_back((uint8_t)(0x40 | (n > 0 ? bytes[0] & 0x3F : 0)));
        f.push_back(n > 1 ? (uint8_t)(bytes[1] & 0x7F) : 0);
        for (size_t i = 2; i < n; ++i)
            f.push_back(bytes[i] & 0x7F);
        if (fixChecksum && f.size() > 8)
        {
            unsigned sum = 0;
            for (size_t i = 6; i + 1 < f.size(); ++i)
                sum += f[i];
            f.back() = (uint8_t)(sum & 0x7F);
        }
        f.push_back(0xF7);
        return f;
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
};

} // namespace

QZ_FUZZ_TARGET(Harness)

#ifndef QZ_LIBFUZZER
// Deterministic driver: random states with one to four frames of random kinds and bodies, some of
// them long.
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    return fuzzing::runDeterministicDriver(argc, argv, 20000, "parser fuzz",
                                           [](std::mt19937& rng, int i)
                                           {
                                               const size_t length = 6 + rng() % (i % 100 == 0 ? 4400 : 80);
                                               std::vector<uint8_t> input(length);
                                               for (auto& b : input)
                                                   b = (uint8_t)rng();
                                               input[4] = (uint8_t)(rng() % 6);  // a type
                                               input[5] = (uint8_t)(rng() % 24); // a kind or category
                                               return input;
                                           });
}
#endif
