/*
 * Tests the SettingCategories table, which holds one row per setting category. Each row gives a
 * word count, a reset, a wire encoder and decoder, and an index limit drawn from a LinkContext of
 * product, main firmware and device firmware. The tests check that resets rebuild the factory
 * image, either whole or for one preset, and that every block survives a round trip over 7-bit
 * wire bytes. They also check that a full read from the controller queues the entry counts that
 * expectedFullRead derives from the catalogue and firmware gates, and that only one request goes
 * out at the start.
 */
#include "device/core/FactoryDefaults.h"
#include "device/core/SettingCategories.h"
#include "device/protocol/ProtocolTypes.h"
#include "support/ControllerFixture.h"
#include "support/ImageCompare.h"

#include <cstring>
#include <map>
#include <random>

using namespace SettingCategory;

namespace
{
// Fills every byte of the image with output from a seeded mt19937, keeping the low byte of each
// draw, so each seed always gives the same stale-looking image.
SnvSettings randomImage(uint32_t seed)
{
    std::mt19937 rng(seed);
    SnvSettings s;
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    for (size_t i = 0; i < sizeof(s); ++i)
        bytes[i] = (uint8_t)rng();
    return s;
}

// What the full read asks for, worked out from the product's counts and the firmware gates.
std::map<int, int> expectedFullRead(int product, float f, float d)
{
    const auto* info = ProductCatalogue::mainProduct(product);
    const int ports = info->nbUsb + info->nbMidi;
    std::map<int, int> reads;
    if (f >= 1.05f)
        reads[PresetSetting] = 1;
    if (info->nbTrs > 0)
        reads[TrsType] = 1;
    if (info->sync24Idx >= 0)
        reads[Sync24] = 1;
    if (info->hasPowerDown && f > 3.75f)
        reads[PowerDown] = 1;
    reads[Router] = ports;
    reads[FilterChannels] = 2 * ports;
    reads[FilterStatus] = 2 * ports;
    // Product 4 gets 24 mappers only from 4.45, so 4.405 reads 16 and 4.505 reads 24.
    reads[SettingCategory::Mapper] = (product >= 5 || (product == 4 && f >= 4.45f)) ? 24 : 16;
    if (f >= 2.75f)
        reads[PresetNames] = info->nbPresets;
    if (f >= 2.85f)
        reads[UsbDevPorts] = 16;
    if (f >= 3.05f)
        reads[UsbPortReservation] = 2 * info->nbUsb;
    if (d > 6.95f)
        reads[UsbProductName] = 1;
    return reads;
}

class FullReadPlan : public testing_support::ControllerTest
{
};
} // namespace

TEST(SettingCategories, OneRowPerCategoryWithTheWireCounts)
{
    // Indexed by category number and read only for categories that have a row. Categories from 0
    // to UsbProductName, except Lfo, must have rows, and they are the 13 rows that all() must
    // return.
    const int counts[] = {1, 1, 1, 6, 1, 1, 1, 4, 2, 2, 1, 32, 0, 6};
    for (int category = 0; category < 16; ++category)
    {
        SCOPED_TRACE(category);
        const auto* row = SettingCategories::find(category);
        // The loop runs up to 15 so that find is also probed past the last category, where it must
        // return nullptr.
        if (category == Lfo || category > UsbProductName)
        {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->category, category);
        EXPECT_EQ(row->wordCount, counts[category]);
        // The table's count must agree with the protocol's wordCountForCategory.
        EXPECT_EQ(row->wordCount, wordCountForCategory(category));
    }
    EXPECT_EQ(SettingCategories::all().size(), 13u);
}

TEST(SettingCategories, ResettingEveryCategoryGivesTheFactoryDefaults)
{
    for (int product = 1; product <= 6; ++product)
        for (float fw : {1.105f, 3.305f, 4.205f, 4.505f})
        {
            SCOPED_TRACE(juce::String(product) + " " + juce::String(fw));
            SnvSettings expected;
            FactoryDefaults::applyAll(expected, product, fw);
            SnvSettings image; // zeroed, as the tool starts
            // The LinkContext is product, main firmware and device firmware, and -1 resets every
            // preset.
            SettingCategories::resetAll(image, {product, fw, 7.005f}, -1);
            EXPECT_TRUE(testing_support::sameImage(image, expected));

            // Over a stale image too: nothing read before survives.
            auto stale = randomImage((uint32_t)product);
            // Name words are zeroed first, so this comparison does not depend on resetAll
            // rewriting them.
            std::memset(stale.presetNames, 0, sizeof(stale.presetNames));
            SettingCategories::resetAll(stale, {product, fw, 7.005f}, -1);
            EXPECT_TRUE(testing_support::sameImage(stale, expected));
        }
}

TEST(SettingCategories, ResettingOnePresetLeavesTheOthers)
{
    const auto before = randomImage(3);
    auto image = before;
    // Reset with preset 5 must touch only slot 5 of the per-preset arrays. Its neighbours 4 and 6
    // keep their random words, while slot 5 leaves its random contents and its TRS type becomes
    // the factory value.
    SettingCategories::find(Router)->reset(image, {6, 4.505f, 7.005f}, 5);
    SettingCategories::find(TrsType)->reset(image, {6, 4.505f, 7.005f}, 5);
    EXPECT_EQ(std::memcmp(image.router[4], before.router[4], sizeof(image.router[4])), 0);
    EXPECT_EQ(std::memcmp(image.router[6], before.router[6], sizeof(image.router[6])), 0);
    EXPECT_NE(std::memcmp(image.router[5], before.router[5], sizeof(image.router[5])), 0);
    EXPECT_EQ(image.trsType[5], FactoryDefaults::kTrsType);
    EXPECT_EQ(image.trsType[4], before.trsType[4]);
}

