#pragma once
// Intel HEX text builders and a scripted parser context, shared by the HEX parser tests and the
// parse benchmark.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/protocol/ProductCatalogue.h"
#include "firmware/core/FirmwareImage.h"
#include "firmware/core/FirmwareParserContext.h"

namespace HexFixtures
{
inline std::string record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data,
                          const char* newline = "\n")
{
    static const char* digits = "0123456789ABCDEF";
    std::string line = ":";
    uint8_t sum = 0;
    auto put = [&](uint8_t b)
    {
        line += digits[b >> 4];
        line += digits[b & 15];
        sum = (uint8_t)(sum + b);
    };
    put((uint8_t)data.size());
    put((uint8_t)(address >> 8));
    put((uint8_t)address);
    put(type);
    for (const uint8_t b : data)
        put(b);
    put((uint8_t)(0x100 - sum));
    return line + newline;
}

inline std::string data(uint16_t address, const std::vector<uint8_t>& bytes, const char* newline = "\n")
{
    return record(0x00, address, bytes, newline);
}

inline std::string extendedLinear(uint16_t upper, const char* newline = "\n")
{
    return record(0x04, 0, {(uint8_t)(upper >> 8), (uint8_t)upper}, newline);
}

inline std::string endOfFile()
{
    return ":00000001FF\n";
}

// C0 DE FA CE, product byte, three bytes, C0 DE FA CE.
inline std::vector<uint8_t> marker(uint8_t productByte)
{
    return {0xC0, 0xDE, 0xFA, 0xCE, productByte, 0x00, 0x00, 0x00, 0xC0, 0xDE, 0xFA, 0xCE};
}

struct Segment
{
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// Data records of at most recordSize bytes at absolute addresses, none crossing a 64 KiB boundary,
// each preceded by an extended linear address record when the upper half changes.
struct Record
{
    uint32_t address;
    std::vector<uint8_t> bytes;
};

inline std::vector<Record> splitIntoRecords(const std::vector<Segment>& segments, size_t recordSize)
{
    std::vector<Record> records;
    for (const auto& s : segments)
        for (size_t at = 0; at < s.bytes.size();)
        {
            const uint32_t address = s.address + (uint32_t)at;
            const size_t toBoundary = 0x10000 - (address & 0xFFFF);
            const size_t n = std::min({recordSize, s.bytes.size() - at, toBoundary});
            records.push_back({address, std::vector<uint8_t>(s.bytes.begin() + (long)at,
                                                             s.bytes.begin() + (long)(at + n))});
            at += n;
        }
    return records;
}

inline std::string hexText(const std::vector<Record>& records, const char* newline = "\n")
{
    std::string text;
    int64_t upper = -1;
    for (const auto& r : records)
    {
        if ((int64_t)(r.address >> 16) != upper)
        {
            upper = r.address >> 16;
            text += extendedLinear((uint16_t)upper, newline);
        }
        text += data((uint16_t)r.address, r.bytes, newline);
    }
    return text + ":00000001FF" + newline;
}

// Full-size image for a product: the whole window from its start, a marker at offset 0x100.
inline std::string wholeWindowImage(int productId, size_t recordSize, const char* newline = "\n")
{
    const auto window = ProductCatalogue::firmwareWindow(productId);
    std::vector<uint8_t> bytes(window.end - window.start);
    uint32_t x = 0x12345678;
    for (auto& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    const auto m = marker(ProductCatalogue::productByteForId(productId));
    std::copy(m.begin(), m.end(), bytes.begin() + 0x100);
    return hexText(splitIntoRecords({{window.start, bytes}}, recordSize), newline);
}

// Full path of a program on PATH, or an empty file.
inline juce::File findProgram(const juce::String& name)
{
    for (const auto& dir : juce::StringArray::fromTokens(
             juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", ""))
        if (dir.isNotEmpty())
            if (auto f = juce::File(dir).getChildFile(name); f.existsAsFile())
                return f;
    return {};
}

// Stands in for the device link and the firmware page: a selected product that switches the
// image's window, a connected flag, and a record of what the parser asked for.
class FakeContext : public FirmwareParserContext
{
public:
    FakeContext(FirmwareImage& firmwareImage, int productId) : image(firmwareImage) { select(productId); }

    void select(int productId)
    {
        selected = productId;
        image.setWindowForProduct(productId);
    }

    int getProductIdForSelectedProduct() const override
    {
        return ProductCatalogue::productByteForId(selected);
    }
    bool isSelectedProductConnected() const override { return connected; }
    void changeSelectedProduct(int productId) override
    {
        switchedTo.push_back(productId);
        select(productId);
    }
    void postStatusText(const juce::String& text) override { statuses.add(text); }
    void showProductMismatchWarning(const ProductMismatchWarning& warning,
                                    std::function<void(int)> onClosed) override
    {
        ++warningsShown;
        shownWarning = warning;
        answerWarning = std::move(onClosed);
    }
    void enableDisableFwUpgradeButton(bool enable) override { upgradeButtonEnabled = enable; }

    FirmwareImage& image;
    int selected = ProductCatalogue::kNone;
    bool connected = true;
    std::vector<int> switchedTo;
    juce::StringArray statuses;
    int warningsShown = 0;
    ProductMismatchWarning shownWarning;
    std::function<void(int)> answerWarning;
    bool upgradeButtonEnabled = false;
};
} // namespace HexFixtures
