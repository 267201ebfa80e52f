#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>

#include "firmware/core/FirmwareImage.h"

// What the upgrade sends and shows, apart from the wire: the rows of an image, the progress of
// the row loop and the texts of its end. The bootloader is programmed in rows of 256 bytes, each
// sent as 64 little-endian words after the row's address.
namespace FirmwareUpgradeSteps
{
constexpr uint32_t kRowBytes = 256;
constexpr int kRowWords = 64;

// Rows an image of fwSize bytes takes (the last one may be partly filled).
int rowCount(uint32_t fwSize);
// Rows before the row at this flash address.
int rowsBefore(uint32_t address, uint32_t appStart);
// Progress shown with a row: bytes before it, in percent of the image (rounded down).
int percentAt(uint32_t address, uint32_t appStart, uint32_t fwSize);
// "Programming Flash at address 3100 (6 %)".
juce::String programmingText(uint32_t address, int percent);

// The row at address as 64 words: 64 when there is one, 0 when address lies outside the window
// or nextAddress (the upgrade's current address) is past the image. Bytes beyond the window read
// as 0xFF, so do the image's own bytes beyond its end.
int rowWords(const FirmwareImage& image, uint32_t nextAddress, uint32_t address, uint32_t* words);

// Status text of the end of an upgrade: code 0 is success; other codes are shown in hexadecimal,
// as a communication error while the normal firmware counts as connected.
juce::String finishText(int code, bool connected);
} // namespace FirmwareUpgradeSteps
