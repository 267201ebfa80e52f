// Chosen files: two passes over the file, with the switch to the other controller of the
// product when the file was built for it.
#include "firmware/core/HexFileParser.h"

#include "firmware/core/HexLineReader.h"

namespace
{
// Connection timeout for a remote URL, in milliseconds.
constexpr int kUrlTimeoutMs = 10000;

// Resolves url in this order: an absolute path; a path relative to the working directory when url
// has no "://"; a local-file URL; otherwise a network stream. A directory gives null.
std::unique_ptr<juce::InputStream> openHexStream(const juce::String& url)
{
    juce::File file;
    if (juce::File::isAbsolutePath(url))
        file = juce::File(url);
    else if (!url.contains("://"))
        file = juce::File::getCurrentWorkingDirectory().getChildFile(url);
    else if (const juce::URL location(url); location.isLocalFile())
        file = location.getLocalFile();
    else
        return location.createInputStream(
            juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                .withConnectionTimeoutMs(kUrlTimeoutMs));
    if (file.isDirectory())
        return nullptr;
    return file.createInputStream();
}
} // namespace

int HexFileParser::getProdIdFromHexFile(juce::InputStream& stream)
{
    // The first pass places data at absolute addresses, because the window of the right product is
    // not known yet, and it never sets fwSize. Any error, or a missing end-of-file record, gives
    // -1.
    initParser();
    HexLineReader reader(stream);
    std::string_view line;
    while (reader.next(line) == HexLineReader::Status::Line)
    {
        const LineResult result = parseRawLine(line, reader.lineIsAscii(), Placement::AtAbsoluteAddress);
        if (result == LineResult::Completed)
            return getProductIdFromFwBinData();
        if (result != LineResult::Stored)
            return -1;
    }
    return -1;
}

juce::String HexFileParser::parseFirmwareFromHexFile(const juce::String& url)
{
    auto stream = openHexStream(url);
    if (stream == nullptr)
        return HexParserText::cannotOpen;

    // The cast folds -1 into 0xFF, which is reported as Error 8.
    const int fileByte = (uint8_t)getProdIdFromHexFile(*stream);
    if (fileByte == 0xFF)
    {
        image.fwSize = 0;
        return HexParserText::error8;
    }
    const int selectedByte = context.getProductIdForSelectedProduct();
    if (fileByte != selectedByte)
    {
        // A switch requires the selected product's normal firmware to be connected; otherwise the
        // other core is reported as being in bootloader mode, and fwSize stays 0 from the first
        // pass.
        if (const int id = isFirmwareForWyMcuAndQzMcuIsActive(fileByte, selectedByte); id > 0)
        {
            if (!context.isSelectedProductConnected())
                return HexParserText::hostCoreInBootloader;
            context.postStatusText(HexParserText::switchedToWy);
            // Per the context's contract, changeSelectedProduct also sets the image's window, so
            // the second pass places data for the new product.
            context.changeSelectedProduct(id);
        }
        else if (const int mainId = isFirmwareForQzMcuAndWyMcuIsActive(fileByte, selectedByte); mainId > 0)
        {
            if (!context.isSelectedProductConnected())
                return HexParserText::deviceCoreInBootloader;
            context.postStatusText(HexParserText::switchedToQz);
            context.changeSelectedProduct(mainId);
        }
        // Any other difference is asked about once the whole file is loaded.
    }

    // Rewinds for the second pass; if the stream cannot be repositioned, the url is opened again.
    if (!stream->setPosition(0))
    {
        stream = openHexStream(url);
        if (stream == nullptr)
        {
            image.fwSize = 0;
            return HexParserText::cannotOpen;
        }
    }
    return parseSecondPass(*stream, fileByte);
}

juce::String HexFileParser::parseSecondPass(juce::InputStream& stream, int fileProductByte)
{
    // Discards the first pass's absolute-address data before records are placed in the window.
    initParser();
    HexLineReader reader(stream);
    std::string_view line;
    for (;;)
    {
        const auto status = reader.next(line);
        if (status == HexLineReader::Status::End)
        {
            image.fwSize = 0;
            return HexParserText::error10;
        }
        // A line too long for the stream buffer is reported as Error 4.
        const LineResult result = status == HexLineReader::Status::TooLong
                                      ? LineResult::DataLength
                                      : parseRawLine(line, reader.lineIsAscii(), Placement::InWindow);
        if (result == LineResult::Stored)
            continue;
        if (result != LineResult::Completed)
        {
            image.fwSize = 0;
            return textForResult(result);
        }
        // The file's byte is compared with the product selected now, after any switch above.
        if (fileProductByte == context.getProductIdForSelectedProduct())
            return {};
        // The image stays loaded until the user answers; the caller must not wait for that.
        context.showProductMismatchWarning(
            productMismatchWarning(), [img = &image, ctx = &context, generation = image.generation](int r)
            { productMismatchWarningClosed(r, *img, *ctx, generation); });
        // Error 9 is returned at once, before the user answers; callers recognise it by its text.
        return HexParserText::error9;
    }
}
