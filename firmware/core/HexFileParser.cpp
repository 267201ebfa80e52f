/*
 * Decodes Intel HEX records into the shared FirmwareImage and reads the product byte back out of
 * the decoded data. Whole parses call initParser first, then feed one line at a time to
 * parseRawLine. That function reduces a non-ASCII line to one byte per character, so parseRecord
 * can read fields at fixed character positions. baseAddress and writeOffset carry over from record
 * to record, and the end-of-file record turns writeOffset into fwSize. Hex digits are decoded
 * through a lookup table, with an eight-character fast path on little-endian hosts.
 */
#include "firmware/core/HexFileParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "device/protocol/ProductCatalogue.h"
#include "firmware/core/HexLineReader.h"

namespace
{
// The top bit of this value is set, while every digit value is below 16, so hexByte can check both
// nibbles with one test.
constexpr uint8_t kNotHex = 0xFF;

// Built at compile time: '0'-'9', 'a'-'f' and 'A'-'F' map to 0-15, and every other byte maps to
// kNotHex.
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

inline uint8_t hexDigit(char c)
{
    // The cast to uint8_t stops a negative char from indexing below the table.
    return kHexDigit[(uint8_t)c];
}

// Value of the characters [from, to) of a line, clamped to the line; characters that are not
// hexadecimal digits are skipped.
uint32_t hexField(const char* line, size_t length, size_t from, size_t to)
{
    // A field that runs past the line end is clamped, so a short line reads fewer digits, and a
    // field that starts past the end reads as 0.
    to = std::min(to, length);
    uint32_t value = 0;
    for (size_t i = from; i < to; ++i)
        if (const uint8_t d = hexDigit(line[i]); d != kNotHex)
            value = (value << 4) | d;
    return value;
}

// Example: "3F" gives 0x3F on the fast path. "G5" fails the top-bit test, and the fallback skips
// 'G', giving 5.
inline uint8_t hexByte(const char* pair)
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

// Eight hex digits to four bytes at once; false when one of them is not a hex digit.
inline bool decodeHexWord(const char* chars, uint8_t* out)
{
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    uint64_t w;
    // The first character lands in the lowest byte of w, which holds only on little-endian hosts;
    // those are the only hosts parseRecord calls this on.
    std::memcpy(&w, chars, 8);
    // Per byte without the top bit: flag 0x80 when lo <= byte <= hi.
    auto inRange = [](uint64_t v, uint64_t lo, uint64_t hi)
    { return (v + ones * (0x80 - lo)) & ~(v + ones * (0x7F - hi)) & highs; };
    // Clearing the top bits keeps each per-byte sum from carrying into the next byte. ORing 0x20
    // folds 'A'-'F' onto 'a'-'f', and "& ~w" rejects bytes whose top bit was set.
    const uint64_t low7 = w & ~highs;
    const uint64_t flags = (inRange(low7, '0', '9') | inRange(low7 | ones * 0x20, 'a', 'f')) & ~w;
    // Every one of the eight bytes must carry its flag; otherwise out is left untouched.
    if (flags != highs)
        return false;
    // '0'-'9' -> low nibble; 'A'-'F' and 'a'-'f' (bit 6 set) -> low nibble + 9.
    const uint64_t nibbles = (w & ones * 0x0F) + ((w >> 6) & ones) * 9;
    // The even byte of each 16-bit lane becomes the high nibble and the odd byte the low nibble;
    // the next two steps pack the four bytes together. Example: "12AB34CD" writes 0x12, 0xAB,
    // 0x34, 0xCD.
    uint64_t u = ((nibbles & 0x00FF00FF00FF00FFull) << 4) | ((nibbles >> 8) & 0x00FF00FF00FF00FFull);
    u = (u | (u >> 8)) & 0x0000FFFF0000FFFFull;
    u = (u | (u >> 16)) & 0xFFFFFFFFull;
    const auto bytes = (uint32_t)u;
    std::memcpy(out, &bytes, 4);
    return true;
}

bool hasNonAscii(std::string_view text)
{
    // ORs all bytes together, eight at a time, then tests the top bit of each byte of the result;
    // any byte of 0x80 or more makes the text non-ASCII.
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8)
    {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        any |= word;
    }
    for (; i < text.size(); ++i)
        any |= (uint8_t)text[i];
    return (any & 0x8080808080808080ull) != 0;
}

// String keeps UTF-8; counting its bytes through String itself walks every character.
std::string_view utf8Of(const juce::String& text)
{
    const char* p = text.toRawUTF8();
    return {p, std::strlen(p)};
}

// The marker must appear twice, eight bytes apart, with the product byte right after the first
// copy.
constexpr uint8_t kMarker[4] = {0xC0, 0xDE, 0xFA, 0xCE};
constexpr size_t kMarkerSpan = 12; // marker, product byte and three more, marker again
} // namespace

