#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"
#include "sim/SimFactoryDefaults.h"
#include "support/EndToEndRig.h"
#include "support/SettingsBlocks.h"

using namespace SettingCategory;
using namespace testing_support;

// The simulated product keeps its own product table and default image. These tests hold the
// tool's image against them, so a wrong count or default in the tool fails here.
namespace
{
struct DefaultsCase
{
    int product;
    int major, minor; // main firmware
};

void PrintTo(const DefaultsCase& c, std::ostream* os)
{
    *os << "product " << c.product << ", firmware " << c.major << "." << c.minor;
}

std::string caseName(const ::testing::TestParamInfo<DefaultsCase>& info)
{
    const auto& c = info.param;
    return "P" + std::to_string(c.product) + "_F" + std::to_string(c.major) + std::to_string(c.minor);
}

float versionNumber(const DefaultsCase& c)
{
    return (float)c.major + (float)c.minor / 10.0f + 0.005f;
}

// Firmware where the defaults change: 3.3 keeps the old mapper message codes and routing, 4.2 has
// the new mapper codes with the old routing, 4.5 the new routing (and 24 mappers on product 4).
std::vector<DefaultsCase> defaultsCases()
{
    std::vector<DefaultsCase> cases;
    for (int product = SimProductTable::kFirstModel; product <= SimProductTable::kLastModel; ++product)
        for (const auto& v : {std::pair{3, 3}, std::pair{4, 2}, std::pair{4, 5}})
            cases.push_back({product, v.first, v.second});
    return cases;
}

SimProductConfig configFor(const DefaultsCase& c)
{
    SimProductConfig config;
    config.productId = c.product;
    config.mainFirmware = {c.major, c.minor};
    config.deviceFirmware = {7, 0};
    return config;
}

// Connects through the device-side controller, as the port names lead the tool, and reads.
::testing::AssertionResult connectAndRead(EndToEndRig& rig, SimulatedProduct& product, int productId)
{
    rig.start();
    if (!rig.connectDirectly(productId + 6, product.getPortNames()[0]))
        return ::testing::AssertionFailure() << "no port pair";
    if (!rig.waitForFullRead())
        return ::testing::AssertionFailure() << "no full read: " << rig.status();
    if (rig.mc->getSelectedProduct() != productId)
        return ::testing::AssertionFailure() << "selected product " << rig.mc->getSelectedProduct();
    return ::testing::AssertionSuccess();
}

// Every block the product keeps but the USB product name, which the device-side controller holds
// and the tool's reset leaves as it was read.
std::vector<BlockRef> blocksOfFactoryReset(const SimProductTable::Model& model, float version)
{
    auto refs = allBlocks(model, version);
    std::erase_if(refs, [](const BlockRef& r) { return r.category == UsbProductName; });
    return refs;
}

class ProductDefaults : public ::testing::TestWithParam<DefaultsCase>
{
};
} // namespace

TEST_P(ProductDefaults, AFullReadOfAFreshProductBringsItsStorageIntoTheImage)
{
    const auto c = GetParam();
    EndToEndRig rig(false);
    auto& product = rig.addProduct(configFor(c));
    ASSERT_TRUE(product.getStorage() == product.getFactoryDefaults()) << "a fresh product holds its defaults";

    ASSERT_TRUE(connectAndRead(rig, product, c.product));
    const auto& model = product.getModel();
    const auto mismatches = compareBlocks(fullReadBlocks(model, versionNumber(c), 7.005f, 0),
                                          toolBlocks(rig.mc->snvSettings), productBlocks(product));
    EXPECT_TRUE(mismatches.empty()) << describeMismatches(mismatches);
}

TEST_P(ProductDefaults, TheToolsFactoryResetGivesTheProductsDefaultImage)
{
    const auto c = GetParam();
    EndToEndRig rig(false);
    auto& product = rig.addProduct(configFor(c));
    // Start away from the defaults, so that nothing matches them by having been read.
    const auto& model = product.getModel();
    ASSERT_TRUE(
        product.setStorage(EndToEndRig::randomStorage(model, (uint32_t)(c.product * 1000 + c.minor))));
    ASSERT_TRUE(connectAndRead(rig, product, c.product));

    auto* reset = dynamic_cast<juce::Button*>(rig.main->findChildWithID("buttonReset"));
    ASSERT_NE(reset, nullptr);
    reset->triggerClick();
    ASSERT_TRUE(pumpUntil(
        [&] {
            return product.countCommands(System, SystemKind::FactoryReset) == 1 &&
                   !rig.mc->isWaitingForAnswer();
        }));
    ASSERT_TRUE(product.waitUntilIdle());
    EXPECT_FALSE(rig.status().startsWith("Error")) << rig.status();

    const auto defaults = product.getFactoryDefaults();
    EXPECT_TRUE(product.getStorage() == defaults) << "the product itself went back to its defaults";

    const float version = versionNumber(c);
    const auto mismatches = compareBlocks(blocksOfFactoryReset(model, version),
                                          toolBlocks(rig.mc->snvSettings), productBlocks(defaults, version));
    // Every category: nothing the tool read before the reset is left in its image.
    EXPECT_TRUE(mismatches.empty()) << describeMismatches(mismatches);
}

// The tool's default-image module on its own, category by category, including the parts its
// factory reset does not apply yet.
TEST_P(ProductDefaults, TheToolsDefaultImageAgreesWithTheProducts)
{
    const auto c = GetParam();
    const auto& model = *SimProductTable::find(c.product);
    const float version = versionNumber(c);
    SnvSettings tool;
    FactoryDefaults::applyAll(tool, c.product, version);
    const auto defaults = SimFactoryDefaults::image(model, version);
    const auto mismatches =
        compareBlocks(allBlocks(model, version), toolBlocks(tool), productBlocks(defaults, version));
    EXPECT_TRUE(mismatches.empty()) << describeMismatches(mismatches);
}

INSTANTIATE_TEST_SUITE_P(Products, ProductDefaults, ::testing::ValuesIn(defaultsCases()), caseName);
