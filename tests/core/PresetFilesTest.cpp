/*
 * Tests saving and loading preset files and the file writer under them. Rig sets up a product's
 * factory-default settings image, its preset snapshots and a temporary folder. It saves through
 * PresetFileWriter and loads through PresetFileReader, which writes changed words into the image
 * and snapshots and returns a queue of (category, index) entries. Writing tests compare output
 * with fixture files and check keys and array lengths per product and firmware, and that a refused
 * name or a failed write changes nothing. Loading tests cover the order of error checks, which
 * words are queued, mapper migration and arrays of the wrong length. SafeFileWriter is checked to
 * replace a file only after a complete write.
 */
#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"
#include "device/protocol/ProtocolTypes.h"
#include "options/core/PresetFileFormat.h"
#include "options/core/PresetFileReader.h"
#include "options/core/PresetFileWriter.h"
#include "options/core/SafeFileWriter.h"
#include "support/TempDirectory.h"

#include <functional>

using PresetFileReader::QueuedEntry;
namespace Category = SettingCategory;

namespace
{
juce::File fixture(const char* name)
{
    return juce::File(QZ_TEST_DATA_DIR).getChildFile("presets").getChildFile(name);
}

const PresetFileWriter::Header kHeader{"ZarnMIDI Pro", "8.6", "QZ6-000123"};

// A connected product with a factory-default image, its preset bar's snapshots and a folder for
// its files.
struct Rig
{
    // The defaults give product 6, firmware 4.0 and preset index 2, which the tests call preset 3.
    explicit Rig(int productId = 6, float reportedFw = 4.0f, int currentPreset = 2)
        : device(PresetDevice::fromCatalogue(productId, FirmwareVersion::fromReported(reportedFw))),
          current(currentPreset)
    {
        FactoryDefaults::applyAll(s, productId, device.firmware);
        s.presetSetting = (s.presetSetting & ~0x1Fu) | (uint32_t)current;
    }

    // A negative slot saves the current preset.
    PresetFileWriter::SaveResult save(const juce::String& fileName, int slot = -1)
    {
        return PresetFileWriter::savePresetFile(urlOf(fileName), slot < 0 ? current : slot, true, device,
                                                kHeader, s, snapshots);
    }
    PresetFileReader::LoadResult load(const juce::File& file)
    {
        // The file is passed as URL text without parameters, the same form the writer's results
        // record.
        return PresetFileReader::loadPresetFile(juce::URL(file).toString(false), -1, current, device, s,
                                                snapshots);
    }
    PresetFileReader::LoadResult loadText(const juce::String& text)
    {
        // Skips opening a file, so malformed or oversized text can be fed in directly.
        return PresetFileReader::applyPresetFileText(text, -1, current, device, s, snapshots);
    }
    juce::String urlOf(const juce::String& fileName) const
    {
        return juce::URL(dir.file(fileName)).toString(false);
    }

    PresetDevice device;
    int current;
    SnvSettings s;
    PresetSnapshots snapshots;
    testing_support::TempDirectory dir;
};

juce::var parse(const juce::File& file)
{
    return juce::JSON::parse(file.loadFileAsString());
}

// Returns the names in the order the object holds them, which for parsed JSON is document order,
// so the tests can check key order.
juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add(p.name.toString());
    return keys;
}

// A copy of a preset document with one key replaced (void removes it).
juce::String withKey(const juce::File& file, const char* key, const juce::var& value)
{
    auto document = parse(file);
    if (value.isVoid())
        document.getDynamicObject()->removeProperty(key);
    else
        document.getDynamicObject()->setProperty(key, value);
    return juce::JSON::toString(document);
}

bool sameImage(const SnvSettings& a, const SnvSettings& b)
{
    // Compares the whole image as raw bytes, so any changed word in any category makes it false.
    return std::memcmp(&a, &b, sizeof(SnvSettings)) == 0;
}
} // namespace

// ---- Writing ------------------------------------------------------------------------------------

