#include <gtest/gtest.h>

#include "BuildConfig.h"
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"

#include <vector>

using namespace SysexEncoding;

// The tool and the simulated product share these encoders, so an end-to-end test cannot see a
// change in them; the literal vectors here do.
namespace
{
using Bytes = std::vector<uint8_t>;

// F0, maker id, 0x0F, then `rest` written out byte by byte.
Bytes literalFrame(const Bytes& rest)
{
    const uint8_t id[3] = {QZ_MANUFACTURER_ID_BYTES};
    Bytes f = {0xF0, id[0], id[1], id[2], 0x0F};
    for (auto b : rest)
        f.push_back(b);
    return f;
}

// Header up to the kind, then values appended with the shared encoders, checksum and F7.
struct FrameBuilder
{
    Bytes f;
    FrameBuilder(uint8_t productByte, uint8_t type, uint8_t kind)
    {
        const uint8_t id[3] = {QZ_MANUFACTURER_ID_BYTES};
        f = {0xF0, id[0], id[1], id[2], 0x0F, productByte, type, kind};
    }
    FrameBuilder& byte(uint8_t b)
    {
        f.push_back(b);
        return *this;
    }
    FrameBuilder& word(uint32_t v)
    {
        uint8_t b[5];
        assignWordToBufferNibbles(b, v);
        f.insert(f.end(), b, b + 5);
        return *this;
    }
    FrameBuilder& int16(uint16_t v)
    {
        uint8_t b[3];
        assignInt16ToBufferNibbles(b, v);
        f.insert(f.end(), b, b + 3);
        return *this;
    }
    FrameBuilder& nibbles(uint8_t v)
    {
        uint8_t b[2];
        assignByteToBufferNibbles(b, v);
        f.insert(f.end(), b, b + 2);
        return *this;
    }
    Bytes finish()
    {
        f.push_back(checksum(f.data(), 6, (int)f.size()));
        f.push_back(0xF7);
        return f;
    }
};
} // namespace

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

TEST(Encoding, GoldenFrames)
{
    // Write of router word 0x12345678 to port 3 of product byte 0x22.
    EXPECT_EQ(FrameBuilder(0x22, Write, SettingCategory::Router).byte(1).byte(3).word(0x12345678).finish(),
              literalFrame({0x22, 0x03, 0x00, 0x01, 0x03, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x16, 0xF7}));

    // Identification answer: firmware 3.8, reported product 0x22 as nibbles, three serial words.
    EXPECT_EQ(FrameBuilder(0x22, kAnswerBit | Query, QueryKind::Identify)
                  .byte(0)
                  .byte(8)
                  .byte(3)
                  .nibbles(0x22)
                  .word(0x12345678)
                  .word(0x9ABCDEF0)
                  .word(0x0F1E2D3C)
                  .finish(),
              literalFrame({0x22, 0x41, 0x00, 0x00, 0x08, 0x03, 0x02, 0x02, 0x08, 0x67, 0x0A, 0x0D, 0x09,
                            0x00, 0x6F, 0x1B, 0x2F, 0x4D, 0x0C, 0x53, 0x45, 0x47, 0x07, 0x57, 0xF7}));

    // Reservation write, long form: key word, then the 16-bit value 0x0102.
    EXPECT_EQ(FrameBuilder(0x2A, Write, SettingCategory::UsbPortReservation)
                  .byte(2)
                  .byte(5)
                  .word(0x0A1B2C3D)
                  .int16(0x0102)
                  .finish(),
              literalFrame({0x2A, 0x03, 0x09, 0x02, 0x05, 0x0D, 0x43, 0x65, 0x06, 0x05, 0x02, 0x40, 0x00,
                            0x15, 0xF7}));
}

TEST(Encoding, DecodersReadTheGoldenBytes)
{
    const uint8_t word[] = {0x08, 0x67, 0x0A, 0x0D, 0x09};
    EXPECT_EQ(wordFromBufferNibbles(word), 0x12345678u);
    const uint8_t int16[] = {0x02, 0x40, 0x00};
    EXPECT_EQ(int16FromBufferNibbles(int16), 0x0102);
    const uint8_t nibbles[] = {0x02, 0x02};
    EXPECT_EQ(byteFromBufferNibbles(nibbles), 0x22);
    // Only the low seven bits of a data byte, and the low four of a nibble byte, count.
    const uint8_t dirty[] = {0xF8, 0xE7, 0x8A, 0x8D, 0x89};
    EXPECT_EQ(wordFromBufferNibbles(dirty), 0x12345678u);
    const uint8_t dirtyNibbles[] = {0x72, 0x32};
    EXPECT_EQ(byteFromBufferNibbles(dirtyNibbles), 0x22);
}
