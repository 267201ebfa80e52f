#include "options/core/PresetFileName.h"

namespace PresetFileName
{
namespace
{
bool isPlainPath(const juce::String& text)
{
    return text.startsWithChar('/');
}

// Escape sequences removed; a '+' stays a '+' (JUCE would make it a space, so that a file named
// "a+b" would pass as the valid preset name "a b").
juce::String unescape(const juce::String& text)
{
    return juce::URL::removeEscapeChars(text.replace("+", "%2B"));
}
} // namespace

Parts fromUrlText(const juce::String& urlText)
{
    Parts parts;
    if (urlText.isEmpty())
        return parts;
    // A plain path holds no escape sequences: "%20" in it is part of the name.
    const bool plain = isPlainPath(urlText);
    auto clean = [plain](const juce::String& text) { return plain ? text : unescape(text); };
    parts.path = clean(urlText);
    parts.fileName =
        plain ? urlText.fromLastOccurrenceOf("/", false, false) : unescape(juce::URL(urlText).getFileName());
    // An escaped separator ("%2F") becomes part of the file name; the preset's name starts after it.
    const int a = parts.fileName.lastIndexOfChar('/') + 1;
    const int d = parts.fileName.lastIndexOfChar('.');
    parts.baseName = clean(a < d ? parts.fileName.substring(a, d) : parts.fileName.substring(a));
    return parts;
}

juce::File localFile(const juce::String& urlText)
{
    if (isPlainPath(urlText))
        return juce::File(urlText);
    const juce::URL url(urlText);
    if (urlText.isEmpty() || !url.isLocalFile())
        return {};
    return url.getLocalFile();
}
} // namespace PresetFileName
