#include "firmware/core/HexFileParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

#include "device/ProductCatalogue.h"
#include "firmware/core/HexLineReader.h"

namespace
{
constexpr uint8_t kNotHex = 0xFF;

constexpr std::array<uint8_t, 256> makeHexDigitTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& d : table)
        d = kNotHex;
    for (int c = '0'; c <= '9'; ++c)
        table[(size_t)c] = (uint8_t)(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        table[(size_t)c] = (uint8_t)(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        table[(size_t)c] = (uint8_t)(c - 'A' + 10);
    return table;
}
constexpr auto kHexDigit = makeHexDigitTable();

template <typename Char>
inline uint8_t hexDigit(Char c)
{
    const auto u = (uint32_t)(std::make_unsigned_t<Char>)c;
    return u < 256 ? kHexDigit[u] : kNotHex;
}

// Value of the characters [from, to) of a line, clamped to the line; characters that are not
// hexadecimal digits are skipped.
template <typename Char>
uint32_t hexField(const Char* line, size_t length, size_t from, size_t to)
{
    to = std::min(to, length);
    uint32_t value = 0;
    for (size_t i = from; i < to; ++i)
        if (const uint8_t d = hexDigit(line[i]); d != kNotHex)
            value = (value << 4) | d;
    return value;
}

template <typename Char>
inline uint8_t hexByte(const Char* pair)
{
    const uint8_t high = hexDigit(pair[0]), low = hexDigit(pair[1]);
    if (((high | low) & 0x80) == 0)
        return (uint8_t)((high << 4) | low);
    uint8_t value = 0;
    for (const uint8_t d : {high, low})
        if (d != kNotHex)
            value = (uint8_t)((value << 4) | d);
    return value;
}

bool hasNonAscii(std::string_view text)
{
    uint8_t any = 0;
    for (const char c : text)
        any |= (uint8_t)c;
    return (any & 0x80) != 0;
}

constexpr uint8_t kMarker[4] = {0xC0, 0xDE, 0xFA, 0xCE};
constexpr size_t kMarkerSpan = 12; // marker, product byte and three more, marker again
} // namespace

HexFileParser::HexFileParser(FirmwareImage& firmwareImage, FirmwareParserContext& parserContext)
    : image(firmwareImage), context(parserContext)
{
}

void HexFileParser::initParser()
{
    image.clear();
    baseAddress = 0;
    writeOffset = 0;
}

template <typename Char>
HexFileParser::LineResult HexFileParser::parseRecord(const Char* line, size_t length, Placement placement)
{
    if (length == 0)
        return LineResult::EmptyLine;
    if (line[0] != ':')
        return LineResult::NoColon;
    // ':' count(2) address(4) type(2) data... checksum(2); the checksum is not verified.
    const uint32_t count = hexField(line, length, 1, 3);
    switch (hexField(line, length, 7, 9))
    {
    case 0x00:
    {
        const size_t dataChars = length > 11 ? length - 11 : 0;
        if (count != dataChars / 2)
            return LineResult::DataLength;
        if (count % 4 != 0)
            return LineResult::NotWordMultiple;
        const uint32_t absolute = baseAddress + hexField(line, length, 3, 7);
        uint64_t offset = absolute;
        if (placement == Placement::InWindow)
        {
            // The whole record must lie in the window and in the image, not just its first byte.
            const uint64_t end = (uint64_t)absolute + count;
            if (absolute < image.fwAppStart || absolute >= image.fwAppEnd || end > image.fwAppEnd)
                return LineResult::OutOfRange;
            offset = absolute - image.fwAppStart;
            if (offset + count > image.fwImage.size())
                return LineResult::OutOfRange;
        }
        // First pass: bytes beyond the image are dropped.
        const uint64_t limit = image.fwImage.size();
        const size_t stored = offset < limit ? (size_t)std::min<uint64_t>(count, limit - offset) : 0;
        uint8_t* dest = image.fwImage.data() + offset;
        const Char* chars = line + 9;
        for (size_t i = 0; i < stored; ++i, chars += 2)
            dest[i] = hexByte(chars);
        if (stored > 0)
            writeOffset = std::max(writeOffset, (uint32_t)(offset + stored));
        return LineResult::Stored;
    }
    case 0x01:
        if (placement == Placement::InWindow)
            image.fwSize = writeOffset;
        return LineResult::Completed;
    case 0x04:
        if (count != 2)
            return LineResult::BaseAddressLength;
        baseAddress = hexField(line, length, 9, length >= 2 ? length - 2 : 0) << 16;
        return LineResult::Stored;
    default:
        return LineResult::Stored;
    }
}