TEST(PresetFileWriter, PresetThreeOfProductSixIntoLiveSet)
{
    Rig rig; // product 6, firmware 4.0, preset 3 current
    const auto result = rig.save("Live Set.qzp");
    ASSERT_EQ(result.error, "");
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.bound);
    EXPECT_EQ(result.file.fileName, "Live Set.qzp");
    EXPECT_EQ(result.file.path, "file://" + rig.dir.file("Live Set.qzp").getFullPathName());

    const auto file = rig.dir.file("Live Set.qzp");
    EXPECT_EQ(file.loadFileAsString(), fixture("live-set-zarn.qzp").loadFileAsString());

    const auto doc = parse(file);
    // Ten keys come first in every file, then the option keys this product and firmware have.
    EXPECT_EQ(keysOf(doc),
              juce::StringArray({"ProductID", "Product", "Firmware", "Software", "Serial", "PresetName",
                                 "Router", "FilterChannels", "FilterStatus", "Mapper", "PresetSetting",
                                 "TrsType", "Sync-24", "Power-Down"}));
    EXPECT_EQ(doc["PresetName"].toString(), "Live Set");
    // Product 6 has 44 ports, with two filter entries per port (88) and 24 mappers.
    EXPECT_EQ(doc["Router"].size(), 44) << "every port of product 6";
    EXPECT_EQ(doc["FilterChannels"].size(), 88);
    EXPECT_EQ(doc["FilterStatus"].size(), 88);
    ASSERT_EQ(doc["Mapper"].size(), 24);
    EXPECT_EQ(keysOf(doc["Mapper"][23]),
              juce::StringArray({"inVal1Val2", "outVal1Val2", "cfg1", "cfg2", "cfg3", "cfg4"}));

    // The device takes the file's name.
    EXPECT_TRUE(result.nameStored);
    EXPECT_TRUE(result.nameNeedsWrite);
    EXPECT_EQ(PresetNameRules::getPresetNameStrFromSnvSetting(rig.s, 2, rig.device.firmware), "Live Set");
    EXPECT_EQ(rig.snapshots.slots[2].name, "Live Set");
    // Right after the save the preset matches its file, so nothing counts as unsaved.
    EXPECT_EQ(presetDifferenceFromFile("Live Set", rig.s, 2, rig.snapshots, rig.device),
              PresetDifference::None);

    // Saved again under the same name: nothing to send.
    EXPECT_FALSE(rig.save("Live Set.qzp").nameStored);
}

TEST(PresetFileWriter, KeysAndLengthsFollowProductAndFirmware)
{
    // In every row the filter arrays hold two entries per router word (36→72, 40→80). TrsType
    // appears from 3.7 on product 4. Power-Down and 24 mappers appear on product 4 at 4.5, and
    // firmware 1.0 has no option keys.
    const struct
    {
        int product;
        float fw;
        int routerWords, filterEntries, mappers;
        juce::StringArray optionKeys;
    } cases[] = {
        {1, 4.0f, 36, 72, 16, {"PresetSetting"}},
        {1, 1.0f, 36, 72, 16, {}},
        {4, 3.7f, 36, 72, 16, {"PresetSetting", "TrsType"}},
        {4, 4.5f, 36, 72, 24, {"PresetSetting", "TrsType", "Power-Down"}},
        {5, 4.0f, 40, 80, 24, {"PresetSetting"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.product) + " / " + juce::String(c.fw));
        Rig rig(c.product, c.fw, 0);
        ASSERT_EQ(rig.save("p.qzp").error, "");
        const auto doc = parse(rig.dir.file("p.qzp"));
        EXPECT_EQ(doc["Router"].size(), c.routerWords);
        EXPECT_EQ(doc["FilterChannels"].size(), c.filterEntries);
        EXPECT_EQ(doc["FilterStatus"].size(), c.filterEntries);
        EXPECT_EQ(doc["Mapper"].size(), c.mappers);
        auto keys = keysOf(doc);
        // Drops the ten keys every file starts with, leaving only the option keys.
        keys.removeRange(0, 10);
        EXPECT_EQ(keys, c.optionKeys);
    }
}

TEST(PresetFileWriter, ARefusedNameLeavesTheExistingFileAlone)
{
    // Each of these names fails the name check.
    const juce::String names[] = {juce::String::fromUTF8("Pr\xc3\xa9set.qzp"), "seventeen chars x.qzp",
                                  "a+b.qzp"};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        Rig rig;
        const auto target = rig.dir.file(name);
        ASSERT_TRUE(target.replaceWithText("previous preset"));
        const auto before = rig.s;

        const auto result = rig.save(name);
        EXPECT_EQ(result.error, PresetFileWriter::kInvalidFileName);
        EXPECT_FALSE(result.nameCheck.valid);
        // The check's message is what the bar shows in place of the save.
        EXPECT_TRUE(result.nameCheck.message.isNotEmpty()) << "the bar shows why";
        EXPECT_FALSE(result.bound);
        EXPECT_EQ(target.loadFileAsString(), "previous preset");
        // The write fails before anything is created, so no temporary file is left next to the
        // target.
        EXPECT_EQ(rig.dir.fileNames(), juce::StringArray(target.getFileName())) << "no temporary file left";
        EXPECT_TRUE(sameImage(rig.s, before));
    }
}

