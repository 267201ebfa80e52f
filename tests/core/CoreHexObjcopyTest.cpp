// The parser's image against GNU objcopy's reading of the same random HEX files.
#include <gtest/gtest.h>

#include <random>

#include "firmware/core/HexFileParser.h"
#include "support/HexFixtures.h"

using namespace HexFixtures;

namespace
{
// Random segments in ascending, non-overlapping address order, plus the span that objcopy's binary
// output should cover.
struct RandomImage
{
    std::vector<Segment> segments;
    uint32_t lowest = 0, highest = 0; // first address with data, first address after the last
};

// Word-aligned segments with gaps anywhere in the window, one of them carrying the marker.
RandomImage randomImage(std::mt19937& rng, uint32_t start, uint32_t end, uint8_t productByte)
{
    // Draws uniformly from lo to hi, both included.
    auto pick = [&](uint32_t lo, uint32_t hi)
    { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    RandomImage image;
    // Window length in 4-byte words. Cut points are word indexes, which keeps every segment
    // word-aligned.
    const uint32_t words = (end - start) / 4;
    const int count = (int)pick(1, 8);
    std::vector<uint32_t> cuts;
    // 2 * count sorted cut points, taken in pairs, give disjoint segments in address order; equal
    // neighbours give empty ones.
    for (int i = 0; i < 2 * count; ++i)
        cuts.push_back(pick(0, words));
    std::sort(cuts.begin(), cuts.end());
    for (int i = 0; i < count; ++i)
    {
        const uint32_t from = start + 4 * cuts[(size_t)(2 * i)], to = start + 4 * cuts[(size_t)(2 * i + 1)];
        // Segments under 12 bytes are dropped, since the marker needs 12.
        if (to - from < 12)
            continue;
        // The cap of 20000 bytes is a multiple of 4, so a long segment ends early and
        // word-aligned, leaving a gap behind it.
        Segment s{from, std::vector<uint8_t>(std::min<uint32_t>(to - from, 20000))};
        for (auto& b : s.bytes)
            b = (uint8_t)pick(0, 255);
        image.segments.push_back(std::move(s));
    }
    if (image.segments.empty())
        image.segments.push_back({start + 4 * pick(0, words - 3), std::vector<uint8_t>(12)});
    auto& host = image.segments[pick(0, (uint32_t)image.segments.size() - 1)];
    const auto m = marker(productByte);
    // The marker lands on a word boundary inside one segment, with room for all 12 bytes.
    std::copy(m.begin(), m.end(), host.bytes.begin() + 4 * pick(0, (uint32_t)(host.bytes.size() - 12) / 4));
    // front and back are the lowest and highest segments because the cuts were sorted.
    image.lowest = image.segments.front().address;
    image.highest = image.segments.back().address + (uint32_t)image.segments.back().bytes.size();
    return image;
}

// objcopy writes the bytes from the lowest to the highest data address and fills gaps with 0xFF.
// Returns false if objcopy fails to start, runs past 30 seconds or exits non-zero, leaving its
// output for the failure message.
bool runObjcopy(const juce::File& objcopy, const juce::File& hex, const juce::File& bin, juce::String& output)
{
    juce::ChildProcess process;
    if (!process.start(juce::StringArray{objcopy.getFullPathName(), "-I", "ihex", "-O", "binary",
                                         "--gap-fill", "0xff", hex.getFullPathName(), bin.getFullPathName()}))
        return false;
    output = process.readAllProcessOutput();
    return process.waitForProcessToFinish(30000) && process.getExitCode() == 0;
}
} // namespace

TEST(HexFileParserObjcopy, RandomImagesMatchObjcopy)
{
    const auto objcopy = findProgram("objcopy");
    // Without objcopy the test is skipped rather than failed.
    if (!objcopy.existsAsFile())
        GTEST_SKIP() << "objcopy (GNU binutils) is not on PATH; nothing to compare the parser with";

    juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    // A fixed seed makes every run draw the same images.
    std::mt19937 rng(20240613);
    const int products[] = {1, 4, 6, 7, 10, 12};
    const size_t recordSizes[] = {4, 8, 16, 32, 64, 252};
    for (int round = 0; round < 24; ++round)
    {
        const int product = products[round % 6];
        // The size index adds round / 6, so each product meets a different record size on each of
        // its four turns. Product 1 gets sizes 4, 8, 16 and 32 in rounds 0, 6, 12 and 18.
        const size_t recordSize = recordSizes[(round / 6 + round) % 6];
        // Rounds 3, 7, 11 and so on shuffle the records, which the parser must still place by
        // address.
        const bool shuffled = round % 4 == 3;
        SCOPED_TRACE(testing::Message() << "round " << round << " product " << product << " records of "
                                        << recordSize << (shuffled ? " out of order" : ""));
        FirmwareImage image;
        FakeContext context(image, product);
        // Segments are drawn inside the image's window for this product, so every record is
        // accepted.
        const auto random =
            randomImage(rng, image.fwAppStart, image.fwAppEnd, ProductCatalogue::productByteForId(product));
        auto records = splitIntoRecords(random.segments, recordSize);
        if (shuffled)
            std::shuffle(records.begin(), records.end(), rng);
        const auto hex = folder.getFile().getChildFile("image" + juce::String(round) + ".hex");
        const auto bin = hex.withFileExtension(".bin");
        const auto text = hexText(records);
        ASSERT_TRUE(hex.replaceWithData(text.data(), text.size()));

        juce::String objcopyOutput;
        ASSERT_TRUE(runObjcopy(objcopy, hex, bin, objcopyOutput)) << objcopyOutput;
        juce::MemoryBlock expected;
        ASSERT_TRUE(bin.loadFileAsData(expected));

        HexFileParser parser(image, context);
        ASSERT_EQ(parser.parseFirmwareFromHexFile(hex.getFullPathName()), "");
        // objcopy's output starts at the lowest data address, which sits this many bytes into the
        // image.
        const uint32_t first = random.lowest - image.fwAppStart;
        ASSERT_EQ(expected.getSize(), random.highest - random.lowest);
        EXPECT_EQ(image.fwSize, random.highest - image.fwAppStart);
        EXPECT_EQ(std::memcmp(image.fwImage.data() + first, expected.getData(), expected.getSize()), 0);
        // Before the first data byte and after fwSize the parser must leave 0xFF, matching
        // objcopy's gap fill.
        for (uint32_t i = 0; i < first; ++i)
            ASSERT_EQ(image.fwImage[i], 0xFF) << "offset " << i;
        for (size_t i = image.fwSize; i < image.fwImage.size(); ++i)
            ASSERT_EQ(image.fwImage[i], 0xFF) << "offset " << i;
    }
}
