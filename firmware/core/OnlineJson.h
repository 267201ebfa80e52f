#pragma once
#include <juce_core/juce_core.h>

// JSON from the network. JUCE's parser recurses once per nesting level and overflows the stack
// on deeply nested input, and it reads the integer part of a number into 64 bits and its exponent
// into 32 bits, which longer ones overflow; so text is checked before it is handed to it.
namespace OnlineJson
{
constexpr int kMaxDepth = 64;
constexpr int kMaxChars = 4 * 1024 * 1024;
constexpr int kMaxIntegerDigits = 18;
constexpr int kMaxExponentDigits = 9;

// Deepest nesting of arrays and objects outside string literals (in double or single quotes, as
// JUCE reads them).
int nestingDepth(const juce::String& text);

// Whether a number outside string literals has more than kMaxIntegerDigits digits before its
// point or more than kMaxExponentDigits in its exponent.
bool hasNumberTooLongToRead(const juce::String& text);

// Parses text into result when it is short and shallow enough, has no number too long to read
// and is valid JSON; otherwise returns false and leaves result void.
bool parse(const juce::String& text, juce::var& result, int maxDepth = kMaxDepth, int maxChars = kMaxChars);

// The non-empty strings of a JSON array (anything else gives none).
juce::StringArray nonEmptyStrings(const juce::var& array);
} // namespace OnlineJson
