/*
 * Decodes the device's USB host answers into per-slot records and into descriptor dump text.
 * parseDeviceReport checks a frame's length and its end for the firmware's report layout, then
 * fills or clears connectedUsbDevInfos[usbIdx]. After that it notifies the main component and,
 * after delays, may ask for a hub replug or post the attached devices. The hub check and the
 * similar-device count read those records back over the selected product's USB slots. The two
 * descriptor parsers rebuild bytes or characters from nibble pairs and append formatted text to
 * the dump.
 */
#include "device/core/MidiController.h"

using namespace ProductCatalogue;

namespace
{
uint8_t nibble(uint8_t b)
{
    // Payload bytes carry four bits each, and only the low nibble holds data.
    return b & 0x0F;
}
// A one-nibble field cannot carry 0xFF; its all-ones value stands for "none".
uint8_t nibbleOrNone(uint8_t b)
{
    // For example, 0x3F gives 0xFF and 0x37 gives 0x07.
    return nibble(b) == 0x0F ? 0xFF : nibble(b);
}
} // namespace

int MidiController::parseDeviceReport(int slotIndex)
{
    const uint8_t* b = rxBuffers[slotIndex];
    const int usb = getNbInsOutsMaxUsbOfConnectedDevice();
    // A report needs a selected main product and at least ten bytes, so that b[9], the slot index,
    // can be read.
    if (!isMainProduct(selectedProduct) || slotLength(slotIndex) < 10)
        return Result::CountIndexOrGate;
    const int usbIdx = b[9];
    // Two slot indices per USB port are accepted, and never more than the record array holds. For
    // example, with usb 4, usbIdx 0 to 7 passes.
    if (usbIdx >= 2 * usb || usbIdx >= kConnectedUsbRecords)
        return Result::CountIndexOrGate;

    using namespace FirmwareGates;
    const auto f = firmwareVersion;
    // What marks an empty slot is its device id, not the frame's length: a short frame naming a
    // device is a truncated report, refused, and the device stays on its slot.
    uint8_t idChecksum = 0;
    // idChecksum is kept apart from cs, so the checksum accumulated for the stored fields below
    // starts from zero.
    const bool empty =
        slotLength(slotIndex) >= 15 && getWordFromRxBufferNibbles(10, idChecksum, slotIndex) == 0xFFFFFFFFu;
    // The end position follows the layout: 16 for an empty slot, otherwise 48, 53 or 57 as the
    // firmware gains USB device ports and then the second report layout.
    const int f7 = empty ? 16 : (!hasUsbDevPorts(f) ? 48 : (!hasDeviceReportLayout2(f) ? 53 : 57));
    if (const int r = validateFrameEnd(slotIndex, f7); r != Result::Ok)
        return r;

    auto& rec = connectedUsbDevInfos[usbIdx];
    uint8_t cs = 0;
    // d[k] is b[10 + k], while the offsets passed to the getters count from the start of the
    // frame.
    const uint8_t* d = b + 10;
    if (empty)
    {
        rec.reset();
        // The replug check runs after hubReplugCheckDelayMs, on the records as they stand at that
        // moment rather than on this frame alone.
        callAfterDelay(
            hubReplugCheckDelayMs,
            [this]
            {
                if (checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice())
                    displayAlertWithText(
                        "Please disconnect and reconnect the USB hub to your " + deviceName +
                            "\n\nOne of the connected devices was not using all its USB virtual "
                            "cables, but after your disconnected another device there is some room "
                            "to connect missing virtual cables",
                        true, false);
            });
        if (descriptorDumpActive && mainComponent != nullptr)
            mainComponent->appendDescriptorDumpText("\nIdx " + juce::String(usbIdx) +
                                                    " -> No device connected");
    }
    else
    {
        rec.devId = (int32_t)getWordFromRxBufferNibbles(10, cs, slotIndex);
        rec.hubPort = getByteFromRxBufferNibbles(15, cs, slotIndex);
        rec.hubId = getByteFromRxBufferNibbles(17, cs, slotIndex);
        rec.hubNbPorts = getByteFromRxBufferNibbles(19, cs, slotIndex);
        int namePos = 0;
        if (!hasDeviceReportLayout2(f))
        {
            // In the first layout each cable count is a single nibble (at most 15). cableIdx and
            // epSizeIn are full bytes, and epSizeOut is rebuilt from two nibbles, low nibble
            // first.
            rec.cnOutUsed = nibble(d[11]);
            rec.cnInUsed = nibble(d[12]);
            rec.cnOutReal = nibble(d[13]);
            rec.cnInReal = nibble(d[14]);
            rec.cableIdx = getByteFromRxBufferNibbles(25, cs, slotIndex);
            rec.epSizeIn = getByteFromRxBufferNibbles(27, cs, slotIndex);
            rec.epSizeOut = (uint16_t)(nibble(d[19]) | (nibble(d[20]) << 4));
            namePos = 31;
            if (hasUsbDevPorts(f))
                rec.vidPid = getWordFromRxBufferNibbles(47, cs, slotIndex);
        }
        else
        {
            // In the second layout the used counts take two nibbles each, low nibble first, with
            // inputs before outputs, the reverse of the first layout.
            rec.cnInUsed = (uint8_t)(nibble(d[11]) | (nibble(d[12]) << 4));
            rec.cnOutUsed = (uint8_t)(nibble(d[13]) | (nibble(d[14]) << 4));
            rec.cnInReal = getByteFromRxBufferNibbles(25, cs, slotIndex);
            rec.cnOutReal = getByteFromRxBufferNibbles(27, cs, slotIndex);
            // One nibble of 16 cables: 0xF is the sixteenth, not "none".
            rec.cableIdx = nibble(d[19]);
            if (hasSimilarDeviceIndex(f))
                rec.similarDevIdx = nibbleOrNone(d[20]);
            rec.epSizeIn = getByteFromRxBufferNibbles(31, cs, slotIndex);
            rec.epSizeOut = getByteFromRxBufferNibbles(33, cs, slotIndex);
            namePos = 35;
            rec.vidPid = getWordFromRxBufferNibbles(51, cs, slotIndex);
        }
        // The name is 16 seven-bit characters starting at namePos, and name[16] terminates it.
        for (int i = 0; i < 16; ++i)
            rec.name[i] = (char)(b[namePos + i] & 0x7F);
        rec.name[16] = 0;

        if (descriptorDumpActive && mainComponent != nullptr)
        {
            juce::String line;
            line << "\nIdx " << usbIdx
                 << " -> vid/pid=" << juce::String::toHexString((juce::int64)rec.vidPid).toUpperCase()
                 << " epSize " << juce::String::toHexString((int)rec.epSizeOut).toUpperCase()
                 << " CN In used " << (int)rec.cnInUsed << " CN In real " << (int)rec.cnInReal
                 << " CN Out used " << (int)rec.cnOutUsed << " CN Out real " << (int)rec.cnOutReal << " "
                 << juce::String(rec.name);
            mainComponent->appendDescriptorDumpText(line);
        }
    }

    if (mainComponent != nullptr)
    {
        mainComponent->usbHostSlotReported(usbIdx);
        mainComponent->enableDisableAllUi(true);
    }

    // Only one posting is in flight at a time. deviceReportPending stays set until the delayed
    // call runs, so reports that arrive meanwhile share that one post. A record whose vidPid is
    // all ones is never posted.
    if (!empty && rec.vidPid != 0xFFFFFFFF && !deviceReportPending)
    {
        deviceReportPending = true;
        callAfterDelay(deviceReportPostDelayMs,
                       [this]
                       {
                           if (mainComponent != nullptr)
                               mainComponent->postAttachedDevicesToOrvServer();
                           deviceReportPending = false;
                       });
    }
    return Result::Ok;
}

