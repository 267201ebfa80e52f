#include "processors/core/CurveFile.h"
#include "options/core/SafeFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace CurveFile
{
namespace
{
// The integer a line starts with (0 when none), held at the limits of an int: JUCE's reading wraps
// around, so a value of ten digits could come out as a small one.
int leadingInteger(const juce::String& line)
{
    auto p = line.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), std::numeric_limits<int>::max());
    return (int)(negative ? -value : value);
}

// A curve file is about 500 bytes; 128 lines are all that is read, so a larger file is cut here
// rather than read whole.
constexpr int kMaxBytesRead = 64 * 1024;
} // namespace

juce::String curveFileText(const VelocityCurve::Words& curve)
{
    const auto points = VelocityCurve::pointsFromWords(curve);
    juce::String text;
    text.preallocateBytes(4 * VelocityCurve::kPoints + 1);
    for (const auto v : points)
        text << juce::String(std::min<int>(v, 127)) << "\n";
    return text;
}

juce::String saveCurveFile(const juce::File& file, const VelocityCurve::Words& curve)
{
    return SafeFileWriter::writeText(file, curveFileText(curve)) ? juce::String()
                                                                 : juce::String(kCannotCreateOutputFile);
}

juce::String loadCurveFile(const juce::File& file, SnvSettings& s, int curve, int nbCurves)
{
    if (curve < 0 || curve >= nbCurves || curve >= SnvCapacity::kUserCurves)
        return kCurveOutOfRange;
    juce::FileInputStream in(file);
    if (file == juce::File() || file.isDirectory() || !in.openedOk())
        return kCannotOpen;

    juce::MemoryBlock head;
    in.readIntoMemoryBlock(head, kMaxBytesRead);
    // Decoded as JUCE decodes any text file (byte-order marks, and bytes that are not UTF-8 read as
    // Windows-1252): text made straight from bytes that are not UTF-8 is read past its end. JUCE
    // still reads one byte past what it is given when a file holds a byte-order mark alone, so the
    // bytes are followed by a terminator it may read.
    const auto size = (int)head.getSize();
    head.append("", 1);
    const auto text = juce::String::createStringFromData(head.getData(), size);
    juce::StringArray lines;
    lines.addLines(text);
    // A final line break ends the last line; it does not start another one.
    if (text.endsWithChar('\n') || text.endsWithChar('\r'))
        lines.removeRange(lines.size() - 1, 1);

    auto& target = s.userCurves[curve];
    auto points = VelocityCurve::pointsFromWords(target);
    const int count = std::min(lines.size(), VelocityCurve::kPoints);
    for (int i = 0; i < count; ++i)
    {
        const int value = leadingInteger(lines[i]);
        if (value > 127)
            return juce::String::formatted(kValueTooLarge, i + 1, value);
        points[(size_t)i] = (uint8_t)std::max(value, 0);
    }
    VelocityCurve::wordsFromPoints(points, target);
    return {};
}
} // namespace CurveFile
