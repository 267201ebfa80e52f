#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"

namespace
{
SnvSettings defaultsOf(int productId, float fw)
{
    SnvSettings s;
    FactoryDefaults::applyAll(s, productId, fw);
    return s;
}
} // namespace

TEST(FactoryDefaultsTest, RoutingOfProductTwoWithOldFirmware)
{
    const auto s = defaultsOf(2, 4.205f); // below 4.25
    // U 8, V 2, one jack at port 10: jack <-> virtual cable 1 and host slot 1, spare cable 2 to
    // host slot 1, every host slot to the jack and slot 1 also to cable 2.
    const uint32_t expected[11] = {0x600, 0x400, 0x400, 0x400, 0x400, 0x400,
                                   0x400, 0x400, 0x400, 0x001, 0x101};
    for (int preset = 0; preset < SnvCapacity::kPresets; ++preset)
    {
        for (int port = 0; port < SnvCapacity::kPorts; ++port)
            EXPECT_EQ(s.router[preset][port], port < 11 ? expected[port] : 0u) << preset << "/" << port;
    }
}

TEST(FactoryDefaultsTest, RoutingOfProductTwoWithNewFirmware)
{
    SnvSettings s = defaultsOf(2, 4.205f);
    s.router[3][9] = 0xDEAD;
    FactoryDefaults::applyDefaultRouting(s, 2, 4.305f, 3);
    const uint32_t expected[11] = {0x400, 0x400, 0x400, 0x400, 0x400, 0x400,
                                   0x400, 0x400, 0x400, 0x000, 0x1FF};
    for (int port = 0; port < 11; ++port)
        EXPECT_EQ(s.router[3][port], expected[port]) << port;
    EXPECT_EQ(s.router[2][9], 0x001u) << "other presets keep their routing";
}

TEST(FactoryDefaultsTest, RoutingOfProductOneFillsTheLumaCoreRows)
{
    const auto s = defaultsOf(1, 4.005f);
    // U 8, V 4, LUMA Core slot at port 12, jacks at 13 and 14.
    EXPECT_EQ(s.router[0][12], 0x6101u);
    EXPECT_EQ(s.router[0][13], 0x1101u);
    EXPECT_EQ(s.router[0][14], 0x1202u);
    EXPECT_EQ(s.router[0][8], 0x3000u);
    EXPECT_EQ(s.router[0][9], 0x4000u);
    EXPECT_EQ(s.router[0][10], 0x0001u);
    EXPECT_EQ(s.router[0][11], 0x0002u);
    EXPECT_EQ(s.router[0][0], 0x7400u);
    EXPECT_EQ(s.router[0][1], 0x7800u);
    EXPECT_EQ(s.router[0][7], 0x7000u);
}

TEST(FactoryDefaultsTest, ProductSixRoutingNeitherWrapsNorOverwritesJackRows)
{
    // Product 6: jacks are output ports 32..43, which a 32-bit word cannot address; wrapping them
    // onto bits 0..11 would route the virtual cables to host slots instead. It also has 12 jacks
    // for 8 virtual cables: jacks 9..12 have no cable, and rows 32..35 stay jack rows.
    const auto s = defaultsOf(6, 4.305f);
    EXPECT_EQ(s.router[0][24], 0u);          // virtual cable 1 -> jack 1 (port 32)
    EXPECT_EQ(s.router[0][0], 0u);           // host slot 1 -> jacks
    EXPECT_EQ(s.router[0][32], 0x01FFFFFFu); // jack 1 -> virtual cable 1 and all 24 host slots
    EXPECT_EQ(s.router[0][39], 0x80FFFFFFu); // jack 8 -> virtual cable 8 (port 31)
    EXPECT_EQ(s.router[0][43], 0x00FFFFFFu); // jack 12 -> host slots only

    const auto old = defaultsOf(6, 4.205f);
    EXPECT_EQ(old.router[0][32], 0x01000001u); // jack 1 -> virtual cable 1 and host slot 1
    EXPECT_EQ(old.router[0][40], 0x00000100u); // jack 9 -> host slot 9
}

