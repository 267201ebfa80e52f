#include "firmware/core/HexLineReader.h"

#include <cstring>

namespace
{
constexpr size_t kChunk = 64 * 1024;
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Non-zero when a byte of x is below 0x0E: '\n' and '\r' are, hex digits and ':' are not, so
// record text is skipped eight bytes at a time.
inline uint64_t hasByteBelowCr(uint64_t x)
{
    return (x - kOnes * 0x0E) & ~x & kHighs;
}
} // namespace

size_t findHexLineEnd(const char* p, size_t n, uint64_t& bits)
{
    size_t i = 0;
    for (;;)
    {
        while (i + 8 <= n)
        {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (hasByteBelowCr(word))
                break;
            bits |= word;
            i += 8;
        }
        const size_t stop = i + 8 <= n ? i + 8 : n;
        for (; i < stop; ++i)
        {
            if (p[i] == '\n' || p[i] == '\r')
                return i;
            bits |= (uint8_t)p[i];
        }
        if (i >= n)
            return n;
    }
}

HexLineReader::HexLineReader(const char* text, size_t length) : data(text), size(length) {}

HexLineReader::HexLineReader(juce::InputStream& source)
    : stream(&source), buffer(kChunk + kMaxStreamLine), data(buffer.data()), endOfInput(false)
{
}

void HexLineReader::refill()
{
    const size_t keep = size - pos;
    std::memmove(buffer.data(), buffer.data() + pos, keep);
    pos = 0;
    size = keep;
    // Fill the whole buffer, so a stream that hands out small pieces does not make the search
    // start over for every piece.
    while (size < buffer.size() && !endOfInput)
    {
        const int got = stream->read(buffer.data() + size, (int)(buffer.size() - size));
        if (got > 0)
            size += (size_t)got;
        if (got <= 0 || stream->isExhausted())
            endOfInput = true;
    }
}

HexLineReader::Status HexLineReader::next(std::string_view& line)
{
    for (;;)
    {
        const char* p = data + pos;
        const size_t available = size - pos;
        lineBits = 0;
        const size_t end = findHexLineEnd(p, available, lineBits);
        // A '\r' that ends the buffer may be the first half of "\r\n".
        const bool needMore = end == available || (p[end] == '\r' && end + 1 == available);
        if (!needMore || endOfInput)
        {
            if (available == 0)
                return Status::End;
            if (stream != nullptr && end > kMaxStreamLine)
                return Status::TooLong;
            line = std::string_view(p, end);
            pos += end < available ? end + 1 : end;
            if (end < available && p[end] == '\r' && pos < size && data[pos] == '\n')
                ++pos;
            return Status::Line;
        }
        if (end > kMaxStreamLine)
            return Status::TooLong;
        refill();
    }
}
