#pragma once
#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

// Splits HEX text into lines at "\n", "\r\n" or "\r" without copying, either over text already in
// memory or over a stream read in chunks. A terminator at the very end does not start another
// (empty) line.
class HexLineReader
{
public:
    enum class Status
    {
        Line,
        End,
        TooLong // a stream line longer than kMaxStreamLine characters: no record is that long
    };
    static constexpr size_t kMaxStreamLine = 64 * 1024;

    HexLineReader(const char* text, size_t size);
    explicit HexLineReader(juce::InputStream& stream);

    // The view stays valid until the next call.
    Status next(std::string_view& line);
    // Whether the line last returned has only 7-bit characters.
    bool lineIsAscii() const { return (lineBits & 0x8080808080808080ull) == 0; }

private:
    void refill();

    juce::InputStream* stream = nullptr;
    std::vector<char> buffer;
    const char* data = nullptr;
    size_t pos = 0, size = 0;
    bool endOfInput = true;
    uint64_t lineBits = 0;
};

// Offset of the first '\r' or '\n' in p[0..n), or n. ORs the bytes before it into `bits`.
size_t findHexLineEnd(const char* p, size_t n, uint64_t& bits);