const UsbDevPortEntry* MidiController::getUsbDevPortsForVidPid(uint32_t vidPid) const
{
    // An all-ones vidPid never matches, even an entry whose word0 is all ones.
    for (const auto& e : snvSettings.usbDevPorts)
        if (e.word0 == vidPid && vidPid != 0xFFFFFFFF)
            return &e;
    return nullptr;
}

int MidiController::getSimilarDevicesNumberWithVidPid(uint32_t vidPid) const
{
    // -1 means the firmware has no similar-device index, and 0 means no main product is selected.
    if (!FirmwareGates::hasSimilarDeviceIndex(firmwareVersion))
        return -1;
    if (!isMainProduct(selectedProduct))
        return 0;
    juce::Array<int32_t> ids;
    // Slots that share a devId are counted once, so the result is the number of distinct connected
    // ids with this vid/pid.
    for (int i = 0; i < getNbInsOutsMaxUsbOfConnectedDevice(); ++i)
        if (connectedUsbDevInfos[i].isConnected() && connectedUsbDevInfos[i].vidPid == vidPid)
            ids.addIfNotAlreadyThere(connectedUsbDevInfos[i].devId);
    return ids.size();
}

bool MidiController::checkIfUsbHubShouldBeDisconnectedReconnectedDueToMissingCnOnDevice() const
{
    if (!isMainProduct(selectedProduct))
        return false;
    const int usb = getNbInsOutsMaxUsbOfConnectedDevice();
    int counted = 0;
    bool verdict = false;
    for (int i = 0; i < usb; ++i)
    {
        const auto& r = connectedUsbDevInfos[i];
        // Slots with no device, or with hubId 0xFF, are neither counted nor checked.
        if (!r.isConnected() || r.hubId == 0xFF)
            continue;
        ++counted;
        if (verdict)
            continue;
        // Disabled cables are the cleared bits of word1: the low 16 bits for outputs, the high 16
        // for inputs. For example, 0xFFFE0007 gives disabledOut 13 and disabledIn 1.
        int disabledIn = 0, disabledOut = 0;
        if (FirmwareGates::hasUsbDevPorts(firmwareVersion))
            if (const auto* mask = getUsbDevPortsForVidPid(r.vidPid))
                for (int bit = 0; bit < 16; ++bit)
                {
                    disabledOut += ((mask->word1 >> bit) & 1u) == 0 ? 1 : 0;
                    disabledIn += ((mask->word1 >> (16 + bit)) & 1u) == 0 ? 1 : 0;
                }
        // A device falls short when used plus disabled cables differ from the real count in either
        // direction.
        if (r.cnInUsed + disabledIn != r.cnInReal || r.cnOutUsed + disabledOut != r.cnOutReal)
            verdict = true;
    }
    // A replug is suggested only when some, but not all, USB slots hold counted devices and at
    // least one of those devices falls short.
    return counted > 0 && counted < usb && verdict;
}