HexFileParser::LineResult HexFileParser::parseRawLine(std::string_view line, Placement placement)
{
    if (!hasNonAscii(line))
        return parseRecord(line.data(), line.size(), placement);
    // Field positions count characters, not UTF-8 bytes.
    std::vector<juce::juce_wchar> chars;
    for (auto p = juce::String::fromUTF8(line.data(), (int)line.size()).getCharPointer(); !p.isEmpty();)
        chars.push_back(p.getAndAdvance());
    return parseRecord(chars.data(), chars.size(), placement);
}

HexFileParser::LineResult HexFileParser::parseFwLine(std::string_view line)
{
    return parseRawLine(line, Placement::InWindow);
}

juce::String HexFileParser::parseSingleFwLine(const juce::String& line)
{
    return textForResult(parseFwLine({line.toRawUTF8(), line.getNumBytesAsUTF8()}));
}

int HexFileParser::getProductIdFromFwBinData() const
{
    const uint8_t* data = image.fwImage.data();
    const size_t size = image.fwImage.size();
    if (size < kMarkerSpan)
        return -1;
    const size_t last = std::min<size_t>(writeOffset, size - kMarkerSpan + 1);
    for (size_t i = 0; i < last; ++i)
    {
        const void* hit = std::memchr(data + i, kMarker[0], last - i);
        if (hit == nullptr)
            break;
        i = (size_t)((const uint8_t*)hit - data);
        if (std::memcmp(data + i, kMarker, 4) == 0 && std::memcmp(data + i + 8, kMarker, 4) == 0)
            return data[i + 4];
    }
    return -1;
}

juce::String HexFileParser::parseFirmwareFromHexString(const juce::String& text)
{
    return parseFirmwareFromHexText({text.toRawUTF8(), text.getNumBytesAsUTF8()});
}

juce::String HexFileParser::parseFirmwareFromHexText(std::string_view text)
{
    initParser();
    HexLineReader reader(text.data(), text.size());
    std::string_view line;
    while (reader.next(line) == HexLineReader::Status::Line)
    {
        const LineResult result = parseRawLine(line, Placement::InWindow);
        if (result == LineResult::Stored)
            continue;
        if (result != LineResult::Completed)
        {
            image.fwSize = 0;
            return textForResult(result);
        }
        const int fileByte = (uint8_t)getProductIdFromFwBinData();
        if (fileByte == 0xFF)
        {
            image.fwSize = 0;
            return HexParserText::error8;
        }
        if (fileByte == context.getProductIdForSelectedProduct())
            return {};
        image.fwSize = 0;
        return HexParserText::error9;
    }
    image.fwSize = 0;
    return HexParserText::error10;
}

int HexFileParser::isFirmwareForQzMcuAndWyMcuIsActive(int fileByte, int selectedByte)
{
    const int fileId = ProductCatalogue::productIdForByte(fileByte);
    if (ProductCatalogue::isMainProduct(fileId) && ProductCatalogue::productIdForByte(selectedByte) == fileId + 6)
        return fileId;
    return -1;
}

int HexFileParser::isFirmwareForWyMcuAndQzMcuIsActive(int fileByte, int selectedByte)
{
    const int fileId = ProductCatalogue::productIdForByte(fileByte);
    if (ProductCatalogue::isDeviceSideProduct(fileId) &&
        ProductCatalogue::productIdForByte(selectedByte) == fileId - 6)
        return fileId;
    return -1;
}

juce::String HexFileParser::textForResult(LineResult result)
{
    switch (result)
    {
    case LineResult::Stored:
        return {};
    case LineResult::Completed:
        return HexParserText::completed;
    case LineResult::EmptyLine:
        return HexParserText::error1;
    case LineResult::NoColon:
        return HexParserText::error2;
    case LineResult::BaseAddressLength:
        return HexParserText::error3;
    case LineResult::DataLength:
        return HexParserText::error4;
    case LineResult::NotWordMultiple:
        return HexParserText::error5;
    case LineResult::OutOfRange:
        return HexParserText::error6;
    }
    return {};
}

ProductMismatchWarning HexFileParser::productMismatchWarning()
{
    return {HexParserText::mismatchTitle, HexParserText::mismatchMessage, HexParserText::mismatchUpgrade,
            HexParserText::mismatchCancel};
}

void HexFileParser::productMismatchWarningClosed(int result, FirmwareImage& firmwareImage,
                                                 FirmwareParserContext& parserContext, uint32_t imageGeneration)
{
    if (firmwareImage.generation != imageGeneration)
        return;
    if (result == 0)
    {
        firmwareImage.fwSize = 0;
        return;
    }
    parserContext.postStatusText(HexParserText::loadedWithWarning);
    parserContext.enableDisableFwUpgradeButton(true);
}
