#pragma once
#include <cstdint>
#include <vector>

#include "sim/SimHostSlot.h"
#include "sim/SimulatedProduct.h"

// Answer frames of the product, built byte by byte from the protocol's layouts. Every frame starts
// F0, manufacturer id, 0x0F, product byte, 0x40 | type, kind and ends with checksum (sum of bytes
// from position 6, & 0x7F) and F7.
namespace SimFrames
{
using Frame = std::vector<uint8_t>;

const uint8_t* manufacturerId(); // three bytes

Frame begin(uint8_t productByte, uint8_t type, uint8_t kind);
void appendWord(Frame& f, uint32_t value);
void appendInt16(Frame& f, uint16_t value);
void appendByteNibbles(Frame& f, uint8_t value);
// Appends the checksum of positions 6.. and F7.
void finish(Frame& f);
// Recomputes the checksum of a finished frame after it was altered.
void refreshChecksum(Frame& f);

// Command frame checks: manufacturer header and a checksum that matches.
bool hasOrvHeader(const Frame& f);
bool hasValidChecksum(const Frame& f);

Frame systemAnswer(uint8_t productByte, uint8_t kind, uint8_t status);
Frame identification(uint8_t productByte, SimFirmwareVersion version, uint8_t reportedProduct,
                     const std::array<uint32_t, 3>& serial);
Frame lumaCoreAnswer(uint8_t productByte, uint8_t present);
// count at 8, index at 9, the encoded block, checksum, F7.
Frame readAnswer(uint8_t productByte, uint8_t category, uint8_t count, uint8_t index, const Frame& block);
Frame writeAck(uint8_t productByte, uint8_t category, uint8_t count, uint8_t index);
// Device report of one host slot; an empty record gives the short form.
Frame deviceReport(uint8_t productByte, uint8_t usbIdx, const SimHostSlot& record, float mainFirmwareVersion);
// Descriptor bytes (kinds 3, 4) or text (kinds 6, 7, 8): n nibble bytes at 8, pairs from 10.
Frame descriptorData(uint8_t productByte, uint8_t kind, const uint8_t* bytes, int length);
Frame settingsResetReport(uint8_t productByte);
Frame errorStatusReport(uint8_t productByte, uint8_t status);
Frame firmwareAnswer(uint8_t productByte, uint8_t kind, uint8_t status);
} // namespace SimFrames
