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

bool parse(const juce::String& text, juce::var& result, int maxDepth, int maxChars)
{
    result = juce::var();
    if (text.length() > maxChars || nestingDepth(text) > maxDepth)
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
