/*
 * Applies a preset file's JSON to one slot of a settings image, records the file's values in the
 * snapshots and lists each changed entry as a (category, index) pair for writing to the device.
 * Both entry points resolve the slot, refuse one outside the image, parse with the format's size
 * and nesting limits and run a Loader. The Loader's steps run in a fixed order and stop at the
 * first refusal. Changes made by earlier steps stay in the image and the queue. Only a run that
 * finishes sets firstCategory, the category whose write starts the transfer.
 */
#include "options/core/PresetFileReader.h"
#include "device/protocol/ProtocolTypes.h"
#include "firmware/core/OnlineJson.h"
#include "options/core/PresetFileFormat.h"
#include "options/core/PresetNameRules.h"

#include <algorithm>

namespace PresetFileReader
{
namespace
{
using namespace PresetFileFormat;
namespace Category = SettingCategory;

// Bits 0-4 of PresetSetting, the preset number.
constexpr uint32_t kPresetNumberBits = 0x1F;

// Applies the document step by step; each step returns false with result.error set when the file
// has to be refused at that point.
class Loader
{
public:
    // The snapshot slot is indexed without a check, so callers test the slot with isSlot first.
    Loader(const juce::var& document, int slot, const PresetDevice& device, SnvSettings& s,
           PresetSnapshots& snapshots, LoadResult& result)
        : doc(document), slot(slot), device(device), fw(device.firmware), s(s),
          file(snapshots.slots[(size_t)slot]), options(snapshots.options), result(result)
    {
    }

    bool run()
    {
        // The product check comes first, so a file for another product changes nothing; && stops
        // at the first failing step.
        return productId() && presetName() && router() && filterChannels() && filterStatus() && mappers() &&
               optionWords();
    }

private:
    bool fail(const char* message)
    {
        result.error = message;
        return false;
    }

    // The index is narrowed to a byte.
    void queue(uint8_t category, int index) { result.queue.push_back({category, (uint8_t)index}); }

    // A key that is present and whose text is not empty.
    bool hasValue(const char* key) const { return doc.hasProperty(key) && doc[key].toString().isNotEmpty(); }

    bool productId()
    {
        if (!doc.hasProperty(Key::ProductID))
            return fail(kNoProductId);
        // Only the low 8 bits are compared, so "11F" matches product byte 0x1F.
        if ((parseHex(doc[Key::ProductID]) & 0xFF) != device.productByte)
            return fail(kWrongProduct);
        // Stays true even when a later step refuses the file.
        result.productMatched = true;
        return true;
    }

    bool presetName()
    {
        if (!doc.hasProperty(Key::PresetName))
            return fail(kNoPresetName);
        const auto name = doc[Key::PresetName].toString();
        // The key is required, but an empty name is accepted and leaves the slot's name alone.
        if (name.isEmpty())
            return true;
        file.name = name;
        // The snapshot takes the name on every firmware; it is queued only when the firmware has
        // names and storePresetName reports a store.
        if (FirmwareGates::hasPresetNames(fw) && PresetNameRules::storePresetName(s, slot, name))
            queue(Category::PresetNames, slot);
        result.presetName = name;
        return true;
    }

    // The array under key, or nullptr when the key is absent (skipped); false when it is no array.
    bool array(const char* key, const char* error, const juce::Array<juce::var>*& items)
    {
        items = nullptr;
        if (!doc.hasProperty(key))
            return true;
        // getArray gives nullptr for a value that is not an array, which refuses the file; an
        // absent key was skipped above.
        items = doc[key].getArray();
        return items != nullptr || fail(error);
    }

    bool router()
    {
        const juce::Array<juce::var>* items;
        if (!array(Key::Router, kNoRouters, items))
            return false;
        // Extra items are ignored and missing ones leave the image: with 4 ports and 36 items, 4
        // words are read.
        const int count = items != nullptr ? std::min({device.ports, SnvCapacity::kPorts, items->size()}) : 0;
        for (int i = 0; i < count; ++i)
        {
            const uint32_t value = parseHex(items->getReference(i));
            file.router[i] = value;
            // A word is queued by its port index, and only when it differs.
            if (s.router[slot][i] != value)
            {
                s.router[slot][i] = value;
                queue(Category::Router, i);
            }
        }
        return true;
    }

