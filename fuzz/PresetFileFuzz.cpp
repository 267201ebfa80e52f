// Feeds arbitrary text to the preset-file loader: the text decoded as a file's is (byte-order marks,
// UTF-8 or UTF-16), applied to a preset slot of a factory-default image of the product and
// firmware the first bytes pick. Built as a libFuzzer target with clang (`make fuzz`) or with a
// deterministic driver that CTest runs.
#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include <map>

#include "device/core/FactoryDefaults.h"
#include "device/protocol/ProtocolTypes.h"
#include "options/core/PresetFileFormat.h"
#include "options/core/PresetFileReader.h"

namespace
{
const int kProducts[] = {1, 2, 3, 4, 5, 6, 0, 7, 13, 255};
const float kFirmware[] = {0.0f,   0.555f, 1.005f, 2.455f, 2.855f, 3.055f,
                           3.355f, 3.855f, 4.005f, 4.455f, 9.905f};

struct Harness
{
    // Factory-default images, made once per product and firmware.
    std::map<std::pair<int, int>, std::unique_ptr<SnvSettings>> defaults;
    SnvSettings s;
    PresetSnapshots snapshots;

    const SnvSettings& defaultsFor(int product, int firmware)
    {
        auto& image = defaults[{product, firmware}];
        if (image == nullptr)
        {
            image = std::make_unique<SnvSettings>();
            FactoryDefaults::applyAll(*image, product, kFirmware[firmware]);
        }
        return *image;
    }

    void run(const uint8_t* data, size_t size)
    {
        if (size < 3)
            return;
        const int product = kProducts[data[0] % std::size(kProducts)];
        const int firmware = data[1] % (int)std::size(kFirmware);
        const int slot = (data[2] & 0x3F) - 2; // negative: the current preset; some beyond the image
        const int current = (data[2] >> 6) * 3;
        const auto device = PresetDevice::fromCatalogue(product, kFirmware[firmware]);

        s = defaultsFor(product, firmware);
        s.presetSetting = (s.presetSetting & ~0x1Fu) | (uint32_t)current;
        snapshots = {};

        juce::MemoryInputStream stream(data + 3, size - 3, false);
        const auto result = PresetFileReader::applyPresetFileText(stream.readEntireStreamAsString(), slot,
                                                                  current, device, s, snapshots);
        for (const auto& entry : result.queue)
            if (entry.category >= kNumQueueRows)
                __builtin_trap();
        if (result.firstCategory >= kNumQueueRows)
            __builtin_trap();
    }
};

} // namespace

QZ_FUZZ_TARGET(Harness)

#ifndef QZ_LIBFUZZER
// Deterministic driver: preset documents for a random product with random keys dropped, values
// replaced by other types or out-of-range numbers, and the text cut or changed here and there.
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    using namespace PresetFileFormat;
    const char* keys[] = {Key::ProductID,    Key::Product,    Key::Firmware,      Key::Software,
                          Key::Serial,       Key::PresetName, Key::Router,        Key::FilterChannels,
                          Key::FilterStatus, Key::Mapper,     Key::PresetSetting, Key::TrsType,
                          Key::Sync24,       Key::PowerDown};
    return fuzzing::runDeterministicDriver(
        argc, argv, 600, "preset file fuzz",
        [&](std::mt19937& rng, int)
        {
            auto value = [&](int depth) -> juce::var
            {
                switch (rng() % 6)
                {
                case 0:
                    return juce::String::toHexString((juce::int64)rng() * (rng() % 3));
                case 1:
                    return (int)rng();
                case 2:
                    return juce::var();
                case 3:
                    return juce::String::repeatedString("Z", (int)(rng() % 40));
                default:
                {
                    juce::Array<juce::var> list;
                    const int n = (int)(rng() % (depth > 0 ? 4 : 300));
                    for (int k = 0; k < n; ++k)
                    {
                        if (rng() % 5 == 0)
                        {
                            auto* mapper = new juce::DynamicObject();
                            for (auto* mk : kMapperKeys)
                                if (rng() % 8)
                                    mapper->setProperty(mk, juce::String::toHexString((juce::int64)rng()));
                            list.add(juce::var(mapper));
                        }
                        else
                            list.add(juce::String::toHexString((juce::int64)(rng() % 0x100000000ull)));
                    }
                    return list;
                }
                }
            };
            const int product = 1 + (int)(rng() % 6);
            auto* doc = new juce::DynamicObject();
            for (auto* key : keys)
                if (rng() % 6)
                    doc->setProperty(key, value(0));
            if (rng() % 4)
                doc->setProperty(Key::ProductID, hex(ProductCatalogue::productByteForId(product)));
            auto text = juce::JSON::toString(juce::var(doc)).toStdString();
            for (int edits = (int)(rng() % 4); edits > 0 && !text.empty(); --edits)
            {
                const size_t at = rng() % text.size();
                if (rng() % 2)
                    text[at] = "{}[]\",:0Fx\\"[rng() % 11];
                else
                    text.resize(at);
            }
            return fuzzing::withPrefix({(uint8_t)(product - 1), (uint8_t)rng(), (uint8_t)rng()}, text);
        });
}
#endif