HexFileParser::HexFileParser(FirmwareImage& firmwareImage, FirmwareParserContext& parserContext)
    : image(firmwareImage), context(parserContext)
{
}

void HexFileParser::initParser()
{
    // clear() refills the image with 0xFF and bumps generation. A stale baseAddress would shift
    // the next image, and a stale writeOffset would lengthen it.
    image.clear();
    baseAddress = 0;
    writeOffset = 0;
}

HexFileParser::LineResult HexFileParser::parseRecord(const char* line, size_t length, Placement placement)
{
    // Field positions are character offsets; parseRawLine has already reduced every character to
    // one byte.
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
        // Eleven characters are framing: ':', count, address, type and checksum. Example:
        // ":10010000" plus 32 data characters and 2 checksum characters is 43 long, so dataChars =
        // 32 and a count of 0x10 = 16 matches.
        const size_t dataChars = length > 11 ? length - 11 : 0;
        if (count != dataChars / 2)
            return LineResult::DataLength;
        // A record must hold whole 32-bit words, so a count of 6 is refused even when its length
        // matches.
        if (count % 4 != 0)
            return LineResult::NotWordMultiple;
        // Example: baseAddress 0x10000 and record address 0x0100 give 0x10100.
        const uint32_t absolute = baseAddress + hexField(line, length, 3, 7);
        uint64_t offset = absolute;
        if (placement == Placement::InWindow)
        {
            // The whole record must lie in the window and in the image, not just its first byte.
            const uint64_t end = (uint64_t)absolute + count;
            if (absolute < image.fwAppStart || absolute >= image.fwAppEnd || end > image.fwAppEnd)
                return LineResult::OutOfRange;
            // Example: a window starting at 0x3000 and an absolute address of 0x3100 give image
            // offset 0x100.
            offset = absolute - image.fwAppStart;
            // The window can be larger than the kFwImageSize buffer, so the image end is checked
            // on its own.
            if (offset + count > image.fwImage.size())
                return LineResult::OutOfRange;
        }
        // First pass: bytes beyond the image are dropped.
        const uint64_t limit = image.fwImage.size();
        // Example: an offset of limit - 4 with count 16 stores 4 bytes. An offset at or past the
        // limit stores none, and the record still counts as Stored.
        const size_t stored = offset < limit ? (size_t)std::min<uint64_t>(count, limit - offset) : 0;
        if (stored == 0)
            return LineResult::Stored;
        uint8_t* dest = image.fwImage.data() + offset;
        const char* chars = line + 9;
        size_t i = 0;
        // The word loop stops at the first word that holds a non-digit, and the byte loop decodes
        // from there on, that word included.
        if constexpr (std::endian::native == std::endian::little)
            for (; i + 4 <= stored; i += 4, chars += 8)
                if (!decodeHexWord(chars, dest + i))
                    break;
        for (; i < stored; ++i, chars += 2)
            dest[i] = hexByte(chars);
        // writeOffset only grows, so records that arrive out of address order still leave it just
        // past the highest byte stored.
        writeOffset = std::max(writeOffset, (uint32_t)(offset + stored));
        return LineResult::Stored;
    }
    // End of file. Only the in-window pass sets fwSize; unwritten gaps below writeOffset are
    // programmed as 0xFF.
    case 0x01:
        if (placement == Placement::InWindow)
            image.fwSize = writeOffset;
        return LineResult::Completed;
    case 0x04:
        if (count != 2)
            return LineResult::BaseAddressLength;
        // Extended linear address: the data digits become the upper 16 bits of every following
        // data address, so "0001" gives 0x10000.
        baseAddress = hexField(line, length, 9, length >= 2 ? length - 2 : 0) << 16;
        return LineResult::Stored;
    // Any other record type, such as a start-address record, is accepted and ignored.
    default:
        return LineResult::Stored;
    }
}

HexFileParser::LineResult HexFileParser::parseRawLine(std::string_view line, bool ascii, Placement placement)
{
    if (ascii)
        return parseRecord(line.data(), line.size(), placement);
    // Field positions count characters, not UTF-8 bytes. No such character is a hex digit, so
    // each becomes one placeholder byte that is not one either; a broken sequence counts byte
    // by byte.
    std::string chars;
    // Example: ":1é" becomes three bytes, with the 2-byte 'é' turned into one 0x80 byte, so later
    // fields stay at their character positions.
    for (size_t i = 0; i < line.size();)
    {
        const auto lead = (uint8_t)line[i];
        // The lead byte gives a sequence length of 2, 3 or 4. A length that runs past the line, or
        // meets a byte that is not a continuation byte, falls back to 1.
        size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        if (i + n > line.size())
            n = 1;
        for (size_t k = 1; k < n; ++k)
            if (((uint8_t)line[i + k] & 0xC0) != 0x80)
                n = 1;
        chars += lead < 0x80 ? (char)lead : '\x80';
        i += n;
    }
    return parseRecord(chars.data(), chars.size(), placement);
}

