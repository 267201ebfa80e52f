#pragma once
#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

#include "device/core/SnvSettings.h"
#include "options/core/PresetDevice.h"
#include "options/core/PresetFileName.h"
#include "options/core/PresetFileSnapshot.h"

// Loading a preset file into a preset slot of the image.
namespace PresetFileReader
{
inline const char* const kCannotOpen = "Error: Cannot create file input stream";
inline const char* const kNoProductId = "Error: ProductID not found in settings file";
inline const char* const kWrongProduct = "Error: ProductID does not match connected product";
inline const char* const kNoPresetName = "Error: Preset name not found in settings file";
inline const char* const kNoRouters = "Error: Routers not found in settings file";
inline const char* const kNoFilterChannels = "Error: Filter Channels not found in settings file";
inline const char* const kNoFilterStatus = "Error: Filter Status not found in settings file";
inline const char* const kNoMappers = "Error: Mappers not found in settings file";

// A settings entry whose value changed: category (queue row) and entry index.
struct QueuedEntry
{
    uint8_t category = 0;
    uint8_t index = 0;
    bool operator==(const QueuedEntry&) const = default;
};

struct LoadResult
{
    // "" when the file was applied; otherwise the first error. Values applied before the error
    // stay in the image, and their entries are listed in `queue`.
    juce::String error;
    // The file could be opened: the page records file.path and file.fileName as the slot's file,
    // even when a later check fails.
    bool fileOpened = false;
    PresetFileName::Parts file;
    int slot = -1; // the slot loaded into (the current preset for a negative slot)
    // The file belongs to the connected product: from here on the page empties every queue row
    // and then queues `queue`.
    bool productMatched = false;
    // The file's non-empty name: the list item of the slot and the box text show it.
    juce::String presetName;
    // Every changed entry, in the order to queue them.
    std::vector<QueuedEntry> queue;
    // The category whose Write starts the transfer (the engine serves the rest); -1 = nothing to
    // send. Set only when the file was applied.
    int firstCategory = -1;
    // Mapper cfg2 words were migrated to the current format: the page offers to save the file again
    // ("Update preset file with new format...").
    bool fileNeedsNewFormat = false;

    // Whether any entry of the category changed (the pages to refresh).
    bool changed(uint8_t category) const;
};

// Applies the preset file text to slot `slot` (negative = currentPreset): every check in file
// order, each changed value stored into the image and listed for queueing, the slot's snapshot
// and the option snapshot updated with what the file holds. Text that is not JSON, or is larger
// or deeper than any preset file, fails like a file without a "ProductID". A slot outside the
// image fails with kCannotOpen and touches nothing.
LoadResult applyPresetFileText(const juce::String& text, int slot, int currentPreset,
                               const PresetDevice& device, SnvSettings& s, PresetSnapshots& snapshots);

// Opens the file at urlText (URL text or an absolute path) and applies it.
LoadResult loadPresetFile(const juce::String& urlText, int slot, int currentPreset,
                          const PresetDevice& device, SnvSettings& s, PresetSnapshots& snapshots);
} // namespace PresetFileReader
