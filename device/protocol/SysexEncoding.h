#pragma once
#include <cstdint>

// The 7-bit value encodings of the protocol. Shared by the tool and the simulated product; the
// command builder and the answer parser are deliberately not shared.
namespace SysexEncoding
{
// 32-bit word -> 5 bytes: bits 0-3, 4-10, 11-17, 18-24, 25-31.
void assignWordToBufferNibbles(uint8_t* out, uint32_t value);
// 16-bit value -> 3 bytes: bits 0-1, 2-8, 9-15.
void assignInt16ToBufferNibbles(uint8_t* out, uint16_t value);
// 8-bit value -> 2 bytes: low nibble, high nibble.
void assignByteToBufferNibbles(uint8_t* out, uint8_t value);

uint32_t wordFromBufferNibbles(const uint8_t* in);
uint16_t int16FromBufferNibbles(const uint8_t* in);
uint8_t byteFromBufferNibbles(const uint8_t* in);

// Sum of bytes [from, to) keeping the low seven bits.
uint8_t checksum(const uint8_t* data, int from, int to);
} // namespace SysexEncoding