    // Inputs first, then outputs where the firmware filters them.
    template <typename T>
    bool filters(const char* key, const char* error, uint8_t category, uint32_t mask, T* image, T* snapshot)
    {
        const juce::Array<juce::var>* items;
        if (!array(key, error, items))
            return false;
        // The first n entries are inputs and the next n outputs: with 4 ports, entries 4-7 are
        // outputs, and the loop stops at 4 when the firmware has no output filters.
        const int n = std::min(device.ports, SnvCapacity::kPorts);
        const int count =
            items != nullptr ? std::min({2 * n, SnvCapacity::kPortDirections, items->size()}) : 0;
        for (int i = 0; i < count; ++i)
        {
            if (i >= n && !FirmwareGates::hasOutputFilters(fw))
                break;
            // The mask cuts channel entries to 16 bits; status entries keep all 32.
            const T value = (T)(parseHex(items->getReference(i)) & mask);
            snapshot[i] = value;
            if (image[i] != value)
            {
                image[i] = value;
                queue(category, i);
            }
        }
        return true;
    }

    bool filterChannels()
    {
        return filters(Key::FilterChannels, kNoFilterChannels, Category::FilterChannels, 0xFFFFu,
                       s.filterChannels[slot], file.filterChannels);
    }

    bool filterStatus()
    {
        return filters(Key::FilterStatus, kNoFilterStatus, Category::FilterStatus, 0xFFFFFFFFu,
                       s.filterStatus[slot], file.filterStatus);
    }

    bool mappers()
    {
        // Firmware without mappers skips the key, even when it is malformed.
        if (!FirmwareGates::hasMappers(fw))
            return true;
        const juce::Array<juce::var>* items;
        if (!array(Key::Mapper, kNoMappers, items))
            return false;
        // A negative mapper count reads as none.
        const int count = items != nullptr
                              ? std::min({std::max(device.mappers, 0), SnvCapacity::kMappers, items->size()})
                              : 0;
        for (int m = 0; m < count; ++m)
        {
            const auto& entry = items->getReference(m);
            bool changed = false;
            for (int w = 0; w < SnvCapacity::kMapperWords; ++w)
            {
                // An absent word keeps the image's value; an entry that is not an object has no
                // properties and changes nothing.
                if (!entry.hasProperty(kMapperKeys[w]))
                    continue;
                uint32_t value = parseHex(entry[kMapperKeys[w]]);
                // A cfg2 word must carry the marker in its top byte; otherwise its low 16 bits are
                // kept under the marker, so 0x1234 becomes 0x5A001234, and the file is flagged for
                // rewriting.
                if (w == kMapperCfg2Word && FirmwareGates::hasMapperCfg2Marker(fw) &&
                    (value >> 24) != kCfg2Marker)
                {
                    value = (value & 0xFFFFu) | (kCfg2Marker << 24);
                    result.fileNeedsNewFormat = true;
                }
                file.mapper[m][w] = value;
                if (s.mapper[slot][m][w] != value)
                {
                    s.mapper[slot][m][w] = value;
                    changed = true;
                }
            }
            // One queue entry per changed mapper, however many of its words changed.
            if (changed)
                queue(Category::Mapper, m);
        }
        return true;
    }

    // One per-preset option word: stored and queued (index 0) when it differs.
    void option(bool applies, const char* key, uint8_t category, uint32_t& snapshot, uint32_t& word)
    {
        // An absent or empty key, or an option the product or firmware lacks, leaves the word and
        // its snapshot alone.
        if (!applies || !hasValue(key))
            return;
        const uint32_t value = parseHex(doc[key]);
        snapshot = value;
        if (word != value)
        {
            word = value;
            queue(category, 0);
        }
    }

