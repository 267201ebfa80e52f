// Names and tooltips of the product's ports, with the user's renames.
#include "device/core/MidiController.h"

using namespace ProductCatalogue;

namespace
{
// Names are built for products 1 to 4 from the catalogue; any other id (the larger products
// included) is named with the largest product's 24 host slots and 8 virtual cables.
constexpr int kFallbackHostSlots = 24;
constexpr int kFallbackVirtualCables = 8;
constexpr int kLastProductWithOwnCounts = 4;
} // namespace

bool MidiController::hasUsbCHostPorts() const
{
    // Product 4 is the only one treated as having USB-C host ports.
    return selectedProduct == 4;
}

juce::String MidiController::getPortNameAndTootipAtIdx(int portIndex, const juce::String& direction,
                                                       juce::String* tooltip, bool showLumaSlot,
                                                       bool markNotInstalled, bool withCableSuffix,
                                                       bool withSimilarIdx, bool applyRename) const
{
    // With a serial number, the plain name is built by recursion with applyRename false and
    // newlines removed from direction. That name is then looked up among the main component's
    // per-serial properties, and an empty lookup keeps it. The tooltip always comes from the plain
    // pass.
    if (applyRename && serialNumber.isNotEmpty())
    {
        const auto plainDirection = direction.removeCharacters("\n");
        const auto name = getPortNameAndTootipAtIdx(portIndex, plainDirection, tooltip, showLumaSlot,
                                                    markNotInstalled, withCableSuffix, withSimilarIdx, false);
        const auto renamed = mainComponent != nullptr
                                 ? mainComponent->getPropertyValueForSerialNumber(serialNumber, name)
                                 : juce::String();
        return renamed.isNotEmpty() ? renamed : name;
    }

    const auto& S = direction;
    // The direction text picks the side: containing "Out" selects the output half of the records
    // and the "To computer" wording.
    const bool isOut = S.contains("Out");
    const auto* info = mainProduct(selectedProduct);
    const bool ownCounts = info != nullptr && selectedProduct <= kLastProductWithOwnCounts;
    const int nbUsb = ownCounts ? info->nbUsb : kFallbackHostSlots;
    const int nbVirtual = ownCounts ? info->nbVirtual : kFallbackVirtualCables;
    const bool hasLumaSlot = info != nullptr && info->lumaCoreSlot >= 0;
    // The LUMA slot is counted when the product has one and it is installed or showLumaSlot asks
    // for it. It takes the index right after the virtual cables and shifts MIDI jack numbers down
    // by one.
    const bool lumaCounted = hasLumaSlot && (showLumaSlot || lumaCorePresent);
    auto setTooltip = [tooltip](const juce::String& text)
    {
        if (tooltip != nullptr)
            *tooltip = text;
    };

    if (lumaCounted && portIndex == nbUsb + nbVirtual)
    {
        if (tooltip != nullptr)
            *tooltip = TRANS("Optionnal LUMA Core Bluetooth ") + S +
                       (lumaCorePresent ? juce::String() : TRANS("\n\nLUMA Core Not installed"));
        return TRANS("LUMACore BLE ") + S +
               (!lumaCorePresent && markNotInstalled ? TRANS(" (Not installed)") : juce::String());
    }

    if (portIndex >= 0 && portIndex < nbUsb)
    {
        // Output records follow input records by nbUsb: output port 2 with nbUsb 24 reads record
        // 26. Indexes past kConnectedUsbRecords name the slot as empty.
        const int usbIdx = portIndex + (isOut ? nbUsb : 0);
        const _connectedUsbDevInfos* rec =
            usbIdx < kConnectedUsbRecords ? &connectedUsbDevInfos[usbIdx] : nullptr;
        const juce::String devName = rec != nullptr ? juce::String(rec->name) : juce::String();
        if (rec != nullptr && rec->isConnected() && devName.isNotEmpty())
        {
            const int cable = rec->cableIdx + 1;
            const juce::String suffix = withCableSuffix ? "-" + juce::String(cable) : juce::String();
            if (tooltip != nullptr)
            {
                juce::String t =
                    TRANS("Connected ") + TRANS("MIDI ") +
                    (hasUsbCHostPorts() ? TRANS("device to PelvMIDI USB-C Host ")
                                        : TRANS("device to QzMIDI USB-A Host ")) +
                    S + juce::String::formatted(TRANS(" Port %d/%d\n\nDevice: "), portIndex + 1, nbUsb) +
                    devName;
                // All-ones vidPid skips the ids; otherwise the high 16 bits are printed as vendor
                // and the low 16 as product, in hex.
                if (rec->vidPid != 0xFFFFFFFF)
                    t << juce::String::formatted(TRANS("\nVendor Id: %0X\nProduct Id: %0X"),
                                                 (unsigned)(rec->vidPid >> 16),
                                                 (unsigned)(rec->vidPid & 0xFFFF));
                if (S.contains("In"))
                    t << juce::String::formatted(TRANS("\nDevice Output: %d/%d"), cable, (int)rec->cnOutReal)
                      << juce::String::formatted(TRANS("\nBuffer size: %db"), (int)rec->epSizeOut);
                if (isOut)
                    t << juce::String::formatted(TRANS("\nDevice Input: %d/%d"), cable, (int)rec->cnInReal)
                      << juce::String::formatted(TRANS("\nBuffer size: %db"), (int)rec->epSizeIn);
                if (rec->hubId == 0xFF)
                    t << TRANS("\n\nUSB Hub: No hub");
                else
                    t << juce::String::formatted(TRANS("\n\nUSB Hub Id: %d"), (int)rec->hubId)
                      << juce::String::formatted(TRANS("\nHub Port: %d/%d"), (int)rec->hubPort,
                                                 (int)rec->hubNbPorts);
                *tooltip = t;
            }
            juce::String similar;
            // The similar-device index is appended only with firmware support, an index other than
            // 0 and 0xFF, and more than one device with the same vidPid. It is shown from 1, so
            // index 1 on "Keys" with cable suffix gives "Keys(2)-1".
            if (withSimilarIdx && FirmwareGates::hasSimilarDeviceIndex(firmwareVersion) &&
                rec->similarDevIdx != 0xFF && rec->similarDevIdx != 0 &&
                getSimilarDevicesNumberWithVidPid(rec->vidPid) > 1)
                similar = "(" + juce::String(rec->similarDevIdx + 1) + ")";
            return devName + similar + suffix;
        }
        setTooltip(TRANS("No USB ") + TRANS("MIDI ") +
                   (hasUsbCHostPorts() ? TRANS("device connected to QzMIDI USB-C Host ")
                                       : TRANS("device connected to QzMIDI USB-A Host ")) +
                   S + juce::String::formatted(" %d", portIndex + 1));
        // A host slot with no connected named device is named by connector and number from 1.
        return (hasUsbCHostPorts() ? TRANS("USB-C Host ") : TRANS("USB-A Host ")) + S +
               juce::String::formatted(" %d", portIndex + 1);
    }

    if (portIndex >= nbUsb && portIndex < nbUsb + nbVirtual)
    {
        // Virtual cables are numbered from 1: nbUsb 24 and port 26 give "USB-C Virtual Out 3" for
        // direction "Out".
        const int n = portIndex - nbUsb + 1;
        setTooltip(TRANS("USB-C Virtual ") + TRANS("MIDI ") + S + juce::String::formatted(" %d", n) +
                   (isOut ? TRANS(" (To computer USB In)") : TRANS(" (From computer USB Out)")));
        return TRANS("USB-C Virtual ") + S + juce::String::formatted(" %d", n);
    }

    // MIDI jacks are numbered from 1 after host slots, virtual cables and a counted LUMA slot.
    // With nbUsb 4, nbVirtual 8 and the slot counted, port 13 is "MIDI In 1".
    const int n = portIndex - nbUsb - nbVirtual + 1 - (lumaCounted ? 1 : 0);
    const auto name = TRANS("MIDI ") + S + juce::String::formatted(" %d", n);
    setTooltip(name);
    return name;
}
