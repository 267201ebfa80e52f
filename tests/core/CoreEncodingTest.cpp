#include <gtest/gtest.h>

#include "device/protocol/SysexEncoding.h"

using namespace SysexEncoding;

TEST(Encoding, WordGoldenVector)
{
    uint8_t out[5];
    assignWordToBufferNibbles(out, 0x12345678);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0x08, 0x67, 0x0A, 0x0D, 0x09}));
}

TEST(Encoding, SixteenBitAndByteGoldenVectors)
{
    uint8_t out[3];
    assignInt16ToBufferNibbles(out, 0xABCD); // bits 0-1 = 1, bits 2-8 = 0x73, bits 9-15 = 0x55
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x01, 0x73, 0x55}));
    assignByteToBufferNibbles(out, 0xA7);
    EXPECT_EQ(out[0], 0x07);
    EXPECT_EQ(out[1], 0x0A);
}

TEST(Encoding, RoundTripsAtBitBoundariesStaySevenBit)
{
    for (uint32_t v : {0u, 0xFu, 0x10u, 0x7FFu, 0x800u, 0x3FFFFu, 0x40000u, 0x1FFFFFFu, 0x2000000u,
                       0x80000000u, 0xFFFFFFFFu})
    {
        uint8_t out[5];
        assignWordToBufferNibbles(out, v);
        for (auto b : out)
            EXPECT_LT(b, 0x80);
        EXPECT_EQ(wordFromBufferNibbles(out), v) << std::hex << v;
    }
    for (uint32_t v : {0u, 3u, 4u, 0x1FFu, 0x200u, 0x7FFFu, 0x8000u, 0xFFFFu})
    {
        uint8_t out[3];
        assignInt16ToBufferNibbles(out, (uint16_t)v);
        for (auto b : out)
            EXPECT_LT(b, 0x80);
        EXPECT_EQ(int16FromBufferNibbles(out), v);
    }
    for (int v = 0; v < 256; ++v)
    {
        uint8_t out[2];
        assignByteToBufferNibbles(out, (uint8_t)v);
        EXPECT_EQ(byteFromBufferNibbles(out), v);
    }
}

TEST(Encoding, ChecksumKeepsLowSevenBits)
{
    const uint8_t data[] = {0xF0, 0, 0, 0, 0, 0, 0x7F, 0x7F, 0x03};
    EXPECT_EQ(checksum(data, 6, 9), (0x7F + 0x7F + 0x03) & 0x7F);
}