    bool optionWords()
    {
        if (FirmwareGates::hasPresets(fw) && hasValue(Key::PresetSetting))
        {
            // The file may come from another preset: its preset number is not applied, so a
            // file that differs only there changes nothing.
            const uint32_t value = parseHex(doc[Key::PresetSetting]);
            options.presetSetting = value;
            // The slot replaces the file's number: slot 5 with value 0x23 stores 0x25. The
            // snapshot keeps the file's value.
            const uint32_t word = (value & ~kPresetNumberBits) | ((uint32_t)slot & kPresetNumberBits);
            if (s.presetSetting != word)
            {
                s.presetSetting = word;
                queue(Category::PresetSetting, 0);
            }
        }
        // Per-preset words, all queued at index 0.
        option(device.hasMidiTrs, Key::TrsType, Category::TrsType, options.trsType, s.trsType[slot]);
        option(device.hasSync24, Key::Sync24, Category::Sync24, options.sync24, s.sync24[slot]);
        option(device.hasPowerDown && FirmwareGates::hasPowerDown(fw), Key::PowerDown, Category::PowerDown,
               options.powerDown, s.powerDown[slot]);
        return true;
    }

    const juce::var& doc;
    const int slot;
    const PresetDevice& device;
    const FirmwareVersion fw;
    SnvSettings& s;
    PresetFileSnapshot& file;
    PresetOptionSnapshot& options;
    LoadResult& result;
};

// The category whose Write starts the transfer: the name, then the blocks, then the option words.
int firstCategoryOf(const LoadResult& r)
{
    // Name first, then the blocks, then the option words.
    constexpr uint8_t order[] = {Category::PresetNames,  Category::Router, Category::FilterChannels,
                                 Category::FilterStatus, Category::Mapper, Category::PresetSetting,
                                 Category::TrsType,      Category::Sync24, Category::PowerDown};
    for (const auto category : order)
        if (r.changed(category))
            return category;
    // -1 when nothing changed.
    return -1;
}

int resolveSlot(int slot, int currentPreset)
{
    // A negative slot means the current preset.
    return slot < 0 ? currentPreset : slot;
}

bool isSlot(int slot)
{
    return slot >= 0 && slot < SnvCapacity::kPresets;
}

// Applies the text to result.slot, a slot of the image.
LoadResult apply(const juce::String& text, const PresetDevice& device, SnvSettings& s,
                 PresetSnapshots& snapshots, LoadResult result)
{
    juce::var document;
    // The parse result is not checked: text that yields no object with a ProductID is refused by
    // the loader's first step.
    OnlineJson::parse(text, document, kMaxNesting, kMaxFileBytes);
    // A refused file leaves firstCategory at its default.
    if (Loader(document, result.slot, device, s, snapshots, result).run())
        result.firstCategory = firstCategoryOf(result);
    return result;
}
} // namespace

bool LoadResult::changed(uint8_t category) const
{
    return std::any_of(queue.begin(), queue.end(),
                       [category](const QueuedEntry& e) { return e.category == category; });
}

LoadResult applyPresetFileText(const juce::String& text, int slot, int currentPreset,
                               const PresetDevice& device, SnvSettings& s, PresetSnapshots& snapshots)
{
    LoadResult result;
    result.slot = resolveSlot(slot, currentPreset);
    // Nothing is parsed or touched for a slot outside the image.
    if (!isSlot(result.slot))
    {
        result.error = kCannotOpen;
        return result;
    }
    return apply(text, device, s, snapshots, std::move(result));
}

LoadResult loadPresetFile(const juce::String& urlText, int slot, int currentPreset,
                          const PresetDevice& device, SnvSettings& s, PresetSnapshots& snapshots)
{
    LoadResult result;
    // An empty location gives a result with no error and fileOpened false.
    if (urlText.isEmpty())
        return result;
    result.slot = resolveSlot(slot, currentPreset);
    const auto source = PresetFileName::localFile(urlText);
    juce::FileInputStream in(source);
    // The stream is opened before the checks; any failure, including a bad slot, reports
    // kCannotOpen.
    if (!isSlot(result.slot) || source == juce::File() || source.isDirectory() || !in.openedOk())
    {
        result.error = kCannotOpen;
        return result;
    }
    // Set before parsing, so a caller can tell a refused file from one that could not be opened.
    result.fileOpened = true;
    result.file = PresetFileName::fromUrlText(urlText);
    // A file too large to be a preset is not read at all; it fails as text that is not JSON.
    const auto text = in.getTotalLength() <= kMaxFileBytes ? in.readEntireStreamAsString() : juce::String();
    return apply(text, device, s, snapshots, std::move(result));
}
} // namespace PresetFileReader