TEST(PresetFileWriter, AFailedWriteReportsItAndChangesNothing)
{
    Rig rig;
    // A folder with the target's name cannot be replaced by a file.
    ASSERT_TRUE(rig.dir.file("Busy.qzp").createDirectory());
    const auto busy = rig.save("Busy.qzp");
    EXPECT_EQ(busy.error, PresetFileWriter::kCannotCreateOutputFile);
    EXPECT_FALSE(busy.bound);
    // A failed save does not name the snapshot slot.
    EXPECT_EQ(rig.snapshots.slots[2].name, "");

    const auto remote = PresetFileWriter::savePresetFile("https://example.invalid/Remote.qzp", 2, true,
                                                         rig.device, kHeader, rig.s, rig.snapshots);
    EXPECT_EQ(remote.error, PresetFileWriter::kCannotCreateOutputFile);
    // Empty URL text gives no error but creates no file either, as the listing below shows.
    EXPECT_EQ(PresetFileWriter::savePresetFile("", 2, true, rig.device, kHeader, rig.s, rig.snapshots).error,
              "");
    EXPECT_EQ(rig.dir.fileNames(), juce::StringArray("Busy.qzp"));
}

TEST(PresetFileName, BaseNameOfUrlText)
{
    const struct
    {
        juce::String url;
        const char* fileName;
        const char* base;
    } cases[] = {
        {"file:///home/u/Live%20Set.qzp", "Live Set.qzp", "Live Set"},
        {"file:///home/u/Live%2520Set.qzp", "Live%20Set.qzp", "Live Set"}, // escapes removed twice
        {"file:///home/u/set.v2.qzp", "set.v2.qzp", "set.v2"},
        {"file:///home/u/NoExtension", "NoExtension", "NoExtension"},
        {"file:///home/u/.qzp", ".qzp", ".qzp"},
        {"/home/u/50%25.qzp", "50%25.qzp", "50%25"},    // a plain path has no escapes
        {"file:///home/u/a%2Bb.qzp", "a+b.qzp", "a+b"}, // not "a b", which would pass as a name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const auto parts = PresetFileName::fromUrlText(c.url);
        EXPECT_EQ(parts.fileName, c.fileName);
        EXPECT_EQ(parts.baseName, c.base);
    }
    // The unescaped path the bar records finds the same file again (the exit prompt saves to it).
    const auto file = juce::File("/home/u/Live Set+1.qzp");
    const auto recorded = PresetFileName::fromUrlText(juce::URL(file).toString(false)).path;
    EXPECT_EQ(PresetFileName::localFile(recorded), file);
    // A non-file URL has no local file and gives a default juce::File.
    EXPECT_EQ(PresetFileName::localFile("https://example.invalid/a.qzp"), juce::File());
}

// ---- Loading ------------------------------------------------------------------------------------

