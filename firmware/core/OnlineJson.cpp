#include "firmware/core/OnlineJson.h"

namespace OnlineJson
{
int nestingDepth(const juce::String& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = juce::jmax(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

bool hasNumberTooLongToRead(const juce::String& text)
{
    enum Part
    {
        Integer,
        Fraction,
        Exponent
    } part = Integer;
    int digits = 0;
    bool inString = false, escaped = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            ++digits;
            if ((part == Integer && digits > kMaxIntegerDigits) ||
                (part == Exponent && digits > kMaxExponentDigits))
                return true;
        }
        else if (c == '.' || c == 'e' || c == 'E')
        {
            part = c == '.' ? Fraction : Exponent;
            digits = 0;
        }
        else if (c != '-' && c != '+')
        {
            part = Integer;
            digits = 0;
            inString = c == '"';
        }
    }
    return false;
}

bool parse(const juce::String& text, juce::var& result, int maxDepth, int maxChars)
{
    result = juce::var();
    if (text.length() > maxChars || nestingDepth(text) > maxDepth || hasNumberTooLongToRead(text))
        return false;
    juce::var parsed;
    if (juce::JSON::parse(text, parsed).failed())
        return false;
    result = parsed;
    return true;
}

juce::StringArray nonEmptyStrings(const juce::var& array)
{
    juce::StringArray lines;
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            if (const auto line = item.toString(); line.isNotEmpty())
                lines.add(line);
    return lines;
}
} // namespace OnlineJson
