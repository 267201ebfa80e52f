/*
 * Exercises HexFileParser on Intel HEX input, from single records up to downloaded text and chosen
 * files, along with HexLineReader's line splitting and the parser's static controller-pair checks.
 * Every test builds a FirmwareImage, a FakeContext bound to that image with a product id, and a
 * parser over both. The image's address window follows the product the context holds, and the
 * context records the selections, status texts and warnings the parser produces. Direct
 * parseSingleFwLine calls come after initParser. The HexFixtures record helpers end each record
 * with a newline, which strip removes before a single line is handed to the parser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "firmware/core/HexFileParser.h"
#include "firmware/core/HexLineReader.h"
#include "support/HexFixtures.h"

using namespace HexFixtures;

namespace
{
// Copies n bytes of the image starting at offset. Nothing checks that offset + n stays inside
// fwImage, so every caller passes a range that fits. The casts to long are for iterator
// arithmetic.
std::vector<uint8_t> bytesAt(const FirmwareImage& image, size_t offset, size_t n)
{
    return {image.fwImage.begin() + (long)offset, image.fwImage.begin() + (long)(offset + n)};
}

// Checks the half-open range [from, to); an empty range gives true.
bool allFF(const FirmwareImage& image, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (image.fwImage[i] != 0xFF)
            return false;
    return true;
}

// Fixture HEX files sit in a hex folder under QZ_TEST_DATA_DIR.
juce::File fixture(const char* name)
{
    return juce::File(QZ_TEST_DATA_DIR).getChildFile("hex").getChildFile(name);
}

// Writes text to a temporary .hex file for the tests that go through parseFirmwareFromHexFile.
// juce::TemporaryFile deletes its file on destruction, so the path is usable only while the object
// lives.
class HexFile
{
public:
    explicit HexFile(const std::string& text) { file.getFile().replaceWithData(text.data(), text.size()); }
    juce::String path() const { return file.getFile().getFullPathName(); }

private:
    juce::TemporaryFile file{".hex"};
};

// Hands out at most `piece` bytes per read, so lines and "\r\n" pairs straddle reads.
class PiecewiseStream : public juce::InputStream
{
public:
    // The inner MemoryInputStream keeps no copy of the data, so text must outlive the stream.
    PiecewiseStream(const std::string& text, int pieceSize)
        : inner(text.data(), text.size(), false), piece(pieceSize)
    {
    }
    juce::int64 getTotalLength() override { return inner.getTotalLength(); }
    bool isExhausted() override { return inner.isExhausted(); }
    // A request smaller than piece is passed on unchanged; only larger ones are cut.
    int read(void* dest, int n) override { return inner.read(dest, std::min(n, piece)); }
    juce::int64 getPosition() override { return inner.getPosition(); }
    bool setPosition(juce::int64 p) override { return inner.setPosition(p); }

private:
    juce::MemoryInputStream inner;
    int piece;
};

// Collects lines until next reports anything other than Line, so a TooLong or end status ends the
// list without a trace. Each view is copied into a std::string before the next call.
std::vector<std::string> allLines(HexLineReader& reader)
{
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line) == HexLineReader::Status::Line)
        lines.emplace_back(line);
    return lines;
}

// Drops every trailing \n and \r, so a fixture record ending in \r\n comes out as the bare record.
std::string strip(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}
} // namespace

// Each case feeds its lines to parseSingleFwLine one after the other; the last line's result and
// the image bytes at an offset are checked.
TEST(HexFileParser, RecordRules)
{
    const std::vector<uint8_t> word = {0x01, 0x02, 0x03, 0x04};
    const std::vector<uint8_t> sixteen(16, 0xAB);
    struct Case
    {
        const char* name;
        int product;
        std::vector<std::string> lines;
        // This is the parser's return for the last line; an empty string means accepted. In the
        // cases, an empty line gives error1 and a missing leading colon gives error2. A type 04
        // record whose count is not 2 gives error3. A count that disagrees with the data carried
        // (16 announced, 12 given) gives error4, and 3 data bytes give error5.
        const char* result;
        long offset; // where `stored` must be found, -1 = nothing to look at
        // In the later cases the checksum is never compared. A character that is not a hex digit
        // is passed over but still takes its place in the field, so x1 reads as 0x01. Places count
        // characters of the juce::String, so the two-byte UTF-8 sequence for one accented letter
        // fills one place.
        std::vector<uint8_t> stored;
    };
    // Product 1's window runs from 0x3000 up to 0x40000. data(0xFFFC) under extendedLinear(3) is
    // absolute 0x3FFFC, stored at 0x3FFFC - 0x3000 = 0x3CFFC, while 0x40000 (extendedLinear(4)
    // plus 0) fails with error6. A record that only partly fits is refused whole, so its first 8
    // bytes at 0x3CFF8 stay 0xFF. Products 3 and 11 accept no address, and product 12's window
    // starts at 0x2800.
    const Case cases[] = {
        {"base 0 then data at the window start", 1, {":020000040000FA", data(0x3000, word)}, "", 0, word},
        {"base is 0 before any type 04", 1, {data(0x3000, word)}, "", 0, word},
        {"last word of the window", 1, {extendedLinear(3), data(0xFFFC, word)}, "", 0x3CFFC, word},
        {"data at the window end", 1, {extendedLinear(4), data(0x0000, word)}, HexParserText::error6, -1, {}},
        {"data below the window", 1, {data(0x2FFC, word)}, HexParserText::error6, 0, {0xFF}},
        {"record running past the window end",
         1,
         {extendedLinear(3), data(0xFFF8, sixteen)},
         HexParserText::error6,
         0x3CFF8,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"empty window of product 3", 3, {data(0x3000, word)}, HexParserText::error6, -1, {}},
        {"empty window of product 11", 11, {data(0x2800, word)}, HexParserText::error6, -1, {}},
        {"device-side window of product 12", 12, {data(0x2800, word)}, "", 0, word},
        {"three data bytes", 1, {data(0x3000, {1, 2, 3})}, HexParserText::error5, -1, {}},
        {"count 16 carrying 12 bytes",
         1,
         {":10300000000102030405060708090A0B00"},
         HexParserText::error4,
         -1,
         {}},
        {"empty line", 1, {""}, HexParserText::error1, -1, {}},
        {"no colon", 1, {"020000040000FA"}, HexParserText::error2, -1, {}},
        {"type 04 with count 4", 1, {":0400000400000000F8"}, HexParserText::error3, -1, {}},
        {"types 02, 03 and 05 are ignored",
         1,
         {":020000021000EC", ":0400000300003000C9", ":04000005000030C007", data(0x3000, word)},
         "",
         0,
         word},
        {"wrong checksum is not detected", 1, {":0430000001020304EE"}, "", 0, word},
        {"characters that are not hex digits are skipped", 1, {":04300000x1020304zz"}, "", 0, word},
        {"fields count characters, not UTF-8 bytes",
         1,
         {":04300000\xC3\xA9"
          "1020304FF"},
         "",
         0,
         word},
        {"a broken UTF-8 sequence counts byte by byte", 1, {":04300000x1020304\xE2\x82"}, "", 0, word},
        {"end-of-file record", 1, {data(0x3000, word), ":00000001FF"}, HexParserText::completed, 0, word},
    };
    // Each case gets a fresh image, context and parser, so no base address or written bytes carry
    // over between cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        FakeContext context(image, c.product);
        HexFileParser parser(image, context);
        // initParser comes before the first parseSingleFwLine call, as it does for every direct
        // call in this file.
        parser.initParser();
        juce::String result;
        for (const auto& line : c.lines)
            result = parser.parseSingleFwLine(juce::String::fromUTF8(strip(line).c_str()));
        EXPECT_EQ(result, juce::String(c.result));
        // An offset of -1 skips the byte check for cases whose image content proves nothing.
        if (c.offset >= 0)
        {
            EXPECT_EQ(bytesAt(image, (size_t)c.offset, c.stored.size()), c.stored);
        }
    }
}

TEST(HexLineReader, StreamLinesMatchTextLinesWhateverTheReadSizes)
{
    // Lines end at \n, \r or \r\n, so the \r\r\n after d ends d and then an empty line. The text
    // reader finds ten lines: a, bb, empty, cc, d, empty, the long e/f line, the g line, and two
    // empty lines from the final \r\n and \n.
    const std::string text =
        "a\r\nbb\n\ncc\rd\r\r\neee" + std::string(70000, 'f') + "\r\n" + std::string(100, 'g') + "\r\r\n\n";
    // A reader over a whole buffer returns the 70003-character line like any other; only the
    // stream reader below limits length.
    HexLineReader fromText(text.data(), text.size());
    const auto expected = allLines(fromText);
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(expected[4], "d");
    EXPECT_EQ(expected[5], "");
    EXPECT_EQ(expected[8], "");
    EXPECT_EQ(expected[9], "");
    // Piece sizes range from 1, which splits every \r\n across two reads, to 1 << 20, larger than
    // the whole text, which then arrives in one read.
    for (const int piece : {1, 2, 7, 4096, 1 << 20})
    {
        SCOPED_TRACE(piece);
        PiecewiseStream stream(text, piece);
        HexLineReader fromStream(stream);
        std::vector<std::string> lines;
        std::string_view line;
        HexLineReader::Status status;
        while ((status = fromStream.next(line)) == HexLineReader::Status::Line)
            lines.emplace_back(line);
        // The 70003-character line is longer than any record could be.
        EXPECT_EQ(status, HexLineReader::Status::TooLong);
        // Up to the line it refuses, the stream reader yields exactly the first six lines the text
        // reader found.
        EXPECT_TRUE(lines == std::vector<std::string>(expected.begin(), expected.begin() + 6));
    }
    // A whole product-1 window in 16-byte records with \r\n ends is read 4093 bytes at a time, so
    // reads end mid-record. It must still split into exactly the lines the text reader finds.
    const std::string records = wholeWindowImage(1, 16, "\r\n");
    HexLineReader recordsFromText(records.data(), records.size());
    PiecewiseStream stream(records, 4093);
    HexLineReader recordsFromStream(stream);
    EXPECT_TRUE(allLines(recordsFromStream) == allLines(recordsFromText));
}

TEST(HexFileParser, EveryByteValueInEitherCase)
{
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b)
        all[(size_t)b] = (uint8_t)b;
    // All 256 byte values at 0x3000 in 16-byte records. Lower-casing the whole text checks that
    // hex digits are read in either case.
    const std::string upper = hexText(splitIntoRecords({{0x3000, all}}, 16));
    const std::string lower = juce::String(upper).toLowerCase().toStdString();
    for (const auto& text : {upper, lower})
    {
        FirmwareImage image;
        FakeContext context(image, 1);
        HexFileParser parser(image, context);
        EXPECT_EQ(parser.parseFirmwareFromHexText(text), HexParserText::error8); // no marker
        // The bytes are in the image even though the text as a whole fails for lack of a marker.
        EXPECT_EQ(bytesAt(image, 0, 256), all);
    }
}

TEST(HexFileParser, EndOfFileRecordSetsSizeToEndOfData)
{
    FirmwareImage image;
    FakeContext context(image, 1);
    HexFileParser parser(image, context);
    parser.initParser();
    // 8 bytes at 0x3010 end 0x3010 - 0x3000 + 8 = 0x18 bytes into product 1's window, which
    // becomes writeOffset. fwSize stays 0 until the end-of-file record sets it to that value.
    EXPECT_EQ(parser.parseSingleFwLine(strip(data(0x3010, {1, 2, 3, 4, 5, 6, 7, 8}))), "");
    EXPECT_EQ(parser.writeOffset, 0x18u);
    EXPECT_EQ(image.fwSize, 0u);
    EXPECT_EQ(parser.parseSingleFwLine(":00000001FF"), "Completed");
    EXPECT_EQ(image.fwSize, 0x18u);
}

// A window that reaches past the image must not let a record write past the image's end.
TEST(HexFileParser, RecordsNeverWritePastTheImage)
{
    FirmwareImage image;
    FakeContext context(image, 6);
    // The window starts at 0 and reaches far beyond the image, so only the image's own size can
    // stop a record.
    image.setWindow(0, 0xFFFFFFFF);
    HexFileParser parser(image, context);
    parser.initParser();
    // With base 0x80000 even address 0 is refused, and with base 0x70000 a record is refused once
    // it would cross 0x80000, so kFwImageSize is 0x80000 here. 8 bytes at 0x7FFFC fail, while 4
    // bytes fill the image's last word.
    EXPECT_EQ(parser.parseSingleFwLine(strip(extendedLinear(8))), "");
    EXPECT_EQ(parser.parseSingleFwLine(strip(data(0x0000, {1, 2, 3, 4}))), HexParserText::error6);
    EXPECT_EQ(parser.parseSingleFwLine(strip(extendedLinear(7))), "");
    EXPECT_EQ(parser.parseSingleFwLine(strip(data(0xFFFC, {1, 2, 3, 4, 5, 6, 7, 8}))), HexParserText::error6);
    EXPECT_EQ(parser.parseSingleFwLine(strip(data(0xFFFC, {1, 2, 3, 4}))), "");
    EXPECT_EQ(bytesAt(image, FirmwareImage::kFwImageSize - 4, 4), (std::vector<uint8_t>{1, 2, 3, 4}));

    // The first pass of a chosen file places data at absolute addresses and drops what lies
    // beyond the image; the marker search stops at the image's end.
    const std::string text = extendedLinear(7) + data(0xFFF0, marker(0x2A)) + extendedLinear(7) +
                             data(0xFFF8, std::vector<uint8_t>(16, 0x11)) + endOfFile();
    // The 0x11 record starting at 0x7FFF8 overlaps the 12-byte marker at 0x7FFF0..0x7FFFB. Its
    // bytes from 0x80000 on are dropped, and writeOffset stops at kFwImageSize.
    juce::MemoryInputStream stream(text.data(), text.size(), false);
    EXPECT_EQ(parser.getProdIdFromHexFile(stream), -1); // the marker's tail was overwritten by 0x11
    EXPECT_EQ(parser.writeOffset, FirmwareImage::kFwImageSize);
    // Here the marker spans 0x7FFF4..0x7FFFF, ending exactly at the image's end, and is still
    // found.
    const std::string atEnd = extendedLinear(7) + data(0xFFF4, marker(0x2A)) + endOfFile();
    juce::MemoryInputStream stream2(atEnd.data(), atEnd.size(), false);
    EXPECT_EQ(parser.getProdIdFromHexFile(stream2), 0x2A);
}

// Downloaded text: every outcome, with fwSize only kept on success.
TEST(HexFileParser, DownloadedText)
{
    const auto code = std::vector<uint8_t>(16, 0x5A);
    // head ends at 0x3010. The 12-byte marker after it ends 0x1C bytes into the window, which is
    // the fwSize expected for withMarker.
    const std::string head = extendedLinear(0) + data(0x3000, code);
    const std::string withMarker = head + data(0x3010, marker(0x1F));
    // The marker's two halves in different records.
    const std::string split = head + data(0x3010, {0, 0, 0, 0, 0xC0, 0xDE, 0xFA, 0xCE, 0x1F, 1, 2, 3}) +
                              data(0x301C, {0xC0, 0xDE, 0xFA, 0xCE});
    // Rewrites every \n as \r\n.
    auto crlf = [](std::string s)
    {
        std::string out;
        for (char c : s)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    // Rewrites every \n as a lone \r.
    auto cr = [](std::string s)
    {
        std::replace(s.begin(), s.end(), '\n', '\r');
        return s;
    };
    struct Case
    {
        const char* name;
        int product;
        std::string text;
        const char* result;
        uint32_t fwSize;
    };
    // Failures leave fwSize at 0 and keep the selected product. A marker for another product gives
    // error9 without a warning, unlike a chosen file; this includes product 7, the device side
    // paired with product 1. The split case ends at 0x301C + 4 = 0x20.
    const Case cases[] = {
        {"marker of the selected product", 1, withMarker + endOfFile(), "", 0x1C},
        {"marker split across records", 1, split + endOfFile(), "", 0x20},
        {"CRLF line ends", 1, crlf(withMarker + endOfFile()), "", 0x1C},
        {"CR line ends", 1, cr(withMarker + endOfFile()), "", 0x1C},
        {"lines after the end record are not read", 1, withMarker + endOfFile() + "garbage\n\n", "", 0x1C},
        {"no marker", 1, head + endOfFile(), HexParserText::error8, 0},
        {"marker of another product", 6, withMarker + endOfFile(), HexParserText::error9, 0},
        {"device-side marker is not switched to", 7, withMarker + endOfFile(), HexParserText::error9, 0},
        {"no end record", 1, withMarker, HexParserText::error10, 0},
        {"no end record nor final newline", 1, strip(withMarker), HexParserText::error10, 0},
        {"empty text", 1, "", HexParserText::error10, 0},
        {"empty line inside", 1, head + "\n" + withMarker + endOfFile(), HexParserText::error1, 0},
        {"bad record after data", 1, withMarker + data(0x3020, {1, 2}) + endOfFile(), HexParserText::error5,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        FakeContext context(image, c.product);
        HexFileParser parser(image, context);
        EXPECT_EQ(
            parser.parseFirmwareFromHexString(juce::String::fromUTF8(c.text.data(), (int)c.text.size())),
            juce::String(c.result));
        EXPECT_EQ(image.fwSize, c.fwSize);
        // Downloaded text never switches the product or asks a question, whatever the outcome.
        EXPECT_EQ(context.selected, c.product);
        EXPECT_EQ(context.warningsShown, 0);
    }
}

// Chosen files, including the switch between the two controllers of a product.
TEST(HexFileParser, ChosenFile)
{
    // Each HexFile lives until the end of the test, so the paths stored in the cases below stay
    // valid.
    const HexFile malformed(extendedLinear(0) + data(0x3000, marker(0x2A)) + data(0x300C, {1, 2}) +
                            endOfFile());
    const HexFile noEnd(extendedLinear(0) + data(0x3000, marker(0x2A)));
    const HexFile emptyLine(extendedLinear(0) + "\n" + data(0x3000, marker(0x2A)) + endOfFile());
    // Sixteen bytes at 0x2800 lie below product 6's window at 0x3000.
    const HexFile outOfWindow(data(0x2800, std::vector<uint8_t>(16, 0)) + data(0x3000, marker(0x2A)) +
                              endOfFile());
    const auto host = fixture("zarn-host.hex").getFullPathName();
    const auto device = fixture("zarn-device.hex").getFullPathName();
    // The same host fixture written as a file URL string, which parseFirmwareFromHexFile must
    // accept as well.
    const auto hostUrl = juce::URL(fixture("zarn-host.hex")).toString(false);
    struct Case
    {
        const char* name;
        int product;
        bool connected;
        juce::String file;
        juce::String result;
        int productAfter;
        juce::String status;
        uint32_t windowStart;
    };
    // A file for the other controller of the selected product switches the selection (12 to 6, or
    // 6 to 12) with a status text, but only when connected. Otherwise the parser returns the
    // bootloader message and keeps the product. For chosen files, malformed records, empty lines
    // and a missing end record all come back as error8, while an address outside the window gives
    // error6.
    const Case cases[] = {
        {"host file, host selected", 6, true, host, "", 6, "", 0x3000},
        {"host file given as a file URL", 6, true, hostUrl, "", 6, "", 0x3000},
        {"host file, device side selected: switch 12 to 6", 12, true, host, "", 6,
         HexParserText::switchedToQz, 0x3000},
        {"device file, host selected: switch 6 to 12", 6, true, device, "", 12, HexParserText::switchedToWy,
         0x2800},
        {"device file, host not answering", 6, false, device, HexParserText::hostCoreInBootloader, 6, "",
         0x3000},
        {"host file, device side not answering", 12, false, host, HexParserText::deviceCoreInBootloader, 12,
         "", 0x2800},
        {"malformed record", 6, true, malformed.path(), HexParserText::error8, 6, "", 0x3000},
        {"empty line", 6, true, emptyLine.path(), HexParserText::error8, 6, "", 0x3000},
        {"no end record", 6, true, noEnd.path(), HexParserText::error8, 6, "", 0x3000},
        {"record outside the window", 6, true, outOfWindow.path(), HexParserText::error6, 6, "", 0x3000},
        {"missing file", 6, true, "/nonexistent/firmware.hex", HexParserText::cannotOpen, 6, "", 0x3000},
        {"a folder", 6, true, juce::File(QZ_TEST_DATA_DIR).getFullPathName(), HexParserText::cannotOpen, 6,
         "", 0x3000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        FakeContext context(image, c.product);
        // connected decides whether the switch to the other controller may happen.
        context.connected = c.connected;
        HexFileParser parser(image, context);
        EXPECT_EQ(parser.parseFirmwareFromHexFile(c.file), c.result);
        EXPECT_EQ(context.selected, c.productAfter);
        EXPECT_EQ(context.statuses.joinIntoString("|"), c.status);
        EXPECT_EQ(image.fwAppStart, c.windowStart);
        EXPECT_EQ(context.warningsShown, 0);
        // Any failure leaves no image size behind.
        if (c.result.isNotEmpty())
        {
            EXPECT_EQ(image.fwSize, 0u);
        }
    }

    // The loaded image is the file's data in the switched-to window: address 0x3000 lies 0x800
    // into the device-side window that starts at 0x2800.
    FirmwareImage image;
    FakeContext context(image, 6);
    HexFileParser parser(image, context);
    // Loaded while 6 is selected, so this load also goes through the switch to 12.
    ASSERT_EQ(parser.parseFirmwareFromHexFile(device), "");
    // 0x830 is the file's end, 0x3030, measured from the 0x2800 window start. The 0x800 bytes
    // before address 0x3000 were never written and stay 0xFF.
    EXPECT_EQ(image.fwSize, 0x830u);
    EXPECT_TRUE(allFF(image, 0, 0x800));
    EXPECT_EQ(bytesAt(image, 0x800, 4), (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13}));
    EXPECT_EQ(bytesAt(image, 0x818, 5), (std::vector<uint8_t>{0xC0, 0xDE, 0xFA, 0xCE, 0x2B}));
    // The product byte read back from the loaded image is the last marker byte, at 0x81C.
    EXPECT_EQ(parser.getProductIdFromFwBinData(), 0x2B);
}

// A file for an unrelated product: the image stays loaded behind the question, and the answer
// decides.
TEST(HexFileParser, ProductMismatchWarning)
{
    const auto host = fixture("zarn-host.hex").getFullPathName();
    FirmwareImage image;
    FakeContext context(image, 1);
    HexFileParser parser(image, context);

    // Product 1 is selected and the host file carries product 6's marker, which does not pair with
    // 1. The parser returns error9 and shows one warning while the 0x30-byte image stays loaded.
    EXPECT_EQ(parser.parseFirmwareFromHexFile(host), HexParserText::error9);
    ASSERT_EQ(context.warningsShown, 1);
    EXPECT_EQ(context.shownWarning.title, "Warning");
    EXPECT_EQ(context.shownWarning.message,
              "Product ID in firmware does not match connected product ID, upgrading may result in a bricked "
              "product, would you like to upgrade anyway?");
    EXPECT_EQ(context.shownWarning.upgradeButtonText, "Yes: Upgrade anyway");
    EXPECT_EQ(context.shownWarning.cancelButtonText, "Cancel");
    EXPECT_EQ(image.fwSize, 0x30u);
    EXPECT_EQ(context.selected, 1);
    // Answer 0 drops the image and leaves the upgrade button disabled.
    context.answerWarning(0);
    EXPECT_EQ(image.fwSize, 0u);
    EXPECT_FALSE(context.upgradeButtonEnabled);

    EXPECT_EQ(parser.parseFirmwareFromHexFile(host), HexParserText::error9);
    // Answer 1 keeps the image, reports the loaded-with-warning status and enables upgrading.
    context.answerWarning(1);
    EXPECT_EQ(image.fwSize, 0x30u);
    EXPECT_EQ(context.statuses.joinIntoString("|"), "Firmware file loaded with warning");
    EXPECT_TRUE(context.upgradeButtonEnabled);

    // An answer that arrives after another file was loaded must leave that file alone.
    context.upgradeButtonEnabled = false;
    context.statuses.clear();
    EXPECT_EQ(parser.parseFirmwareFromHexFile(host), HexParserText::error9);
    // Keeps the callback from this question. After select(6) the same file matches and loads with
    // no question, so the stale callback must change nothing: not the size, the status or the
    // button.
    auto lateAnswer = context.answerWarning;
    context.select(6);
    EXPECT_EQ(parser.parseFirmwareFromHexFile(host), "");
    lateAnswer(0);
    EXPECT_EQ(image.fwSize, 0x30u);
    lateAnswer(1);
    EXPECT_TRUE(context.statuses.isEmpty());
    EXPECT_FALSE(context.upgradeButtonEnabled);
}

// The upgrade sends whole 256-byte rows: what no record wrote, inside gaps and after the last
// byte, must be 0xFF even when a bigger image was loaded before.
TEST(HexFileParser, UnwrittenBytesAreFF)
{
    FirmwareImage image;
    FakeContext context(image, 6);
    HexFileParser parser(image, context);
    // Product 6's full window, 512000 bytes, fills all but 0x3000 bytes of the image, so the
    // smaller load below has old bytes to clear.
    const auto big = wholeWindowImage(6, 16);
    ASSERT_EQ(parser.parseFirmwareFromHexText(big), "");
    ASSERT_EQ(image.fwSize, 512000u);

    // 12 marker bytes at 0x3000, then 0x44 bytes at 0x3040. This leaves a gap from 12 to 0x40 and
    // an end at 0x40 + 0x44 = 0x84.
    const std::string small = extendedLinear(0) + data(0x3000, marker(0x2A)) +
                              data(0x3040, std::vector<uint8_t>(0x44, 0x77)) + endOfFile();
    ASSERT_EQ(parser.parseFirmwareFromHexText(small), "");
    EXPECT_EQ(image.fwSize, 0x84u);
    EXPECT_TRUE(allFF(image, 12, 0x40));
    // Everything past the new size is 0xFF again, although the previous image had data there.
    EXPECT_TRUE(allFF(image, 0x84, FirmwareImage::kFwImageSize));
}

// Records need not come in address order: the image size reaches the highest byte written, so
// the upgrade programs all of it.
TEST(HexFileParser, RecordsOutOfOrderKeepTheWholeImage)
{
    FirmwareImage image;
    FakeContext context(image, 1);
    HexFileParser parser(image, context);
    // Address 0x10000 lies 0xD000 into product 1's window, so 4 bytes there end at 0xD004. The
    // marker written afterwards at 0x3000 ends only at 0xC, yet fwSize keeps the higher end.
    const std::string text = extendedLinear(1) + data(0x0000, {9, 9, 9, 9}) + extendedLinear(0) +
                             data(0x3000, marker(0x1F)) + endOfFile();
    ASSERT_EQ(parser.parseFirmwareFromHexText(text), "");
    EXPECT_EQ(image.fwSize, 0x10000u - 0x3000u + 4u);
    EXPECT_EQ(bytesAt(image, 0xD000, 4), (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST(HexFileParser, ControllerPairs)
{
    // Entries with the same index in the two tables form a pair.
    const int mainBytes[] = {0x1F, 0x22, 0x24, 0x26, 0x28, 0x2A};
    const int deviceBytes[] = {0x21, 0x23, 0x25, 0x27, 0x29, 0x2B};
    for (int p = 0; p < 6; ++p)
        for (int q = 0; q < 6; ++q)
        {
            SCOPED_TRACE(testing::Message() << p << " " << q);
            // A device byte with its paired main byte gives index + 7, and the reverse gives index
            // + 1: pair 0 gives 7 and 1, pair 5 gives 12 and 6. Different indexes give -1.
            EXPECT_EQ(HexFileParser::isFirmwareForWyMcuAndQzMcuIsActive(deviceBytes[p], mainBytes[q]),
                      p == q ? p + 7 : -1);
            EXPECT_EQ(HexFileParser::isFirmwareForQzMcuAndWyMcuIsActive(mainBytes[p], deviceBytes[q]),
                      p == q ? p + 1 : -1);
            // Arguments on the wrong sides, or both from one table, give -1.
            EXPECT_EQ(HexFileParser::isFirmwareForWyMcuAndQzMcuIsActive(mainBytes[p], deviceBytes[q]), -1);
            EXPECT_EQ(HexFileParser::isFirmwareForQzMcuAndWyMcuIsActive(deviceBytes[p], mainBytes[q]), -1);
            EXPECT_EQ(HexFileParser::isFirmwareForWyMcuAndQzMcuIsActive(deviceBytes[p], deviceBytes[q]), -1);
            EXPECT_EQ(HexFileParser::isFirmwareForQzMcuAndWyMcuIsActive(mainBytes[p], mainBytes[q]), -1);
        }
    // Values in neither table, such as 0 and 0xFF, never match.
    EXPECT_EQ(HexFileParser::isFirmwareForQzMcuAndWyMcuIsActive(0x1F, 0), -1);
    EXPECT_EQ(HexFileParser::isFirmwareForWyMcuAndQzMcuIsActive(0x21, 0xFF), -1);
}