namespace
{
juce::String formatDescriptorBytes(const juce::Array<uint8_t>& bytes)
{
    juce::String text;
    for (int i = 0; i < bytes.size(); ++i)
    {
        // Ten bytes go on each line, each written as "0xNN, ".
        if (i > 0 && i % 10 == 0)
            text << "\n";
        text << "0x" << juce::String::toHexString((int)bytes[i]).paddedLeft('0', 2).toUpperCase() << ", ";
    }
    return text;
}
} // namespace

int MidiController::parseDescriptorBytes(int kind, int slotIndex)
{
    const uint8_t* b = rxBuffers[slotIndex];
    // b[8] is the nibble count, and the frame must end at n + 11. Nibbles pair low first, and a
    // trailing odd nibble is dropped.
    const int n = b[8];
    if (const int r = validateFrameEnd(slotIndex, n + 11); r != Result::Ok)
        return r;
    juce::Array<uint8_t> bytes;
    for (int i = 0; i + 1 < n; i += 2)
        bytes.add((uint8_t)(nibble(b[10 + i]) | (nibble(b[11 + i]) << 4)));
    const auto text = formatDescriptorBytes(bytes);
    if (mainComponent == nullptr)
        return Result::Ok;
    if (kind == QueryKind::DeviceDescriptor)
    {
        mainComponent->appendDescriptorDumpText("\n\nDevice descriptor:\n\n" + text +
                                                "\n\nConfiguration descriptor:\n\n");
        mainComponent->enableDescriptorDumpCopy(true);
        // The device descriptor also writes the configuration descriptor's heading ahead of time,
        // and it ends the dump mode after descriptorDumpEndDelayMs.
        callAfterDelay(descriptorDumpEndDelayMs, [this] { descriptorDumpActive = false; });
    }
    else
    {
        // formatDescriptorBytes breaks lines only before a new line's first byte, so a count that
        // is a multiple of ten gets its closing newline here.
        mainComponent->appendDescriptorDumpText(text + (bytes.size() % 10 == 0 ? "\n" : ""));
    }
    mainComponent->enableDisableAllUi(true);
    return Result::Ok;
}

int MidiController::parseDescriptorText(int kind, int slotIndex)
{
    const uint8_t* b = rxBuffers[slotIndex];
    const int n = b[8];
    if (const int r = validateFrameEnd(slotIndex, n + 11); r != Result::Ok)
        return r;
    juce::String text;
    for (int i = 0; i < n; i += 2)
    {
        // An odd count ends with a half pair: its high nibble would be the checksum.
        const int high = (i + 1 < n) ? nibble(b[11 + i]) : 0;
        const auto c = (juce::juce_wchar)(nibble(b[10 + i]) | (high << 4));
        // NUL characters are left out of the text.
        if (c != 0)
            text += juce::String::charToString(c);
    }
    // Any kind other than the vendor or product string gets the "Info:" prefix.
    const char* prefix = kind == QueryKind::VendorString    ? "\nVendor String: "
                         : kind == QueryKind::ProductString ? "\n\nProduct String: "
                                                            : "\nInfo: ";
    if (mainComponent != nullptr)
    {
        mainComponent->appendDescriptorDumpText(prefix + text + "\n");
        mainComponent->enableDisableAllUi(true);
    }
    return Result::Ok;
}
