#pragma once
#include <juce_core/juce_core.h>
#include <functional>

// Replaces a file only once its new content is completely on disk: the content goes to a hidden
// temporary file beside the target, is flushed, and is then renamed over the target in one step.
// On any failure the target keeps its previous content (or stays absent) and the temporary file is
// removed.
namespace SafeFileWriter
{
// `produce` writes the whole content to the stream; returning false abandons the write.
bool write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& produce);

// The text as UTF-8, without a byte-order mark.
bool writeText(const juce::File& target, const juce::String& text);
} // namespace SafeFileWriter
