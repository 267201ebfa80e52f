#pragma once
#include <juce_core/juce_core.h>

#include "device/core/SnvSettings.h"
#include "options/core/PresetDevice.h"
#include "options/core/PresetFileName.h"
#include "options/core/PresetFileSnapshot.h"
#include "options/core/PresetNameRules.h"

// Writing a preset slot into a preset file.
namespace PresetFileWriter
{
inline const char* const kCannotCreateOutputFile = "Error: Cannot create output file";
inline const char* const kInvalidFileName = "Error: The file name must contain only ASCII (no accent, no "
                                            "special character) and be limited to 16 chars";

// The identification written at the top of every file.
struct Header
{
    juce::String productName; // as the device reported it
    juce::String software;    // the application's version
    juce::String serial;      // the device's serial number
};

// The file's text for slot `slot` of the image under the name presetName: every key in its
// place, every value in its string form. Pure.
juce::String presetFileText(const SnvSettings& s, int slot, const juce::String& presetName,
                            const PresetDevice& device, const Header& header);

// Copies every value presetFileText writes for the slot into the slot's snapshot, and the option
// words it writes into the option snapshot. The name is not touched.
void recordWrittenValues(const SnvSettings& s, int slot, const PresetDevice& device,
                         PresetSnapshots& snapshots);

struct SaveResult
{
    juce::String error; // "" when saved (or when there was nothing to save to)
    // The verdict on the file's base name; its message belongs in the preset bar's error label.
    PresetNameRules::NameCheck nameCheck;
    PresetFileName::Parts file;
    bool written = false;
    // With bind, after a successful write: the page records file.path and file.fileName as the
    // slot's file, shows the file label and stores the "Preset %d" property.
    bool bound = false;
    // The file's base name replaced the slot's name in the image: the page sets the list item (and
    // the box text, when the slot is the selected one) to file.baseName.
    bool nameStored = false;
    // ... and the firmware keeps preset names: the page queues the slot in the PresetNames row,
    // writes it and refreshes the summary window.
    bool nameNeedsWrite = false;
};

// Saves slot `slot` into the file at urlText (URL text or an absolute path). The base name is
// checked before anything is written, and the file is replaced only once the whole text is on
// disk: a refused name or a failed write leaves an existing file as it was. After a successful
// write the slot's snapshot (and, with bind, its name) hold what the file holds.
SaveResult savePresetFile(const juce::String& urlText, int slot, bool bind, const PresetDevice& device,
                          const Header& header, SnvSettings& s, PresetSnapshots& snapshots);
} // namespace PresetFileWriter
