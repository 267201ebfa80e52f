#pragma once
#include <cstdint>
#include <vector>

// The flat firmware image a HEX file is turned into, with the application window of the selected
// controller. Image offset 0 is flash address fwAppStart; bytes no record wrote stay 0xFF, so the
// last row of an image that ends inside a row goes out padded with 0xFF.
struct FirmwareImage
{
    static constexpr uint32_t kFwImageSize = 524288;

    std::vector<uint8_t> fwImage = std::vector<uint8_t>(kFwImageSize, 0xFF);
    uint32_t fwSize = 0; // bytes to program; 0 = no firmware loaded
    uint32_t fwAppStart = 0;
    uint32_t fwAppEnd = 0; // first address after the application area
    int64_t fwAppSize = 0; // fwAppEnd - fwAppStart; negative for products without a window

    // Changes with every parse that refills the image, so an answer to a question about an
    // older parse can tell that the image is no longer the one it was asked about.
    uint32_t generation = 0;

    void setWindow(uint32_t start, uint32_t end);
    // The window of a product id from the catalogue (all zero for ids without one).
    void setWindowForProduct(int productId);
    // No firmware: every byte 0xFF, fwSize 0.
    void clear();
};