TEST(FactoryDefaultsTest, WholeImage)
{
    const auto s = defaultsOf(6, 4.005f);
    EXPECT_EQ(s.presetSetting, 0x4300u);
    for (int p = 0; p < SnvCapacity::kPresets; ++p)
    {
        EXPECT_EQ(s.trsType[p], 0xFFFFFFFFu);
        EXPECT_EQ(s.sync24[p], 0u);
        EXPECT_EQ(s.powerDown[p], 0u);
        for (int i = 0; i < SnvCapacity::kPortDirections; ++i)
        {
            EXPECT_EQ(s.filterChannels[p][i], 0);
            EXPECT_EQ(s.filterStatus[p][i], 0u);
        }
        for (const auto& m : s.mapper[p])
        {
            const uint32_t expected[6] = {0x7F007F00, 0x7F007F00, 0x00F00F0F, 0x5A000187, 0, 0};
            for (int w = 0; w < 6; ++w)
                EXPECT_EQ(m[w], expected[w]);
        }
    }
    for (const auto& e : s.usbDevPorts)
    {
        EXPECT_EQ(e.word0, 0xFFFFFFFFu);
        EXPECT_EQ(e.word1, 0xFFFFFFFFu);
    }
    for (const auto& e : s.usbPortReservation)
    {
        EXPECT_EQ(e.word, 0xFFFFFFFFu);
        EXPECT_EQ(e.value, 127);
    }
    for (auto w : s.usbProductName)
        EXPECT_EQ(w, 0u);
    for (int c = 0; c < 4; ++c)
        for (int w = 0; w < 32; ++w)
            EXPECT_EQ(s.userCurves[c][w], FactoryDefaults::referenceVelocityCurve[c][w]);

    // Twelve presets on product 6; "Preset 10" has its final '0' in the top byte of word 2.
    EXPECT_EQ(s.presetNames[0][0], 0x50726573u); // "Pres"
    EXPECT_EQ(s.presetNames[0][1], 0x65742031u); // "et 1"
    EXPECT_EQ(s.presetNames[9][2], 0x30000000u);
    EXPECT_EQ(FactoryDefaults::unpackName(s.presetNames[11], 4), "Preset 12");
    for (int p = 12; p < SnvCapacity::kPresets; ++p)
        EXPECT_EQ(s.presetNames[p][0], 0u);
}

TEST(FactoryDefaultsTest, MapperInputCodesBeforeFirmware336AreZero)
{
    uint32_t words[6];
    FactoryDefaults::mapperDefaultWords(3.305f, words);
    EXPECT_EQ(words[2], 0x00000F00u);
    FactoryDefaults::mapperDefaultWords(3.405f, words);
    EXPECT_EQ(words[2], 0x00F00F0Fu);
}

TEST(FactoryDefaultsTest, ReferenceCurvesPackFirstPointInTopByte)
{
    EXPECT_EQ(FactoryDefaults::referenceVelocityCurve[0][0], 0x00020406u);
    EXPECT_EQ(FactoryDefaults::referenceVelocityCurve[0][31], 0x7F7F7F7Fu);
    EXPECT_EQ(FactoryDefaults::referenceVelocityCurve[2][0], 0x000C141Bu);
    EXPECT_EQ(FactoryDefaults::referenceVelocityCurve[3][31], 0x74767A7Fu);
    EXPECT_EQ(FactoryDefaults::referenceVelocityPoint(1, 127), 127);
    EXPECT_EQ(FactoryDefaults::referenceVelocityPoint(4, 0), 0) << "out of range";
}

TEST(FactoryDefaultsTest, NamePacking)
{
    uint32_t words[4] = {1, 2, 3, 4};
    FactoryDefaults::packName("", words, 4);
    for (auto w : words)
        EXPECT_EQ(w, 0u);

    FactoryDefaults::packName("ABCDEFGHIJKLMNOPQRS", words, 4); // 19 characters: 16 kept
    EXPECT_EQ(words[0], 0x41424344u);
    EXPECT_EQ(words[3], 0x4D4E4F50u);
    EXPECT_EQ(FactoryDefaults::unpackName(words, 4), "ABCDEFGHIJKLMNOP");

    FactoryDefaults::packName("Hi", words, 4);
    EXPECT_EQ(words[0], 0x48690000u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(FactoryDefaults::unpackName(words, 4), "Hi");

    uint32_t name[6];
    FactoryDefaults::packName("ZarnMIDI Studio Edition!", name, 6); // exactly 24
    EXPECT_EQ(name[5], 0x696F6E21u);
    EXPECT_EQ(FactoryDefaults::unpackName(name, 6), "ZarnMIDI Studio Edition!");
}
