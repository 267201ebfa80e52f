/*
 * Turns the device's identification answer into the product selection, firmware versions, serial
 * number and the info text shown to the user. parseSerialNumberFromSysexReceived reads the
 * answering byte, version nibbles, reported product byte and three serial words, then calls
 * changeSelectedProduct. Its 1 or 0 result becomes `connected` in parseQueryAnswer.
 * updateDeviceInfosUi rebuilds the same text from the stored fields, and
 * displayMessFromConnectedDevice turns device error codes into alerts.
 */
#include "device/core/MidiController.h"

using namespace ProductCatalogue;

int MidiController::parseSerialNumberFromSysexReceived(int slotIndex)
{
    const uint8_t* b = rxBuffers[slotIndex];
    const int answering = b[5];
    // A zero answering byte gives 0, which parseQueryAnswer treats as a connected bootloader.
    const bool identified = answering != 0;
    const int answeringId = productIdForByte(answering);

    juce::String name;
    // The name comes from the main product's display name, or else from the device-side name of
    // the main product the id belongs to.
    if (const auto* info = mainProduct(answeringId))
        name = info->displayName;
    else if (const auto* dev = mainProduct(mainProductOf(answeringId)))
        name = dev->deviceSideName;

    const int minor = b[9] & 0x0F;
    const int major = b[10] & 0x0F;
    const juce::String versionText = juce::String(major) + "." + juce::String(minor);
    hostFirmwareText = versionText;
    // The version comes from two low nibbles, major in b[10] and minor in b[9]. For example, b[9]
    // 0x01 and b[10] 0x03 give "3.1".
    firmwareVersion = FirmwareVersion::fromReported(versionText.getFloatValue());

    // The product byte is built from two nibbles, the high one in b[12]. For example, b[11] 0x05
    // and b[12] 0x02 give 0x25. A value of 0xFF keeps the current selection.
    const int reportedByte = ((b[12] & 0x0F) << 4) + (b[11] & 0x0F);
    int productId = selectedProduct;
    if (reportedByte != 0xFF)
        productId = productIdForByte(reportedByte);
    // The device firmware fields change only on a device-side report, while the host text and
    // firmwareVersion are set on every answer.
    if (isDeviceSideByte(reportedByte))
    {
        deviceFirmwareText = versionText;
        deviceFirmwareVersion = firmwareVersion;
    }

    uint8_t cs = 0;
    const uint32_t w0 = getWordFromRxBufferNibbles(13, cs, slotIndex);
    const uint32_t w1 = getWordFromRxBufferNibbles(18, cs, slotIndex);
    const uint32_t w2 = getWordFromRxBufferNibbles(23, cs, slotIndex);
    // Each word becomes eight zero-padded hex digits, 24 digits in all.
    const juce::String serial = juce::String::toHexString((juce::int64)w0).paddedLeft('0', 8).toUpperCase() +
                                juce::String::toHexString((juce::int64)w1).paddedLeft('0', 8).toUpperCase() +
                                juce::String::toHexString((juce::int64)w2).paddedLeft('0', 8).toUpperCase();

    const juce::String deviceLines = "\nDevice Firmware: V" + deviceFirmwareText +
                                     (deviceFwIsBeta ? " (beta)\nSerial: " : "\nSerial: ") + serial;
    juce::String text;
    if (!identified)
    {
        // For a bootloader answer the name follows the reported product. A device-side id takes
        // the name of the product six ids below it, with a "-DEV" suffix.
        if (isMainProduct(productId))
            name = "ORV " + juce::String(mainProduct(productId)->deviceSideName) + " Bootloader";
        else if (isDeviceSideProduct(productId))
            name = "ORV " + juce::String(mainProduct(productId - 6)->deviceSideName) + "-DEV Bootloader";
        else
            name = "Unknown product ! Please select one in Settings panel";
        text = name + deviceLines;
    }
    else if (isDeviceSideProduct(answeringId))
    {
        text = name + deviceLines;
    }
    else
    {
        // The host line uses the version just parsed. The device line uses the stored device text,
        // which may come from an earlier device-side answer.
        text = name + "\nDevice Firmware: V" + deviceFirmwareText + (deviceFwIsBeta ? " (beta)" : "") +
               "\nHost Firmware: V" + juce::String(major) + "." + juce::String(minor) +
               (hostFwIsBeta ? " (beta)" : "") + "\nSerial: " + serial;
    }

    deviceName = name;
    // The selection changes only after the text is built from productId.
    changeSelectedProduct(productId);
    serialNumber = serial;
    postMessageExternal(DeviceInfo, text);
    return identified ? 1 : 0;
}

void MidiController::updateDeviceInfosUi()
{
    // Nothing is posted until all four texts are known and the firmware supports the refresh.
    if (deviceName.isEmpty() || serialNumber.isEmpty() || deviceFirmwareText.isEmpty() ||
        hostFirmwareText.isEmpty() || !FirmwareGates::hasInformationRefresh(firmwareVersion))
        return;
    juce::String text;
    // The host line appears only while connected to a main product.
    if (connected != 0 && isMainProduct(selectedProduct))
        text = deviceName + "\nDevice Firmware: V" + deviceFirmwareText + (deviceFwIsBeta ? " (beta)" : "") +
               "\nHost Firmware: V" + hostFirmwareText + (hostFwIsBeta ? " (beta)" : "") +
               "\nSerial: " + serialNumber;
    else
        text = deviceName + "\nDevice Firmware: V" + deviceFirmwareText +
               (deviceFwIsBeta ? " (beta)\nSerial: " : "\nSerial: ") + serialNumber;
    postMessageExternal(DeviceInfo, text);
}

void MidiController::displayMessFromConnectedDevice(int code)
{
    juce::String text;
    switch (code)
    {
    case 2:
        text = "A memory alloction occured while connecting a new device\n\nPlease report this information "
               "to ORV "
               "support";
        break;
    case 3:
    case 8:
        text = "An error occured while getting configuration descriptor of the connected device\n\nPlease "
               "report "
               "this information to ORV support";
        break;
    case 4:
    case 9:
        text = "An error occured while setting configuration descriptor of the connected device\n\nPlease "
               "report "
               "this information to ORV support";
        break;
    case 5:
    case 10:
        text = "An error occured while parsing configuration descriptor of the connected device\n\nPlease "
               "report "
               "this information to ORV support";
        break;
    case 0:
    case 1:
    case 6:
    case 7:
        text = "The connected device cannot be recognized\n\nYou can try to connect it through a USB hub to "
               "see if "
               "this helps";
        break;
    // Codes outside these groups raise no alert.
    default:
        return;
    }
    postMessageExternal(AlertInfo, text);
}
