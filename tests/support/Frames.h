#pragma once
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"

#include <initializer_list>
#include <vector>

namespace testing_support
{
using Bytes = std::vector<uint8_t>;

// An answer frame written out from the answer layout: header, type | 0x40, kind, body, checksum.
inline Bytes answer(uint8_t productByte, uint8_t type, uint8_t kind, const Bytes& body)
{
    Bytes f{0xF0, 0x00, 0x21, 0x45, 0x0F, productByte, (uint8_t)(0x40 | type), kind};
    for (auto b : body) // (vector::insert here trips a false -Warray-bounds in g++ 12)
        f.push_back(b);
    f.push_back(SysexEncoding::checksum(f.data(), 6, (int)f.size()));
    f.push_back(0xF7);
    return f;
}

inline Bytes word(uint32_t v)
{
    Bytes b(5);
    SysexEncoding::assignWordToBufferNibbles(b.data(), v);
    return b;
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes identification(uint8_t productByte, int major, int minor, uint8_t reportedByte,
                            uint32_t s0 = 0x01234567, uint32_t s1 = 0x89ABCDEF, uint32_t s2 = 0x0000002A)
{
    return answer(productByte, Query, 0,
                  cat({{0x00, (uint8_t)minor, (uint8_t)major, (uint8_t)(reportedByte & 0x0F),
                        (uint8_t)(reportedByte >> 4)},
                       word(s0),
                       word(s1),
                       word(s2)}));
}

// The acknowledgement of a Write: count and index echoed.
inline Bytes writeAck(uint8_t productByte, uint8_t category, uint8_t count, uint8_t index)
{
    return answer(productByte, Write, category, {count, index});
}
} // namespace testing_support
