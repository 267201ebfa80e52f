#pragma once
#include <juce_core/juce_core.h>

// JSON from the network. JUCE's parser recurses once per nesting level and overflows the stack
// on deeply nested input, so text is checked before it is handed to it.
namespace OnlineJson
{
constexpr int kMaxDepth = 64;
constexpr int kMaxChars = 4 * 1024 * 1024;

// Deepest nesting of arrays and objects outside string literals.
int nestingDepth(const juce::String& text);

// Parses text into result when it is short and shallow enough and valid JSON; otherwise
// returns false and leaves result void.
bool parse(const juce::String& text, juce::var& result, int maxDepth = kMaxDepth, int maxChars = kMaxChars);

// The non-empty strings of a JSON array (anything else gives none).
juce::StringArray nonEmptyStrings(const juce::var& array);
} // namespace OnlineJson
