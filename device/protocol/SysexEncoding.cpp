/*
 * Packs 32-, 16- and 8-bit values into SysEx data bytes, each below 0x80, low bits first, and
 * unpacks them; each reader masks as its writer does, so values round-trip.
 */
#include "device/protocol/SysexEncoding.h"

namespace SysexEncoding
{
// Five bytes carry 4+7+7+7+7 = 32 bits; e.g. 0x12345678 gives 0x08 then 0x67.
void assignWordToBufferNibbles(uint8_t* out, uint32_t value)
{
    out[0] = (uint8_t)(value & 0x0F);
    out[1] = (uint8_t)((value >> 4) & 0x7F);
    out[2] = (uint8_t)((value >> 11) & 0x7F);
    out[3] = (uint8_t)((value >> 18) & 0x7F);
    out[4] = (uint8_t)((value >> 25) & 0x7F);
}

// Three bytes carry 2+7+7 = 16 bits.
void assignInt16ToBufferNibbles(uint8_t* out, uint16_t value)
{
    out[0] = (uint8_t)(value & 0x03);
    out[1] = (uint8_t)((value >> 2) & 0x7F);
    out[2] = (uint8_t)((value >> 9) & 0x7F);
}

void assignByteToBufferNibbles(uint8_t* out, uint8_t value)
{
    out[0] = (uint8_t)(value & 0x0F);
    out[1] = (uint8_t)((value >> 4) & 0x0F);
}

uint32_t wordFromBufferNibbles(const uint8_t* in)
{
    return (uint32_t)(in[0] & 0x0F) | ((uint32_t)(in[1] & 0x7F) << 4) | ((uint32_t)(in[2] & 0x7F) << 11) |
           ((uint32_t)(in[3] & 0x7F) << 18) | ((uint32_t)(in[4] & 0x7F) << 25);
}

uint16_t int16FromBufferNibbles(const uint8_t* in)
{
    return (uint16_t)((in[0] & 0x03) | ((in[1] & 0x7F) << 2) | ((in[2] & 0x7F) << 9));
}

uint8_t byteFromBufferNibbles(const uint8_t* in)
{
    return (uint8_t)((in[0] & 0x0F) | ((in[1] & 0x0F) << 4));
}

// Sums bytes in [from, to) and keeps the low 7 bits: 0x70 + 0x20 = 0x90 gives 0x10.
uint8_t checksum(const uint8_t* data, int from, int to)
{
    unsigned sum = 0;
    for (int i = from; i < to; ++i)
        sum += data[i];
    return (uint8_t)(sum & 0x7F);
}
} // namespace SysexEncoding
