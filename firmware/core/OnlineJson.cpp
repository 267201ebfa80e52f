/*
 * Guards JUCE's JSON parser with one character walk. scan counts bracket depth and number lengths
 * outside string literals. nestingDepth and hasNumberTooLongToRead each run their own scan, so
 * parse walks the text twice before calling juce::JSON::parse. parse checks length first, then
 * depth, then number lengths, and writes result only when the real parse succeeds.
 */
#include "firmware/core/OnlineJson.h"

namespace OnlineJson
{
namespace
{
// Outcome of one walk: the deepest bracket level reached, and whether any integer part or exponent
// went past its digit limit.
struct Scan
{
    int deepest = 0;
    bool numberTooLong = false;
};

// Walks the text as JUCE's parser reads it: string literals in double or single quotes, with
// backslash escapes; and after a minus sign that starts a value, whatever follows (whitespace
// skipped) is read as the first digit of the number, even a quote or a bracket.
Scan scan(const juce::String& text)
{
    // Which part of a number the walk is in. None means it is not inside a number.
    enum Part
    {
        None,
        Integer,
        Fraction,
        Exponent
    } part = None;
    Scan result;
    int depth = 0, digits = 0;
    juce::juce_wchar quote = 0;
    bool escaped = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Inside a literal only the closing quote matters. A backslash makes the next character
        // literal, so in "a\"b" the escaped quote does not close the string.
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (part != None)
        {
            if (c >= '0' && c <= '9')
            {
                ++digits;
                // digits counts the current part only. "1234567890123456789" has 19 integer
                // digits, more than 18, so it is flagged. Fraction digits are never limited.
                if ((part == Integer && digits > kMaxIntegerDigits) ||
                    (part == Exponent && digits > kMaxExponentDigits))
                    result.numberTooLong = true;
                continue;
            }
            if (c == '.' || c == 'e' || c == 'E')
            {
                // A point or exponent letter starts a new part and resets the count: "1.5e10"
                // gives 1 integer digit, then 1 fraction digit, then 2 exponent digits.
                part = c == '.' ? Fraction : Exponent;
                digits = 0;
                continue;
            }
            // A sign right after e or E belongs to the exponent and is not counted as a digit.
            if ((c == '-' || c == '+') && part == Exponent && digits == 0)
                continue;
            // Any other character ends the number and falls through to the checks below, so the
            // ']' in "1]" still lowers the depth.
            part = None;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
            result.deepest = juce::jmax(result.deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c >= '0' && c <= '9')
            part = Integer, digits = 1;
        else if (c == '-')
        {
            // In "- 7" the space is skipped and '7' is counted as the first integer digit. A minus
            // followed only by whitespace ends the walk.
            auto next = p + 1;
            while (!next.isEmpty() && next.isWhitespace())
                ++next;
            if (next.isEmpty())
                break;
            p = next; // the number's first digit, whatever it is
            part = Integer;
            digits = 1;
        }
    }
    return result;
}
} // namespace

int nestingDepth(const juce::String& text)
{
    return scan(text).deepest;
}

bool hasNumberTooLongToRead(const juce::String& text)
{
    return scan(text).numberTooLong;
}

bool parse(const juce::String& text, juce::var& result, int maxDepth, int maxChars)
{
    result = juce::var();
    // The length test costs nothing, so it runs first. The two scans follow, and each walks the
    // whole text again.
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
    // getArray gives null for anything that is not an array, which yields an empty list.
    // Non-string items are turned into text with toString, so numbers are kept as well.
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            if (const auto line = item.toString(); line.isNotEmpty())
                lines.add(line);
    return lines;
}
} // namespace OnlineJson
