// Feeds arbitrary text to the Intel HEX firmware parser, as downloaded text and as a chosen file's
// first pass. Built as a libFuzzer target with clang (-DQZ_LIBFUZZER=ON) or, by default, with a
// small deterministic driver that CTest runs.
#include <juce_core/juce_core.h>

#include <cstdio>
#include <random>

#include "firmware/core/HexFileParser.h"
#include "support/HexFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the selected product (its window and product byte).
    static FirmwareImage image;
    static HexFixtures::FakeContext context(image, 1);
    context.select(1 + data[0] % 12);
    HexFileParser parser(image, context);
    const std::string_view text((const char*)data + 1, size - 1);
    parser.parseFirmwareFromHexText(text);
    if (image.fwSize > image.fwImage.size())
        __builtin_trap();
    juce::MemoryInputStream stream(text.data(), text.size(), false);
    parser.getProdIdFromHexFile(stream);
    return 0;
}

#ifndef QZ_LIBFUZZER
// Deterministic driver: valid firmware text for a random product with random bytes changed,
// lines cut and characters inserted.
int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 5000;
    std::mt19937 rng(4242);
    const char alphabet[] = ":0123456789ABCDEFabcdefxX \r\n\t\xC3\xA9\xFF";
    for (int i = 0; i < iterations; ++i)
    {
        const int product = 1 + (int)(rng() % 12);
        const auto window = ProductCatalogue::firmwareWindow(product);
        std::vector<uint8_t> bytes(4 * (1 + rng() % 200));
        for (auto& b : bytes)
            b = (uint8_t)rng();
        const auto m = HexFixtures::marker(ProductCatalogue::productByteForId(product));
        if (bytes.size() >= m.size() && rng() % 2)
            std::copy(m.begin(), m.end(), bytes.begin());
        const uint32_t start = window.start + 4 * (uint32_t)(rng() % 0x20000);
        std::string text =
            HexFixtures::hexText(HexFixtures::splitIntoRecords({{start, bytes}}, 4 * (1 + rng() % 63)));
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
        std::string input(1, (char)(product - 1));
        input += text;
        LLVMFuzzerTestOneInput((const uint8_t*)input.data(), input.size());
    }
    std::printf("HEX parser fuzz: %d texts, no fault\n", iterations);
    return 0;
}
#endif
