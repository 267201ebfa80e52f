/*
 * Sets the image's application window, either directly or from the product catalogue, and empties
 * the image.
 */
#include "firmware/core/FirmwareImage.h"

#include <algorithm>

#include "device/protocol/ProductCatalogue.h"

void FirmwareImage::setWindow(uint32_t start, uint32_t end)
{
    fwAppStart = start;
    fwAppEnd = end;
    // Computed in 64 bits, so an end below start gives a negative size instead of wrapping.
    fwAppSize = (int64_t)end - (int64_t)start;
}

void FirmwareImage::setWindowForProduct(int productId)
{
    const auto window = ProductCatalogue::firmwareWindow(productId);
    setWindow(window.start, window.end);
}

void FirmwareImage::clear()
{
    fwImage.resize(kFwImageSize);
    std::fill(fwImage.begin(), fwImage.end(), (uint8_t)0xFF);
    fwSize = 0;
    ++generation;
}