TEST(PresetFileReader, ChecksInOrderWithTheirTexts)
{
    Rig saved;
    ASSERT_EQ(saved.save("Good.qzp").error, "");
    const auto good = saved.dir.file("Good.qzp");

    const struct
    {
        const char* what;
        juce::String text;
        float fw;
        const char* error;
    } cases[] = {
        {"not JSON", "Live Set", 4.0f, PresetFileReader::kNoProductId},
        {"not an object", "[1, 2]", 4.0f, PresetFileReader::kNoProductId},
        {"no ProductID", withKey(good, "ProductID", {}), 4.0f, PresetFileReader::kNoProductId},
        {"another product", withKey(good, "ProductID", "1F"), 4.0f, PresetFileReader::kWrongProduct},
        {"no PresetName", withKey(good, "PresetName", {}), 4.0f, PresetFileReader::kNoPresetName},
        {"Router not an array", withKey(good, "Router", "0"), 4.0f, PresetFileReader::kNoRouters},
        {"FilterChannels not an array", withKey(good, "FilterChannels", 1), 4.0f,
         PresetFileReader::kNoFilterChannels},
        {"FilterStatus not an array", withKey(good, "FilterStatus", "x"), 4.0f,
         PresetFileReader::kNoFilterStatus},
        {"Mapper not an array", withKey(good, "Mapper", "x"), 4.0f, PresetFileReader::kNoMappers},
        {"Mapper not read on firmware 0.5", withKey(good, "Mapper", "x"), 0.5f, ""},
        {"ProductID with other text around the digits", withKey(good, "ProductID", "0x2a"), 4.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig(6, c.fw);
        EXPECT_EQ(rig.loadText(c.text).error, juce::String(c.error));
    }
}

TEST(PresetFileReader, AnotherProductsFileIsRecordedButChangesNothing)
{
    Rig rig;
    const auto before = rig.s;
    // A wrong product still opens the file, so its name is recorded, but nothing is queued or
    // applied.
    const auto result = rig.load(fixture("wrong-product.qzp"));
    EXPECT_EQ(result.error, PresetFileReader::kWrongProduct);
    EXPECT_TRUE(result.fileOpened) << "the bar records the file all the same";
    EXPECT_EQ(result.file.fileName, "wrong-product.qzp");
    EXPECT_FALSE(result.productMatched);
    EXPECT_TRUE(result.queue.empty());
    EXPECT_EQ(result.firstCategory, -1);
    EXPECT_TRUE(sameImage(rig.s, before));

    const auto missing = rig.load(rig.dir.file("missing.qzp"));
    EXPECT_EQ(missing.error, PresetFileReader::kCannotOpen);
    EXPECT_FALSE(missing.fileOpened);
}

TEST(PresetFileReader, OversizedOrOverDeepFilesAreRefusedBeforeParsing)
{
    Rig rig;
    // Deep enough to overflow the stack of a recursive parser.
    const auto deep = juce::String::repeatedString("[", 50000) + juce::String::repeatedString("]", 50000);
    // Nesting of this depth is refused before parsing, and is reported as having no product id.
    EXPECT_EQ(rig.loadText(deep).error, PresetFileReader::kNoProductId);
    const auto nested = "{\"ProductID\": \"2A\", \"PresetName\": \"x\", \"Junk\": " + deep + "}";
    EXPECT_EQ(rig.loadText(nested).error, PresetFileReader::kNoProductId);
    // An integer too long for the parser's 64 bits (which it overflows) counts as no JSON.
    EXPECT_EQ(
        rig.loadText("{\"ProductID\": \"2A\", \"PresetName\": \"x\", \"Junk\": 88888888888888888888}").error,
        PresetFileReader::kNoProductId);

    ASSERT_EQ(rig.save("Big.qzp").error, "");
    const auto big = rig.dir.file("Big.qzp");
    // Trailing spaces keep the JSON valid, so only a limit on the text's size can refuse it.
    // fileOpened shows the limit applies after the file is read.
    ASSERT_TRUE(big.appendText(juce::String::repeatedString(" ", 1024 * 1024)));
    const auto result = rig.load(big);
    EXPECT_EQ(result.error, PresetFileReader::kNoProductId);
    EXPECT_TRUE(result.fileOpened);
}

TEST(PresetFileReader, AnIdenticalFileQueuesNothing)
{
    Rig rig;
    ASSERT_EQ(rig.save("Same.qzp").error, "");
    rig.snapshots = {};
    const auto result = rig.load(rig.dir.file("Same.qzp"));
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.productMatched);
    EXPECT_TRUE(result.queue.empty());
    EXPECT_EQ(result.firstCategory, -1);
    EXPECT_EQ(result.presetName, "Same");
    EXPECT_FALSE(result.fileNeedsNewFormat);
    EXPECT_EQ(presetDifferenceFromFile("Same", rig.s, 2, rig.snapshots, rig.device), PresetDifference::None)
        << "Save is disabled afterwards";

    // Saved from another preset: its preset number is not applied.
    const auto otherPreset = PresetFileFormat::hex(rig.s.presetSetting ^ 5);
    EXPECT_TRUE(rig.loadText(withKey(rig.dir.file("Same.qzp"), "PresetSetting", otherPreset)).queue.empty());
    EXPECT_EQ(rig.s.presetSetting & 0x1F, 2u);
}

