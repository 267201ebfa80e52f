/*
 * Helpers for the row loop that only read the image. They turn an image and a flash address into
 * row counts, progress, the 64 words of a row and status texts.
 */
#include "firmware/core/FirmwareUpgradeSteps.h"

#include <algorithm>

namespace FirmwareUpgradeSteps
{
int rowCount(uint32_t fwSize)
{
    // Rounds up: a fwSize of 300 gives (300 + 255) / 256 = 2 rows.
    return (int)((fwSize + kRowBytes - 1) / kRowBytes);
}

int rowsBefore(uint32_t address, uint32_t appStart)
{
    // An address at or below appStart counts as row 0. Example: appStart + 0x250 gives 592 / 256 =
    // 2.
    return address <= appStart ? 0 : (int)((address - appStart) / kRowBytes);
}

int percentAt(uint32_t address, uint32_t appStart, uint32_t fwSize)
{
    if (fwSize == 0 || address <= appStart)
        return 0;
    // The multiplication by 100 is done in 64 bits. Example: appStart + 0x300 with fwSize 0x1000
    // gives 76800 / 4096 = 18.
    return (int)(((int64_t)address - (int64_t)appStart) * 100 / (int64_t)fwSize);
}

juce::String programmingText(uint32_t address, int percent)
{
    return "Programming Flash at address " + juce::String::toHexString((juce::int64)address) + " (" +
           juce::String(percent) + " %)";
}

int rowWords(const FirmwareImage& image, uint32_t nextAddress, uint32_t address, uint32_t* words)
{
    if (address < image.fwAppStart || address >= image.fwAppEnd ||
        (int64_t)nextAddress - (int64_t)image.fwAppStart >= (int64_t)image.fwSize)
        return 0;
    const int64_t offset = (int64_t)address - (int64_t)image.fwAppStart;
    const auto* bytes = image.fwImage.data();
    // Reads stop at the smaller of the window and the buffer, so a word that would cross either
    // end is sent as 0xFFFFFFFF.
    const int64_t available = std::min(image.fwAppSize, (int64_t)image.fwImage.size());
    for (int i = 0; i < kRowWords; ++i)
    {
        const int64_t at = offset + 4 * i;
        // Little-endian: image bytes 01 02 03 04 become the word 0x04030201.
        if (at + 3 < available)
            words[i] = (uint32_t)bytes[at] | ((uint32_t)bytes[at + 1] << 8) |
                       ((uint32_t)bytes[at + 2] << 16) | ((uint32_t)bytes[at + 3] << 24);
        else
            words[i] = 0xFFFFFFFFu;
    }
    return kRowWords;
}

juce::String finishText(int code, bool connected)
{
    if (code == 0)
        return "Firmware upgrade finished with SUCCESS, please disconnect the device";
    if (connected)
        return juce::String::formatted("Communication error: errorCode: %Xh, please disconnect the device",
                                       code);
    return juce::String::formatted("Firmware upgrade finished errorCode: %Xh, please disconnect the device",
                                   code);
}
} // namespace FirmwareUpgradeSteps