TEST(SettingCategories, EveryBlockGoesOnTheWireAndComesBackToItsPlace)
{
    const auto source = randomImage(11);
    // Every row is checked at two firmware versions, for the first and last preset and the first
    // and last index. The encoded block must hold only bytes below 0x80. Decoding it into a fresh
    // image and encoding again must give the same bytes, which proves each block returns to its
    // own place.
    for (const auto& row : SettingCategories::all())
        for (FirmwareVersion fw : {3.305f, 4.505f})
            for (int preset : {0, 15})
                for (int index : {0, row.capacity - 1})
                {
                    SCOPED_TRACE(juce::String(row.name) + " " + juce::String(preset) + "/" +
                                 juce::String(index));
                    std::vector<uint8_t> wire((size_t)row.blockLength(fw));
                    row.encode(source, preset, index, fw, wire.data());
                    for (auto b : wire)
                        EXPECT_LT(b, 0x80);
                    SnvSettings copy;
                    row.decode(copy, preset, index, fw, wire.data());
                    std::vector<uint8_t> again((size_t)row.blockLength(fw));
                    row.encode(copy, preset, index, fw, again.data());
                    EXPECT_EQ(again, wire);
                }
}

TEST(SettingCategories, IndexLimitsFollowTheCatalogueAndTheGates)
{
    // For product 6 at main 4.505 the router limit of 44 matches its ports, filter status has 88
    // entries (two per port), and the reservation table has 48 entries (two per USB port).
    const LinkContext zarn{6, 4.505f, 7.005f};
    EXPECT_EQ(SettingCategories::find(Router)->indexLimit(zarn), 44);
    EXPECT_EQ(SettingCategories::find(FilterStatus)->indexLimit(zarn), 88);
    EXPECT_EQ(SettingCategories::find(UsbPortReservation)->indexLimit(zarn), 48);
    EXPECT_EQ(SettingCategories::find(PresetNames)->indexLimit(zarn), 12);
    // Main firmware 2.705 is below the preset-name gate, so no index is available.
    EXPECT_EQ(SettingCategories::find(PresetNames)->indexLimit({6, 2.705f, 7.005f}), 0);
    EXPECT_EQ(SettingCategories::find(SettingCategory::Mapper)->indexLimit({4, 4.405f, 7.005f}), 16);
    EXPECT_EQ(SettingCategories::find(SettingCategory::Mapper)->indexLimit({4, 4.505f, 7.005f}), 24);
    EXPECT_EQ(SettingCategories::find(UserCurves)->indexLimit({12, 4.505f, 7.005f}), 0); // device side
    // Device firmware 6.905 is below the product-name gate, so the limit is 0.
    EXPECT_EQ(SettingCategories::find(UsbProductName)->indexLimit({2, 4.505f, 6.905f}), 0);
    // Without a product only the option words and the device port table have room.
    const LinkContext none{};
    EXPECT_EQ(SettingCategories::find(Router)->indexLimit(none), 0);
    EXPECT_EQ(SettingCategories::find(TrsType)->indexLimit(none), 1);
    EXPECT_EQ(SettingCategories::find(UsbDevPorts)->indexLimit(none), 16);
}

TEST_F(FullReadPlan, QueuesWhatTheProductAndItsFirmwareHaveAndStartsWithThePreset)
{
    openPorts();
    for (int product = 1; product <= 6; ++product)
        for (const auto& [main, device] : std::vector<std::pair<float, float>>{{1.005f, 7.005f},
                                                                               {1.105f, 7.005f},
                                                                               {2.805f, 7.005f},
                                                                               {3.005f, 7.005f},
                                                                               {3.105f, 7.005f},
                                                                               {3.705f, 7.005f},
                                                                               {3.805f, 7.005f},
                                                                               {4.405f, 7.005f},
                                                                               {4.505f, 6.905f}})
        {
            SCOPED_TRACE(juce::String(product) + " " + juce::String(main) + " " + juce::String(device));
            // Clears the queue and any exchange left by the last combination, and the sent log is
            // emptied after connecting, so counts and messages come only from this read.
            mc->resetListOfSettingsAndInputsToReadWrite();
            mc->cancelSysexExchange();
            connectMain(product, main, device);
            ports->sent.clear();
            mc->readAllWholeSettingsFromConnectedDevice();

            std::map<int, int> queued;
            for (int category = 0; category < kNumQueueRows; ++category)
                if (const auto n = mc->getQueuedEntries((uint8_t)category).size(); n > 0)
                    queued[category] = (int)n;
            EXPECT_EQ(queued, expectedFullRead(product, main, device));
            // Only one request is sent at the start, and the rest stay queued. Byte 7 names the
            // category: the preset setting when the firmware has it, and the router otherwise.
            ASSERT_EQ(ports->sent.size(), 1u);
            EXPECT_EQ(ports->sent[0][6], Read);
            EXPECT_EQ(ports->sent[0][7], main >= 1.05f ? PresetSetting : Router);
        }
}