TEST(PresetFileReader, OnlyTheChangedWordsAreQueued)
{
    Rig rig;
    ASSERT_EQ(rig.save("Set.qzp").error, "");
    const auto file = rig.dir.file("Set.qzp");

    // The load restores the file's 0xFFFFFFFF and queues one entry, TrsType index 0.
    rig.s.trsType[2] = 0x00070000;
    auto result = rig.load(file);
    EXPECT_EQ(result.queue, std::vector<QueuedEntry>({{Category::TrsType, 0}}));
    EXPECT_EQ(result.firstCategory, Category::TrsType);
    EXPECT_TRUE(result.changed(Category::TrsType));
    EXPECT_EQ(rig.s.trsType[2], 0xFFFFFFFFu);

    // Several categories: queued in file order; the name leads the transfer.
    rig.s.presetNames[2][0] = 0;
    rig.s.filterStatus[2][87] = 1;
    rig.s.filterStatus[2][3] = 1;
    rig.s.mapper[2][7][3] = 0x5A000000;
    rig.s.powerDown[2] = 8;
    result = rig.load(file);
    EXPECT_EQ(result.queue, std::vector<QueuedEntry>({{Category::PresetNames, 2},
                                                      {Category::FilterStatus, 3},
                                                      {Category::FilterStatus, 87},
                                                      {Category::Mapper, 7},
                                                      {Category::PowerDown, 0}}));
    EXPECT_EQ(result.firstCategory, Category::PresetNames);
    EXPECT_FALSE(result.changed(Category::FilterChannels));
}

TEST(PresetFileReader, ClassicFileMigratesItsMapperWords)
{
    Rig rig;
    // On firmware 4.0 an unmarked mapper word 0x187 becomes 0x5A000187 in the image and the
    // snapshot. A word that already has the marker is kept, and the file is flagged for the new
    // format.
    auto result = rig.load(fixture("legacy-zarn-cfg2.qzp"));
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.fileNeedsNewFormat);
    EXPECT_EQ(rig.s.mapper[2][0][3], 0x5A010187u) << "a marked word stays as it is";
    EXPECT_EQ(rig.s.mapper[2][1][3], 0x5A000187u);
    EXPECT_EQ(rig.snapshots.slots[2].mapper[1][3], 0x5A000187u);
    EXPECT_EQ(result.firstCategory, Category::PresetNames);

    // Firmware before the marker keeps the words as they are.
    Rig old(6, 3.8f);
    result = old.load(fixture("legacy-zarn-cfg2.qzp"));
    EXPECT_FALSE(result.fileNeedsNewFormat);
    EXPECT_EQ(old.s.mapper[2][1][3], 0x187u);
}

TEST(PresetFileReader, ArraysLongerOrShorterThanTheProductNeeds)
{
    // A classic file on product 6: the 36 router words and 72 filter entries it has are applied,
    // the ports beyond them keep their values.
    Rig zarn;
    zarn.s.router[2][40] = 0xABCD;
    zarn.s.filterStatus[2][80] = 0x77;
    zarn.load(fixture("legacy-zarn-cfg2.qzp"));
    // In this fixture router word i is 0x100 + i and filter status i is 0x10000 + i, so the last
    // ones read are indexes 35 and 71.
    EXPECT_EQ(zarn.s.router[2][35], 0x100u + 35);
    EXPECT_EQ(zarn.s.router[2][40], 0xABCDu);
    EXPECT_EQ(zarn.s.filterStatus[2][71], 0x10000u + 71);
    EXPECT_EQ(zarn.s.filterStatus[2][80], 0x77u);

    // Product 2 has 11 ports: of a 36-word router array only the first 11 are read.
    Rig tavo(2, 4.0f, 0);
    ASSERT_EQ(tavo.save("Tavo.qzp").error, "");
    auto router = juce::Array<juce::var>();
    for (int i = 0; i < 36; ++i)
        router.add(PresetFileFormat::hex(0x1000u + (uint32_t)i));
    // All 11 of product 2's words differ from the saved file, so all 11 are queued. Word 11 and
    // beyond are not touched and stay 0.
    const auto result = tavo.loadText(withKey(tavo.dir.file("Tavo.qzp"), "Router", router));
    EXPECT_EQ(result.queue.size(), 11u);
    EXPECT_EQ(tavo.s.router[0][10], 0x100Au);
    EXPECT_EQ(tavo.s.router[0][11], 0u);
}

TEST(PresetFileReader, EveryPortOfProductSixRoundTrips)
{
    Rig rig;
    // Words on the last router port (43), the last filter entry (87) and the first output entry
    // (44) prove the whole range of product 6 is written and read back.
    rig.s.router[2][43] = 0x12345678;
    rig.s.filterChannels[2][87] = 0xBEEF;
    rig.s.filterStatus[2][44] = 0x3FFFF;
    ASSERT_EQ(rig.save("All.qzp").error, "");
    const auto saved = rig.s;

    FactoryDefaults::applyAll(rig.s, 6, rig.device.firmware);
    // The reader keeps the current preset number, so the saved word is put back before comparing
    // the images.
    rig.s.presetSetting = saved.presetSetting;
    const auto result = rig.load(rig.dir.file("All.qzp"));
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(sameImage(rig.s, saved));
    EXPECT_TRUE(result.changed(Category::Router));
}

