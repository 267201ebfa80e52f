// Feeds arbitrary text to the Intel HEX firmware parser, as downloaded text and as a file the user
// chose (both passes, the switch to the other controller of the product, the mismatch question
// answered either way). The first byte picks the selected product and whether it is connected.
// Built as a libFuzzer target with clang (`make fuzz`) or with a deterministic driver that CTest
// runs.
#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include "firmware/core/HexFileParser.h"
#include "support/HexFixtures.h"

namespace
{
struct Harness
{
    FirmwareImage image;
    HexFixtures::FakeContext context{image, 1};
    juce::File file = fuzzing::scratchFile(".hex");

    ~Harness() { file.deleteFile(); }

    void check() const
    {
        // The image never claims more bytes than it holds.
        if (image.fwSize > image.fwImage.size() || image.fwImage.size() != FirmwareImage::kFwImageSize)
            __builtin_trap();
    }

    void run(const uint8_t* data, size_t size)
    {
        if (size < 1)
            return;
        const uint8_t pick = data[0];
        const std::string_view text((const char*)data + 1, size - 1);
        context.select(pick % 13 == 0 ? ProductCatalogue::kNone : pick % 13);
        context.connected = (pick & 0x80) == 0;
        HexFileParser parser(image, context);

        parser.parseFirmwareFromHexText(text);
        check();

        if ((pick & 0x40) != 0)
        {
            context.select(pick % 13 == 0 ? ProductCatalogue::kNone : pick % 13);
            fuzzing::writeFile(file, data + 1, size - 1);
            parser.parseFirmwareFromHexFile(file.getFullPathName());
            check();
            if (context.answerWarning)
                context.answerWarning((pick & 0x20) != 0 ? 1 : 0);
            check();
        }
        context.switchedTo.clear();
        context.statuses.clear();
        context.answerWarning = nullptr;
    }
};

} // namespace

QZ_FUZZ_TARGET(Harness)

#ifndef QZ_LIBFUZZER
// Deterministic driver: valid firmware text for a random product with random bytes changed,
// lines cut and characters inserted.
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    const char alphabet[] = ":0123456789ABCDEFabcdefxX \r\n\t\xC3\xA9\xFF";
    return fuzzing::runDeterministicDriver(
        argc, argv, 5000, "HEX parser fuzz",
        [&](std::mt19937& rng, int)
        {
            const int product = 1 + (int)(rng() % 12);
            const auto window = ProductCatalogue::firmwareWindow(product);
            std::vector<uint8_t> bytes(4 * (1 + rng() % 200));
            for (auto& b : bytes)
                b = (uint8_t)rng();
            const auto m = HexFixtures::marker(ProductCatalogue::productByteForId(1 + (int)(rng() % 12)));
            if (bytes.size() >= m.size() && rng() % 2)
                std::copy(m.begin(), m.end(), bytes.begin());
            const uint32_t start = window.start + 4 * (uint32_t)(rng() % 0x20000);
            std::string text =
                HexFixtures::hexText(HexFixtures::splitIntoRecords({{start, bytes}}, 4 * (1 + rng() % 63)),
                                     rng() % 2 ? "\n" : "\r\n");
            for (int edits = (int)(rng() % 8); edits > 0 && !text.empty(); --edits)
            {
                const size_t at = rng() % text.size();
                switch (rng() % 4)
                {
                case 0:
                    text[at] = alphabet[rng() % (sizeof(alphabet) - 1)];
                    break;
                case 1:
                    text.insert(at, 1, alphabet[rng() % (sizeof(alphabet) - 1)]);
                    break;
                case 2:
                    text.erase(at, 1 + rng() % 40);
                    break;
                default:
                    text.resize(at);
                    break;
                }
            }
            return fuzzing::withPrefix({(uint8_t)((product % 13) | (rng() % 8) << 5)}, text);
        });
}
#endif