HexFileParser::LineResult HexFileParser::parseFwLine(std::string_view line)
{
    // An ASCII line is parsed in place; only a non-ASCII line is copied.
    return parseRawLine(line, !hasNonAscii(line), Placement::InWindow);
}

juce::String HexFileParser::parseSingleFwLine(const juce::String& line)
{
    // Does not call initParser, so baseAddress and writeOffset carry over from earlier calls until
    // it is called.
    return textForResult(parseFwLine(utf8Of(line)));
}

int HexFileParser::getProductIdFromFwBinData() const
{
    const uint8_t* data = image.fwImage.data();
    const size_t size = image.fwImage.size();
    // An image shorter than kMarkerSpan cannot hold two markers with the product byte between
    // them.
    if (size < kMarkerSpan)
        return -1;
    // Only bytes that records wrote are searched, and no start position leaves fewer than
    // kMarkerSpan bytes.
    const size_t last = std::min<size_t>(writeOffset, size - kMarkerSpan + 1);
    for (size_t i = 0; i < last; ++i)
    {
        // memchr jumps straight to the next possible first byte; the loop's ++i then steps past a
        // candidate that did not match.
        const void* hit = std::memchr(data + i, kMarker[0], last - i);
        if (hit == nullptr)
            break;
        i = (size_t)((const uint8_t*)hit - data);
        // Example: a marker at offset 0x40 and again at 0x48 returns the byte at 0x44.
        if (std::memcmp(data + i, kMarker, 4) == 0 && std::memcmp(data + i + 8, kMarker, 4) == 0)
            return data[i + 4];
    }
    return -1;
}

juce::String HexFileParser::parseFirmwareFromHexString(const juce::String& text)
{
    return parseFirmwareFromHexText(utf8Of(text));
}

juce::String HexFileParser::parseFirmwareFromHexText(std::string_view text)
{
    initParser();
    HexLineReader reader(text.data(), text.size());
    std::string_view line;
    // Lines after the first end-of-file record are never read.
    while (reader.next(line) == HexLineReader::Status::Line)
    {
        const LineResult result = parseRawLine(line, reader.lineIsAscii(), Placement::InWindow);
        if (result == LineResult::Stored)
            continue;
        if (result != LineResult::Completed)
        {
            image.fwSize = 0;
            return textForResult(result);
        }
        // The uint8_t cast folds -1 (no marker) into 0xFF, so that case is reported as Error 8.
        const int fileByte = (uint8_t)getProductIdFromFwBinData();
        if (fileByte == 0xFF)
        {
            image.fwSize = 0;
            return HexParserText::error8;
        }
        // Downloaded text must match the selected product exactly; there is no product switch and
        // no question to the user.
        if (fileByte == context.getProductIdForSelectedProduct())
            return {};
        image.fwSize = 0;
        return HexParserText::error9;
    }
    // The text ran out without an end-of-file record.
    image.fwSize = 0;
    return HexParserText::error10;
}

int HexFileParser::isFirmwareForQzMcuAndWyMcuIsActive(int fileByte, int selectedByte)
{
    // Both bytes are mapped to product ids first. If the file maps to a main product p and the
    // selected byte maps to p + 6, p is returned.
    const int fileId = ProductCatalogue::productIdForByte(fileByte);
    if (ProductCatalogue::isMainProduct(fileId) &&
        ProductCatalogue::productIdForByte(selectedByte) == fileId + 6)
        return fileId;
    return -1;
}

int HexFileParser::isFirmwareForWyMcuAndQzMcuIsActive(int fileByte, int selectedByte)
{
    // This mirrors the check above: a device-side file id p with a selected id of p - 6 returns p.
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
        // A stored line maps to the empty string, which callers read as "no error".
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
    // Reached only for a value outside the enum.
    return {};
}

ProductMismatchWarning HexFileParser::productMismatchWarning()
{
    return {HexParserText::mismatchTitle, HexParserText::mismatchMessage, HexParserText::mismatchUpgrade,
            HexParserText::mismatchCancel};
}

void HexFileParser::productMismatchWarningClosed(int result, FirmwareImage& firmwareImage,
                                                 FirmwareParserContext& parserContext,
                                                 uint32_t imageGeneration)
{
    // Any parse since the warning was shown has bumped generation through clear(), so this late
    // answer must not touch the new image.
    if (firmwareImage.generation != imageGeneration)
        return;
    // Cancel: setting fwSize to 0 marks the image as not loaded, while its bytes stay in place.
    if (result == 0)
    {
        firmwareImage.fwSize = 0;
        return;
    }
    // Upgrade anyway: the image stays as parsed and the upgrade button is enabled.
    parserContext.postStatusText(HexParserText::loadedWithWarning);
    parserContext.enableDisableFwUpgradeButton(true);
}