TEST(PresetFileReader, HeaderAndNameAlone)
{
    Rig rig;
    const auto result = rig.load(fixture("header-and-name-only.qzp"));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.presetName, "Stage");
    EXPECT_EQ(PresetNameRules::getPresetNameStrFromSnvSetting(rig.s, 2, rig.device.firmware), "Stage");
    // The current index 2 replaces the low bits of the file's 0x4321, giving 0x4322.
    EXPECT_EQ(rig.s.presetSetting, 0x4322u) << "the current preset number is kept";
    EXPECT_EQ(rig.s.trsType[2], 0xFFF8FFFFu);
    EXPECT_EQ(rig.s.sync24[2], 0x80000003u);
    EXPECT_EQ(rig.s.powerDown[2], 0xF0u);
    // The file has no router, filter or mapper arrays, so only the name and option categories are
    // queued.
    EXPECT_EQ(result.queue, std::vector<QueuedEntry>({{Category::PresetNames, 2},
                                                      {Category::PresetSetting, 0},
                                                      {Category::TrsType, 0},
                                                      {Category::Sync24, 0},
                                                      {Category::PowerDown, 0}}));
    EXPECT_EQ(rig.snapshots.options.presetSetting, 0x4321u) << "the snapshot holds the file's word";
}

TEST(PresetFileReader, FirmwareHalfPointFiveTakesOnlyTheInputs)
{
    Rig rig(6, 0.5f);
    const auto before = rig.s;
    const auto result = rig.load(fixture("legacy-zarn-cfg2.qzp"));
    EXPECT_EQ(result.error, "");
    // On firmware 0.5 only entries 0 to 43, the inputs, are taken from the file.
    EXPECT_EQ(rig.s.filterChannels[2][43], 44u);
    EXPECT_EQ(rig.s.filterChannels[2][44], before.filterChannels[2][44]) << "outputs are not filtered yet";
    EXPECT_EQ(rig.s.filterStatus[2][44], before.filterStatus[2][44]);
    EXPECT_EQ(rig.s.mapper[2][1][3], before.mapper[2][1][3]) << "no mappers yet";
    EXPECT_EQ(rig.s.presetSetting, before.presetSetting) << "no presets yet";
    EXPECT_TRUE(std::equal(std::begin(rig.s.presetNames[2]), std::end(rig.s.presetNames[2]),
                           std::begin(before.presetNames[2])))
        << "no names yet";
    // The snapshot still takes the file's name, although the image has no names to change and
    // PresetNames is not marked as changed.
    EXPECT_EQ(rig.snapshots.slots[2].name, "Old Set");
    EXPECT_FALSE(result.changed(Category::PresetNames));
}

// ---- Safe file writing --------------------------------------------------------------------------

TEST(SafeFileWriter, ReplacesOnlyAfterACompleteWrite)
{
    testing_support::TempDirectory dir;
    const auto target = dir.file("preset.qzp");
    ASSERT_TRUE(target.replaceWithText("old"));

    // A callback that returns false abandons the write, and the old content stays with no
    // temporary file left.
    EXPECT_FALSE(SafeFileWriter::write(target,
                                       [](juce::OutputStream& out)
                                       {
                                           out << "half of the new";
                                           return false;
                                       }));
    EXPECT_EQ(target.loadFileAsString(), "old");
    EXPECT_EQ(dir.fileNames(), juce::StringArray("preset.qzp"));

    EXPECT_TRUE(SafeFileWriter::writeText(target, "new"));
    EXPECT_EQ(target.loadFileAsString(), "new");
    EXPECT_EQ(dir.fileNames(), juce::StringArray("preset.qzp"));

    // An empty text still creates the file.
    EXPECT_TRUE(SafeFileWriter::writeText(dir.file("fresh.txt"), ""));
    EXPECT_TRUE(dir.file("fresh.txt").existsAsFile());
    // A missing folder, a directory as target and a default juce::File all make the write fail.
    EXPECT_FALSE(SafeFileWriter::writeText(dir.file("no/such/folder.txt"), "x"));
    EXPECT_FALSE(SafeFileWriter::writeText(dir.get(), "x"));
    EXPECT_FALSE(SafeFileWriter::writeText(juce::File(), "x"));
}
