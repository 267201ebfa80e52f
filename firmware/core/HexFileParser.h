#pragma once
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string_view>

#include "firmware/core/FirmwareImage.h"
#include "firmware/core/FirmwareParserContext.h"

// Turns Intel HEX firmware text into the flat image of the selected controller: checks every
// address against the controller's application window, finds the product identification the
// firmware carries in its data and compares it with the selected product. For a file chosen by
// the user it also recognises a file meant for the other controller of the same product and
// switches the selected product to it. Failures are returned as texts ("" = success).
class HexFileParser
{
public:
    // Outcome of one record.
    enum class LineResult
    {
        Stored,    // data stored, or a record that is not looked at
        Completed, // end-of-file record
        EmptyLine,
        NoColon,
        BaseAddressLength,
        DataLength,
        NotWordMultiple,
        OutOfRange
    };

    HexFileParser(FirmwareImage& image, FirmwareParserContext& context);

    void initParser();
    // One record: "" when stored or ignored, "Completed" for the end-of-file record, else an error.
    juce::String parseSingleFwLine(const juce::String& line);
    // Product byte the firmware carries, or -1 when it has no identification marker.
    int getProductIdFromFwBinData() const;
    // Parses downloaded text. "" when the image is loaded for the selected product.
    juce::String parseFirmwareFromHexString(const juce::String& text);
    // First pass over a chosen file: the product byte it carries, or -1.
    int getProdIdFromHexFile(juce::InputStream& stream);
    // Parses a chosen file (a local path or a URL). "" when the image is loaded.
    juce::String parseFirmwareFromHexFile(const juce::String& url);

    // Product id to switch to when fileByte is the main controller's firmware and selectedByte
    // the device-side controller of the same product, else -1.
    static int isFirmwareForQzMcuAndWyMcuIsActive(int fileByte, int selectedByte);
    // Product id to switch to when fileByte is the device-side controller's firmware and
    // selectedByte the main controller of the same product, else -1.
    static int isFirmwareForWyMcuAndQzMcuIsActive(int fileByte, int selectedByte);

    // Byte-level forms of the String operations above, sharing their rules; no allocation for
    // an ASCII line.
    LineResult parseFwLine(std::string_view line);
    juce::String parseFirmwareFromHexText(std::string_view text);

    static juce::String textForResult(LineResult result);
    static ProductMismatchWarning productMismatchWarning();
    // What closing the mismatch warning does; ignored when the image was parsed again meanwhile.
    static void productMismatchWarningClosed(int result, FirmwareImage& image, FirmwareParserContext& context,
                                             uint32_t imageGeneration);

    uint32_t baseAddress = 0; // extended linear address
    uint32_t writeOffset = 0; // image offset just past the highest data byte stored

private:
    // Chosen files are read twice: first with data at their absolute addresses to find the
    // product byte, then into the window of the (possibly switched) product.
    enum class Placement
    {
        InWindow,
        AtAbsoluteAddress
    };

    LineResult parseRecord(const char* line, size_t length, Placement placement);
    LineResult parseRawLine(std::string_view line, bool ascii, Placement placement);
    juce::String parseSecondPass(juce::InputStream& stream, int fileProductByte);

    FirmwareImage& image;
    FirmwareParserContext& context;
};

// User-visible texts of the parser, compared by callers ("Error 9" has its own warning box).
namespace HexParserText
{
inline constexpr const char* completed = "Completed";
inline constexpr const char* error1 = "Error 1: Empty line";
inline constexpr const char* error2 = "Error 2: Fw Hex line does not start with ':'";
inline constexpr const char* error3 = "Error 3: Line with Base address should be lenght = 2";
inline constexpr const char* error4 = "Error 4: Lenght of line does not match with data lenght";
inline constexpr const char* error5 = "Error 5: Lenght of line is not multiple of word";
inline constexpr const char* error6 = "Error 6: Base address is out of range";
inline constexpr const char* error8 = "Error 8: Product ID Not found in firmware file";
inline constexpr const char* error9 = "Error 9: Product ID in firmware does not match connected product ID";
inline constexpr const char* error10 = "Error 10: Missing last line code 0x01";
inline constexpr const char* cannotOpen = "Error: Cannot create file input stream";
inline constexpr const char* hostCoreInBootloader = "The Host core of your Qz is in bootloader mode, please "
                                                    "upgrade it first with the firmware file for Host core";
inline constexpr const char* deviceCoreInBootloader =
    "The Device core of your Qz is in bootloader mode, please "
    "upgrade it first with the firmware file for Device core";
inline constexpr const char* switchedToWy = "Switched product to Wy device";
inline constexpr const char* switchedToQz = "Switched product to Qz host";
inline constexpr const char* loadedWithWarning = "Firmware file loaded with warning";
inline constexpr const char* mismatchTitle = "Warning";
inline constexpr const char* mismatchMessage = "Product ID in firmware does not match connected product ID, "
                                               "upgrading may result in a bricked product, would you like to "
                                               "upgrade anyway?";
inline constexpr const char* mismatchUpgrade = "Yes: Upgrade anyway";
inline constexpr const char* mismatchCancel = "Cancel";
} // namespace HexParserText
