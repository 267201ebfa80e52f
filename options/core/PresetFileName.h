#pragma once
#include <juce_core/juce_core.h>

// How a preset file's location, as the URL text the file dialogs give, names the file and the
// preset. Pure functions on text, except localFile, which only builds a juce::File.
namespace PresetFileName
{
struct Parts
{
    juce::String path;     // the URL text with escape sequences removed: the slot's file
    juce::String fileName; // the file's name with its extension, escapes removed: the file label
    juce::String baseName; // the preset's name: the file name up to its last '.'
};

// An empty text gives empty parts. A plain absolute path is accepted as well as URL text.
Parts fromUrlText(const juce::String& urlText);

// The local file behind URL text or an absolute path; juce::File() for anything else (a remote
// URL, a relative path).
juce::File localFile(const juce::String& urlText);
} // namespace PresetFileName
