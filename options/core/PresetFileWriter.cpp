/*
 * Turns one slot of the image into preset file JSON, records into the snapshots what was written,
 * and saves the text through SafeFileWriter. savePresetFile builds the text first and calls
 * recordWrittenValues only after the write succeeds, so the snapshots never hold values that no
 * file holds. The small predicates below decide which optional keys and how many mappers appear.
 * presetFileText and recordWrittenValues both use them, along with routerWordsInFile and
 * filterEntriesInFile, so the recorded values match the written ones key for key.
 */
#include "options/core/PresetFileWriter.h"
#include "options/core/PresetFileFormat.h"
#include "options/core/SafeFileWriter.h"

#include <algorithm>

namespace PresetFileWriter
{
namespace
{
using namespace PresetFileFormat;

bool isSlot(int slot)
{
    return slot >= 0 && slot < SnvCapacity::kPresets;
}

// Each value is passed through hex and added in index order; a count of 0 gives an empty array.
template <typename T> juce::var hexArray(const T* values, int count)
{
    juce::Array<juce::var> items;
    for (int i = 0; i < count; ++i)
        items.add(hex(values[i]));
    return items;
}

bool writesPresetSetting(const PresetDevice& d)
{
    return FirmwareGates::hasPresets(d.firmware);
}

bool writesPowerDown(const PresetDevice& d)
{
    return d.hasPowerDown && FirmwareGates::hasPowerDown(d.firmware);
}

int mappersInFile(const PresetDevice& d)
{
    return std::clamp(d.mappers, 0, SnvCapacity::kMappers);
}
} // namespace

juce::String presetFileText(const SnvSettings& s, int slot, const juce::String& presetName,
                            const PresetDevice& device, const Header& header)
{
    if (!isSlot(slot))
        return {};
    // The var takes reference-counted ownership of root, so root is never deleted by hand and the
    // properties set below land in the document.
    auto* root = new juce::DynamicObject();
    const juce::var document(root);
    // Two uppercase hex digits, e.g. a product byte of 5 becomes "05".
    root->setProperty(Key::ProductID, juce::String::formatted("%02X", (unsigned int)device.productByte));
    root->setProperty(Key::Product, header.productName);
    // One decimal, always with a dot whatever the locale.
    root->setProperty(Key::Firmware, juce::String((double)device.firmware.asFloat(), 1));
    root->setProperty(Key::Software, header.software);
    root->setProperty(Key::Serial, header.serial);
    root->setProperty(Key::PresetName, presetName);
    root->setProperty(Key::Router, hexArray(s.router[slot], routerWordsInFile(device)));
    root->setProperty(Key::FilterChannels, hexArray(s.filterChannels[slot], filterEntriesInFile(device)));
    root->setProperty(Key::FilterStatus, hexArray(s.filterStatus[slot], filterEntriesInFile(device)));

    // One object per mapper, with a property for each word keyed by kMapperKeys; mappers beyond
    // the clamped count are left out.
    juce::Array<juce::var> mappers;
    for (int m = 0; m < mappersInFile(device); ++m)
    {
        auto* entry = new juce::DynamicObject();
        for (int w = 0; w < SnvCapacity::kMapperWords; ++w)
            entry->setProperty(kMapperKeys[w], hex(s.mapper[slot][m][w]));
        mappers.add(juce::var(entry));
    }
    root->setProperty(Key::Mapper, mappers);

    // The optional keys appear only where the device and firmware have them, using the same tests
    // as recordWrittenValues and presetDifferenceFromFile.
    if (writesPresetSetting(device))
        root->setProperty(Key::PresetSetting, hex(s.presetSetting));
    if (device.hasMidiTrs)
        root->setProperty(Key::TrsType, hex(s.trsType[slot]));
    if (device.hasSync24)
        root->setProperty(Key::Sync24, hex(s.sync24[slot]));
    if (writesPowerDown(device))
        root->setProperty(Key::PowerDown, hex(s.powerDown[slot]));

    // The false argument asks JSON::toString for multi-line rather than single-line output; a
    // trailing newline ends the file.
    return juce::JSON::toString(document, false) + "\n";
}

void recordWrittenValues(const SnvSettings& s, int slot, const PresetDevice& device,
                         PresetSnapshots& snapshots)
{
    if (!isSlot(slot))
        return;
    auto& file = snapshots.slots[(size_t)slot];
    // Only the leading entries the file holds are copied; the rest of the snapshot keeps its
    // earlier values.
    std::copy_n(s.router[slot], routerWordsInFile(device), file.router);
    std::copy_n(s.filterChannels[slot], filterEntriesInFile(device), file.filterChannels);
    std::copy_n(s.filterStatus[slot], filterEntriesInFile(device), file.filterStatus);
    for (int m = 0; m < mappersInFile(device); ++m)
        std::copy(std::begin(s.mapper[slot][m]), std::end(s.mapper[slot][m]), file.mapper[m]);

    // Option words that were not written stay as they were, so the values last read from or
    // written to another file still stand.
    auto& options = snapshots.options;
    if (writesPresetSetting(device))
        options.presetSetting = s.presetSetting;
    if (device.hasMidiTrs)
        options.trsType = s.trsType[slot];
    if (device.hasSync24)
        options.sync24 = s.sync24[slot];
    if (writesPowerDown(device))
        options.powerDown = s.powerDown[slot];
}

SaveResult savePresetFile(const juce::String& urlText, int slot, bool bind, const PresetDevice& device,
                          const Header& header, SnvSettings& s, PresetSnapshots& snapshots)
{
    SaveResult result;
    // An empty URL returns with no error and written false, because there is nothing to save to.
    if (urlText.isEmpty())
        return result;

    // The name is checked before the file is touched: a refused name must not cost the user the
    // preset file that is already there.
    result.file = PresetFileName::fromUrlText(urlText);
    result.nameCheck = PresetNameRules::checkIfPresetNameIsValid(result.file.baseName);
    if (!result.nameCheck.valid)
    {
        result.error = kInvalidFileName;
        return result;
    }

    // An empty File covers URL text that maps to no local file; the slot is checked here too
    // because presetFileText returns "" for a bad slot.
    const auto target = PresetFileName::localFile(urlText);
    if (!isSlot(slot) || target == juce::File() ||
        !SafeFileWriter::writeText(target, presetFileText(s, slot, result.file.baseName, device, header)))
    {
        result.error = kCannotCreateOutputFile;
        return result;
    }
    result.written = true;

    // The snapshot is updated only after the write has succeeded, so a failed save leaves the
    // preset still marked as modified.
    recordWrittenValues(s, slot, device, snapshots);
    if (bind)
    {
        result.bound = true;
        const auto& name = result.file.baseName;
        // The name is stored only when it differs from the one in the image. Without preset names
        // in the firmware the stored name reads as "", so a valid name is always passed on to
        // storePresetName.
        if (PresetNameRules::getPresetNameStrFromSnvSetting(s, slot, device.firmware) != name)
            result.nameStored = PresetNameRules::storePresetName(s, slot, name);
        result.nameNeedsWrite = result.nameStored && FirmwareGates::hasPresetNames(device.firmware);
        // The snapshot takes the file name even when the image already held it, so the Name check
        // in presetDifferenceFromFile agrees with the new file.
        snapshots.slots[(size_t)slot].name = name;
    }
    return result;
}
} // namespace PresetFileWriter
