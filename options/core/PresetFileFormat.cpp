/*
 * Sizes a preset file's arrays and converts its hexadecimal text.
 */
#include "options/core/PresetFileFormat.h"

#include <algorithm>

namespace PresetFileFormat
{
int routerWordsInFile(const PresetDevice& device)
{
    // The classic length is a floor and the image capacity a cap: 10 ports still give 36 words.
    return std::min(std::max(kClassicRouterWords, device.ports), SnvCapacity::kPorts);
}

int filterEntriesInFile(const PresetDevice& device)
{
    return std::min(std::max(kClassicFilterEntries, 2 * device.ports), SnvCapacity::kPortDirections);
}

juce::String hex(uint32_t value)
{
    return juce::String::formatted("%X", (unsigned int)value);
}

uint32_t parseHex(const juce::var& value)
{
    return (uint32_t)value.toString().getHexValue32();
}
} // namespace PresetFileFormat
