/*
 * Panel that edits the USB host port reservation table in the MidiController settings image: each
 * of nbUsb() In slots and nbUsb() Out slots names a device (VID/PID plus a similar-device index)
 * and one of its cables. Entries are indexed by usbIdx, In slots at 0..n-1 and Out slots at
 * n..2n-1, and the same layout is used for the connected device list. The table is read back by
 * updatePortReservationUiFromStruct, while a user edit runs through comboBoxChanged,
 * afterLineChanged and the StructFromUi methods, which write the entry and queue it for the
 * router's write. Devices seen before are remembered in host properties under "VidPid::" keys, and
 * layOut places each line beside its router row.
 */
#include "ports/ui/UsbPortsReservation.h"

#include "device/core/MidiController.h"
#include "device/protocol/ProtocolTypes.h"
#include "device/ui/PageProtocol.h"
#include "ports/ui/RouterListCommon.h"

#include <algorithm>

using namespace UsbPortReservationRules;

namespace
{
MidiController& link()
{
    return *MidiController::getInstance();
}
constexpr int kNumberWidth = 22, kCableWidth = 48, kLineHeight = 24;
constexpr int kMinDeviceWidth = 64, kMaxDeviceWidth = 240;
constexpr int kColumnGap = 8;
// Cable combo IDs start at 1 because ID 0 means no selection in a ComboBox; cable c has ID c + 1,
// e.g. cable 0 is ID 1.
constexpr int kFirstCableId = 1;
} // namespace

// Lines are added hidden through addChildComponent; only createUiFromSelectedProduct and layOut
// make them visible.
UsbPortsReservation::UsbPortsReservation(RouterListCommon* r, PageHost* h) : router(r), host(h)
{
    setName("UsbPortsReservation");
    setComponentID("UsbPortsReservation");
    const auto label = [this](juce::Label& l, const juce::String& id, const juce::String& text)
    {
        l.setComponentID(id);
        l.setText(text, juce::dontSendNotification);
        l.setColour(juce::Label::textColourId, juce::Colours::white);
        l.setJustificationType(juce::Justification::centred);
        addAndMakeVisible(l);
    };
    label(title, "labelReservationTitle", TRANS("USB Host Ports reservation"));
    title.setFont(juce::Font(15.0f, juce::Font::bold));
    label(inputsLabel, "labelReservationInputs", TRANS("Inputs"));
    label(outputsLabel, "labelReservationOutputs", TRANS("Outputs"));
    label(message, "labelReservationMessage", "-");
    message.setColour(juce::Label::textColourId, juce::Colours::orange);
    label(unconnectedLabel, "labelUnconnectedPorts", TRANS("Unconnected ports"));
    unconnectedLabel.setVisible(false);
    resetAll.setButtonText(TRANS("Reset all"));
    resetAll.setComponentID("buttonResetAllReservations");
    resetAll.setTooltip(TRANS("Click to reset all USB ports reservation"));
    autoReserve.setButtonText(TRANS("Auto reserve"));
    autoReserve.setComponentID("buttonAutoReserve");
    autoReserve.setTooltip(TRANS("Click to automatically reserve all connected devices"));
    showAll.setButtonText(TRANS("Show all"));
    showAll.setName("Show All");
    showAll.setComponentID("Show All");
    showAll.setTooltip(TRANS("Check this box to show all reserved ports"));
    // Only the three buttons are registered here; the combo boxes register in setUpLine.
    for (juce::Button* b : {(juce::Button*)&resetAll, (juce::Button*)&autoReserve, (juce::Button*)&showAll})
    {
        b->addListener(this);
        addAndMakeVisible(b);
    }
    // All kSlots lines are built up front, even when the product has fewer USB ports, so later
    // changes only show or hide them.
    for (int s = 0; s < kSlots; ++s)
    {
        setUpLine(ins[(size_t)s], true, s);
        setUpLine(outs[(size_t)s], false, s);
    }
    setSize(kWidth, kHeight);
}

UsbPortsReservation::~UsbPortsReservation() = default;

// Component IDs carry the side and the zero-based slot while the number shows slot + 1; all 16
// cable items are added to every line, and which are enabled is decided later in
// fillDeviceChooserWith.
void UsbPortsReservation::setUpLine(SlotLine& line, bool input, int slot)
{
    const juce::String side = input ? "In" : "Out";
    line.number.setComponentID("reservationNumber" + side + juce::String(slot));
    line.number.setText(juce::String::formatted("%d", slot + 1), juce::dontSendNotification);
    line.number.setTooltip(input ? TRANS("Internal reserved input port number")
                                 : TRANS("Internal reserved output port number"));
    line.number.setColour(juce::Label::textColourId, juce::Colours::white);
    line.number.setJustificationType(juce::Justification::centredRight);
    line.number.setBorderSize({});
    addChildComponent(line.number);
    line.device.setComponentID("reservationDevice" + side + juce::String(slot));
    line.device.setTooltip(input
                               ? TRANS("Select the USB device for which this input port will be reserved")
                               : TRANS("Select the USB device for which this output port will be reserved"));
    line.device.addListener(this);
    addChildComponent(line.device);
    line.cable.setComponentID("reservationCable" + side + juce::String(slot));
    for (int c = 0; c < 16; ++c)
        line.cable.addItem(juce::String(c + 1), kFirstCableId + c);
    line.cable.setTooltip(
        input ? TRANS("Select the USB device Cable Number (CN) for which this input port will be reserved")
              : TRANS("Select the USB device Cable Number (CN) for which this output port will be reserved"));
    line.cable.addListener(this);
    addChildComponent(line.cable);
}

// The controller's count is clamped to 0..kSlots so it can index the fixed line arrays; e.g. a
// count of -1 gives no lines.
int UsbPortsReservation::nbUsb() const
{
    return std::clamp(link().getNbInsOutsMaxUsbOfConnectedDevice(), 0, (int)kSlots);
}

// ---- Building --------------------------------------------------------------------------------------

void UsbPortsReservation::createUiFromSelectedProduct()
{
    // Rebuilds for the current product: title by host port type, visibility by slot count, each
    // line from its table entry, then a full layout.
    const int n = nbUsb();
    title.setText(link().hasUsbCHostPorts() ? TRANS("USB-C Host Ports reservation")
                                            : TRANS("USB-A Host Ports reservation"),
                  juce::dontSendNotification);
    for (int s = 0; s < kSlots; ++s)
        for (auto* line : {&ins[(size_t)s], &outs[(size_t)s]})
        {
            line->number.setVisible(s < n);
            line->device.setVisible(s < n);
            line->cable.setVisible(s < n);
        }
    // The table is the truth: every line shows its entry again (after reads, reports and resets).
    for (int usbIdx = 0; usbIdx < 2 * n; ++usbIdx)
        updatePortReservationUiFromStruct(usbIdx);
    layOut(0);
}

// Refills one device chooser while keeping its selection: the selected VID/PID, similar index and
// cable ID are read before fillDeviceChooserWith clears the box.
void UsbPortsReservation::fillDeviceChooser(bool input, int slot)
{
    if (slot < 0 || slot >= nbUsb())
        return;
    const auto& line = (input ? ins : outs)[(size_t)slot];
    fillDeviceChooserWith(input, slot, line.device.getSelectedUsbVidPidInt(),
                          line.device.getSelectedSimilarDeviceInt(), line.cable.getSelectedId());
}

// The chooser is cleared and rebuilt in up to three parts: connected devices, remembered devices,
// and the stored entry's device when neither of those was selected. A selectedVidPid of -1 means
// no device; the first matching item is selected, its cable restored and only cables the device
// really has left enabled.
void UsbPortsReservation::fillDeviceChooserWith(bool input, int slot, int64_t selectedVidPid,
                                                int selectedSimilar, int cableId)
{
    auto& mc = link();
    const int n = nbUsb();
    if (slot < 0 || slot >= n)
        return;
    auto& line = (input ? ins : outs)[(size_t)slot];
    auto& chooser = line.device;
    chooser.clearComboBox();
    // Enables cable IDs 1..count and greys the rest; e.g. count 4 leaves cables 1 to 4 choosable
    // and 5 to 16 greyed.
    const auto enableCables = [&](int count)
    {
        for (int c = 0; c < 16; ++c)
            line.cable.setItemEnabled(kFirstCableId + c, c < count);
    };
    // Without the similar-device firmware, identical devices are one choice.
    const bool bySimilar = FirmwareGates::hasSimilarDeviceIndex(mc.firmwareVersion);
    // Without the firmware gate every index matches; with it, kNoSimilar on either side acts as a
    // wildcard.
    const auto similarMatches = [&](int a, int b)
    { return !bySimilar || a == b || a == kNoSimilar || b == kNoSimilar; };
    bool selected = false;
    // A device's output cables feed host In slots, its input cables host Out slots.
    const int first = input ? 0 : n;
    bool heading = false;
    for (int usbIdx = first; usbIdx < first + n; ++usbIdx)
    {
        const auto& r = mc.connectedUsbDevInfos[usbIdx];
        const juce::String name(juce::String::fromUTF8(r.name, (int)strnlen(r.name, sizeof(r.name))));
        // Records not connected or with an empty name are skipped, and the heading is added only
        // once something is listed.
        if (!r.isConnected() || name.isEmpty())
            continue;
        if (!heading)
        {
            chooser.addSectionHeading(TRANS("Connected devices"));
            heading = true;
        }
        chooser.addItemWithNameAndVidPidAndSimilarDevIdx(0, name, r.vidPid, r.similarDevIdx,
                                                         mc.getSimilarDevicesNumberWithVidPid(r.vidPid));
        // Only the first match is selected; once selected is true, a second identical device does
        // not move the selection.
        if (!selected && selectedVidPid == (int64_t)r.vidPid &&
            similarMatches(selectedSimilar, r.similarDevIdx))
        {
            selected = chooser.setSelectedUsbDeviceWithVidPidAndSimilarDevIdx(r.vidPid, r.similarDevIdx) > 0;
            line.cable.setSelectedId(cableId, juce::dontSendNotification);
            // In slots use the device's output cable count, Out slots its input count.
            enableCables(input ? r.cnOutReal : r.cnInReal);
        }
    }
    bool previousHeading = false;
    // Remembered devices are listed without a similar index, and one that is also connected
    // appears in both sections.
    for (const auto& id : getPropertyAllVidPids())
    {
        const auto remembered = getPropertyDeviceNameValueForVidPid(id);
        if (!remembered)
            continue;
        if (!previousHeading)
        {
            chooser.addSectionHeading(TRANS("Previous connected devices"));
            previousHeading = true;
        }
        // Keys hold the VID/PID as decimal text; e.g. key 305419896 gives 0x12345678.
        const auto vidPid = (uint32_t)id.getLargeIntValue();
        chooser.addItemWithNameAndVidPidAndSimilarDevIdx(0, remembered->name, vidPid, kNoSimilar, 0);
        if (!selected && selectedVidPid == (int64_t)vidPid)
        {
            selected = chooser.setSelectedUsbDeviceWithVidPidAndSimilarDevIdx(vidPid, selectedSimilar) > 0;
            line.cable.setSelectedId(cableId, juce::dontSendNotification);
            enableCables(input ? remembered->cnOut : remembered->cnIn);
        }
    }
    // With no device wanted, the first item is selected and the cable chooser is cleared and
    // disabled.
    if (selectedVidPid < 0)
    {
        chooser.setSelectedId(1, juce::dontSendNotification);
        line.cable.setSelectedId(0, juce::dontSendNotification);
        line.cable.setEnabled(false);
    }
    // Maps the slot back to its table entry; e.g. with n = 4, Out slot 1 is entry 5.
    const int usbIdx = input ? slot : n + slot;
    const auto& entry = mc.snvSettings.usbPortReservation[usbIdx];
    if (!selected && entry.word != kNoDevice)
    {
        // A reservation for a device that is neither connected nor remembered still shows.
        if (!previousHeading)
            chooser.addSectionHeading(TRANS("Previous connected devices"));
        // The similar index sits above the low byte of value and the cable in the low byte; e.g.
        // value 0x0203 means similar index 2 and cable 3 (shown as 4). Without the firmware gate
        // the index is taken as 0.
        const int similar = FirmwareGates::hasSimilarDeviceIndex(mc.firmwareVersion) ? entry.value >> 8 : 0;
        const auto remembered = getPropertyDeviceNameValueForVidPid(juce::String((juce::uint64)entry.word));
        juce::String text = remembered ? remembered->name : unknownDeviceText(entry.word);
        // A non-zero index is shown one-based after the name, e.g. index 1 shows (2); a device not
        // remembered gets unknownDeviceText instead.
        if (remembered && similar != 0)
            text << "(" << (similar + 1) << ")";
        chooser.addItemWithNameAndVidPidAndSimilarDevIdx(0, text, entry.word, similar, 0);
        // This entry is selected only when a device was asked for; all 16 cables are enabled
        // because its real cable counts are not known here.
        if (selectedVidPid >= 0)
        {
            chooser.setSelectedUsbDeviceWithVidPidAndSimilarDevIdx(entry.word, similar);
            line.cable.setSelectedId(cableId, juce::dontSendNotification);
            enableCables(16);
        }
    }
    // The clear entry always comes last; picking it is handled in comboBoxChanged.
    chooser.addClearListEntry();
}

// A negative slot refreshes every In chooser, otherwise only that one.
void UsbPortsReservation::updateUsbHostPortNamesIn(int slot)
{
    for (int s = (slot < 0 ? 0 : slot); s < (slot < 0 ? nbUsb() : slot + 1); ++s)
        fillDeviceChooser(true, s);
}

void UsbPortsReservation::updateUsbHostPortNamesOut(int slot)
{
    for (int s = (slot < 0 ? 0 : slot); s < (slot < 0 ? nbUsb() : slot + 1); ++s)
        fillDeviceChooser(false, s);
}

// Shows entry usbIdx: a word of kNoDevice becomes no device (-1), and the cable byte becomes combo
// ID cable + 1, or 0 when it is 16 or more. Cables stay locked while connectedMode is not 0, and
// the router's lock icon is on only with both a device and a cable; the checks run last so the
// message follows the table.
void UsbPortsReservation::updatePortReservationUiFromStruct(int usbIdx)
{
    auto& mc = link();
    const int n = nbUsb();
    if (usbIdx < 0 || usbIdx >= 2 * n)
        return;
    const bool input = usbIdx < n;
    const int slot = input ? usbIdx : usbIdx - n;
    auto& line = (input ? ins : outs)[(size_t)slot];
    const auto& entry = mc.snvSettings.usbPortReservation[usbIdx];
    const int similar = FirmwareGates::hasSimilarDeviceIndex(mc.firmwareVersion) ? entry.value >> 8 : 0;
    const int cable = entry.value & 0xFF;
    fillDeviceChooserWith(input, slot, entry.word == kNoDevice ? -1 : (int64_t)entry.word, similar,
                          cable < 16 ? kFirstCableId + cable : 0);
    const bool hasDevice = line.device.getSelectedUsbVidPidInt() >= 0;
    line.cable.setSelectedId(hasDevice && cable < 16 ? kFirstCableId + cable : 0, juce::dontSendNotification);
    line.cable.setEnabled(hasDevice && connectedMode == 0);
    if (router != nullptr)
    {
        const bool locked = hasDevice && line.cable.getSelectedId() > 0;
        input ? router->updatePortReservationIconAtInIdx(slot, locked)
              : router->updatePortReservationIconAtOutIdx(slot, locked);
    }
    (void)(checkUsbReservedInPorts() && checkUsbReservedOutPorts());
}

// ---- Editing ---------------------------------------------------------------------------------------

void UsbPortsReservation::comboBoxChanged(juce::ComboBox* box)
{
    // Finds the line that owns the box; a device change first refills that chooser, keeping the
    // pick, and a cable change writes at once.
    for (int s = 0; s < nbUsb(); ++s)
        for (bool input : {true, false})
        {
            auto& line = (input ? ins : outs)[(size_t)s];
            if (box == &line.device)
            {
                if (line.device.isClearListEntrySelected())
                {
                    // Forgetting the remembered devices keeps every reservation.
                    clearPropertyAllVidPids();
                    // Every line is rebuilt from the table, since the remembered part of each
                    // chooser has just been emptied.
                    for (int usbIdx = 0; usbIdx < 2 * nbUsb(); ++usbIdx)
                        updatePortReservationUiFromStruct(usbIdx);
                    return;
                }
                fillDeviceChooser(input, s);
                return afterLineChanged(input, s);
            }
            if (box == &line.cable)
                return afterLineChanged(input, s);
        }
}

// The cable is cleared when the device is, so the entry written next carries no cable; the
// reservation button is enabled only when both columns pass the checks.
void UsbPortsReservation::afterLineChanged(bool input, int slot)
{
    auto& line = (input ? ins : outs)[(size_t)slot];
    const bool hasDevice = line.device.getSelectedUsbVidPidInt() >= 0;
    line.cable.setEnabled(hasDevice);
    if (!hasDevice)
        line.cable.setSelectedId(0, juce::dontSendNotification);
    if (router != nullptr)
    {
        const bool locked = hasDevice && line.cable.getSelectedId() > 0;
        input ? router->updatePortReservationIconAtInIdx(slot, locked)
              : router->updatePortReservationIconAtOutIdx(slot, locked);
        router->enableDisablePortReservationButton(checkUsbReservedInPorts() && checkUsbReservedOutPorts());
    }
    input ? updatePortReservationInStructFromUi(slot) : updatePortReservationOutStructFromUi(slot);
    showLinesTheMessageNames();
}

void UsbPortsReservation::showLinesTheMessageNames()
{
    // A failing check may name a slot without a device, whose line only "Show all" lists: list
    // them, or the user would be told to mend a line they cannot see.
    if (showAll.getToggleState() || (checkUsbReservedInPorts() && checkUsbReservedOutPorts()))
        return;
    // Turns Show all on only if some slot that has no router row beside it holds a device; the
    // failing check has already left its text in message.
    for (int s = 0; s < nbUsb(); ++s)
        for (const auto* line : {&ins[(size_t)s], &outs[(size_t)s]})
            if (!line->besideRow && line->device.getSelectedUsbVidPidInt() >= 0)
                return setShowAllState(true);
}

// Builds one Line per slot for the rules; a slot without a device keeps Line's defaults, and a
// cable ID of 0 gives cable -1.
std::vector<Line> UsbPortsReservation::columnLines(bool input) const
{
    std::vector<Line> lines;
    for (int s = 0; s < nbUsb(); ++s)
    {
        const auto& l = (input ? ins : outs)[(size_t)s];
        Line line;
        const auto v = l.device.getSelectedUsbVidPidInt();
        if (v >= 0)
        {
            line.vidPid = (uint32_t)v;
            line.similarIdx = l.device.getSelectedSimilarDeviceInt();
            line.cable = l.cable.getSelectedId() - kFirstCableId;
        }
        lines.push_back(line);
    }
    return lines;
}

// Writes the UI line into the table entry through entryFromLine, then queues that entry; all lines
// are built to read one.
void UsbPortsReservation::updatePortReservationInStructFromUi(int slot)
{
    if (slot < 0 || slot >= nbUsb())
        return;
    const auto line = columnLines(true)[(size_t)slot];
    auto& e = link().snvSettings.usbPortReservation[slot];
    entryFromLine(line, link().firmwareVersion, e.word, e.value);
    updateDeviceWithPortReservation(slot);
}

// Out slot s is stored at entry n + s.
void UsbPortsReservation::updatePortReservationOutStructFromUi(int slot)
{
    if (slot < 0 || slot >= nbUsb())
        return;
    const auto line = columnLines(false)[(size_t)slot];
    auto& e = link().snvSettings.usbPortReservation[nbUsb() + slot];
    entryFromLine(line, link().firmwareVersion, e.word, e.value);
    updateDeviceWithPortReservation(nbUsb() + slot);
}

// Only queues the entry and marks the router's button to apply it; nothing is sent here.
void UsbPortsReservation::updateDeviceWithPortReservation(int usbIdx)
{
    if (usbIdx < 0 || usbIdx >= 2 * nbUsb())
        return;
    link().queueSettingIndex(SettingCategory::UsbPortReservation, (uint8_t)usbIdx);
    if (router != nullptr)
    {
        router->setTitleOnPortReservationButton(TRANS("Apply ports reservation"));
        router->refreshFullSettingsSummary();
    }
}

// Both checks write into the same message label; callers chain In then Out with &&, so the label
// ends with the first failing column's text, or empty when both pass.
bool UsbPortsReservation::checkUsbReservedInPorts()
{
    const auto text = checkReservedPorts(columnLines(true), true, link().firmwareVersion);
    message.setText(text, juce::dontSendNotification);
    return text.isEmpty();
}

bool UsbPortsReservation::checkUsbReservedOutPorts()
{
    const auto text = checkReservedPorts(columnLines(false), false, link().firmwareVersion);
    message.setText(text, juce::dontSendNotification);
    return text.isEmpty();
}

// Run when the panel closes: on a failed check it holds the queued entries and returns false;
// otherwise it starts the router's write timer if any reservation entry is queued.
bool UsbPortsReservation::UpdateDeviceWithAllModifiedPortReservation()
{
    if (!checkUsbReservedInPorts() || !checkUsbReservedOutPorts())
    {
        // The panel was closed another way than by its button (an input of the MIDI side, a
        // port panel): its edits stay in the image, but out of the queue, or the next write of
        // any page would carry the entries the checks refused. They are queued again when the
        // panel opens.
        auto& mc = link();
        // Entries are only moved aside while the controller awaits no answer; otherwise the queue
        // is left as it is.
        if (!mc.isWaitingForAnswer())
        {
            // Each index is held once, even across several closes.
            for (auto usbIdx : mc.getQueuedEntries(SettingCategory::UsbPortReservation))
                if (std::find(heldEntries.begin(), heldEntries.end(), usbIdx) == heldEntries.end())
                    heldEntries.push_back(usbIdx);
            mc.clearQueueRow(SettingCategory::UsbPortReservation);
        }
        return false;
    }
    if (router != nullptr && !link().getQueuedEntries(SettingCategory::UsbPortReservation).empty())
    {
        router->usbPortsChangePending = true;
        router->startTimer(router->writeDelayMs);
    }
    return true;
}

// Run when the panel opens again: each held index is queued again and the button state follows the
// checks.
void UsbPortsReservation::requeueHeldEntries()
{
    if (heldEntries.empty())
        return;
    for (auto usbIdx : heldEntries)
        updateDeviceWithPortReservation(usbIdx);
    heldEntries.clear();
    if (router != nullptr)
        router->enableDisablePortReservationButton(checkUsbReservedInPorts() && checkUsbReservedOutPorts());
}

// Held entries are dropped first so an old held edit cannot come back; resetAll returns the
// indices it reset, which are queued only when writing.
void UsbPortsReservation::initDefault(bool writeToDevice)
{
    heldEntries.clear();
    if (router != nullptr)
        router->setTitleOnPortReservationButton({});
    message.setText({}, juce::dontSendNotification);
    for (int usbIdx : UsbPortReservationRules::resetAll(link()))
        if (writeToDevice)
            link().queueSettingIndex(SettingCategory::UsbPortReservation, (uint8_t)usbIdx);
    for (int usbIdx = 0; usbIdx < 2 * nbUsb(); ++usbIdx)
        updatePortReservationUiFromStruct(usbIdx);
}

void UsbPortsReservation::resetButtonClicked()
{
    initDefault(true);
    if (router != nullptr)
        router->enableDisablePortReservationButton(checkUsbReservedInPorts() && checkUsbReservedOutPorts());
}

// Each index autoReserve filled is queued, then every line is rebuilt from the table.
void UsbPortsReservation::autoReserveAllConnectedDevices()
{
    for (int usbIdx : UsbPortReservationRules::autoReserve(link()))
        updateDeviceWithPortReservation(usbIdx);
    for (int usbIdx = 0; usbIdx < 2 * nbUsb(); ++usbIdx)
        updatePortReservationUiFromStruct(usbIdx);
}

// Mode 0 allows editing; without a connection the mode is forced to 1 and everything locks. Auto
// reserve also needs at least one slot with a router row beside it.
void UsbPortsReservation::enableDisableAllUi(int mode)
{
    connectedMode = link().isConnected() ? mode : 1;
    const bool on = connectedMode == 0;
    resetAll.setEnabled(on);
    bool besideRow = false;
    for (int s = 0; s < kSlots; ++s)
        for (auto* line : {&ins[(size_t)s], &outs[(size_t)s]})
        {
            line->device.setEnabled(on && s < nbUsb());
            line->cable.setEnabled(on && s < nbUsb() && line->device.getSelectedUsbVidPidInt() >= 0);
            besideRow = besideRow || (s < nbUsb() && line->besideRow);
        }
    autoReserve.setEnabled(on && besideRow);
}

// ---- Remembered devices -----------------------------------------------------------------------------

void UsbPortsReservation::setPropertyDeviceNameValueForVidPid(const juce::String& vidPidText,
                                                              const juce::String& name, int cnIn, int cnOut)
{
    // Stored under "VidPid::" plus vidPidText; without a host nothing is remembered.
    if (host != nullptr)
        host->setPropertyValue("VidPid::" + vidPidText, rememberedDeviceValue(name, cnIn, cnOut));
}

std::optional<RememberedDevice>
UsbPortsReservation::getPropertyDeviceNameValueForVidPid(const juce::String& vidPidText) const
{
    // A missing host or an empty key reads as no remembered device.
    if (host == nullptr || vidPidText.isEmpty())
        return std::nullopt;
    return parseRememberedDevice(host->getPropertyValue("VidPid::" + vidPidText));
}

juce::StringArray UsbPortsReservation::getPropertyAllVidPids() const
{
    return host != nullptr ? rememberedVidPids(host->getPropertyKeys()) : juce::StringArray();
}

// Removes only keys listed by rememberedVidPids; other host properties stay.
void UsbPortsReservation::clearPropertyAllVidPids()
{
    if (host != nullptr)
        for (const auto& id : getPropertyAllVidPids())
            host->removePropertyValue("VidPid::" + id);
}

// ---- Layout ----------------------------------------------------------------------------------------

void UsbPortsReservation::setShowAllState(bool all)
{
    // Set without notification, so buttonClicked does not lay out a second time.
    showAll.setToggleState(all, juce::dontSendNotification);
    layOut(0);
}

// Places each slot's line centred on its router row; slots with no row (Y -1) are hidden here and
// listed by showHideAllPorts only with Show all. bottom starts at 48, under the column labels, and
// the message, buttons and unconnected list follow below the lowest line.
void UsbPortsReservation::layOut(int panelTop)
{
    const int n = nbUsb();
    int bottom = 48;
    for (int s = 0; s < n; ++s)
        for (bool input : {true, false})
        {
            auto& line = (input ? ins : outs)[(size_t)s];
            const int rowY =
                router != nullptr ? (input ? router->getInputRowY(s) : router->getOutputRowY(s)) : -1;
            line.besideRow = rowY >= 0;
            const juce::String rowText =
                router != nullptr ? router->getHostRowText(input, s) : juce::String();
            line.number.setTooltip(
                line.besideRow
                    ? rowText +
                          juce::String::formatted(input ? TRANS(" is attached to internal input port %d/%d")
                                                        : TRANS(" is attached to internal output port %d/%d"),
                                                  s + 1, n)
                    : juce::String::formatted(input
                                                  ? TRANS("No device attached to internal input port %d/%d")
                                                  : TRANS("No device attached to internal output port %d/%d"),
                                              s + 1, n));
            // e.g. a row at Y 120 with panelTop 0 gives lineY 108, so the 24 px line is centred on
            // the row.
            const int lineY = rowY - panelTop - kLineHeight / 2;
            placeLine(line, input, lineY);
            for (juce::Component* c : {(juce::Component*)&line.number, (juce::Component*)&line.device,
                                       (juce::Component*)&line.cable})
                c->setVisible(line.besideRow);
            if (line.besideRow)
                bottom = std::max(bottom, lineY + kLineHeight);
        }
    const int w = panelWidth();
    int y = bottom + 8;
    message.setBounds(0, y, w, 36);
    y += 40;
    // The buttons centred under both columns.
    const int buttonWidth = std::min(100, (w - 12) / 3);
    const int buttonsX = (w - 3 * buttonWidth - 12) / 2;
    resetAll.setBounds(buttonsX, y, buttonWidth, 24);
    autoReserve.setBounds(buttonsX + buttonWidth + 6, y, buttonWidth, 24);
    showAll.setBounds(buttonsX + 2 * (buttonWidth + 6), y, buttonWidth, 24);
    y += 32;
    y += showHideAllPorts(y);
    // The panel is never shorter than kHeight; the router then fits the reservation panel to the
    // new size.
    contentHeight = std::max(kHeight, y + 8);
    setSize(w, contentHeight);
    // Enable states are applied again because visibility and besideRow have just changed.
    enableDisableAllUi(connectedMode);
    if (router != nullptr)
        router->fitReservationPanel();
}

int UsbPortsReservation::panelWidth() const
{
    // Layout never works with a width under kSmallestWidth.
    return std::max(getWidth(), (int)kSmallestWidth);
}

int UsbPortsReservation::columnWidth() const
{
    // Half the panel less the gap, capped at number, device and cable widths; e.g. a 600 px panel
    // gives min(296, 314) = 296.
    const int room = (panelWidth() - kColumnGap) / 2;
    return std::min(room, kNumberWidth + 4 + kMaxDeviceWidth + kCableWidth);
}

void UsbPortsReservation::placeLine(SlotLine& line, bool input, int y)
{
    // In lines at the left edge, next to the router's inputs; Out lines at the right edge.
    const int cw = columnWidth();
    // The device box takes what is left, but never less than kMinDeviceWidth.
    const int deviceWidth = std::max(kMinDeviceWidth, cw - kNumberWidth - 4 - kCableWidth);
    const int x = input ? 0 : panelWidth() - cw;
    line.number.setBounds(x, y, kNumberWidth, kLineHeight);
    line.device.setBounds(x + kNumberWidth + 2, y, deviceWidth, kLineHeight);
    line.cable.setBounds(x + kNumberWidth + 4 + deviceWidth, y, kCableWidth, kLineHeight);
}

int UsbPortsReservation::showHideAllPorts(int y)
{
    // Stacks the hidden lines of each column from y + 24, kLineSpacing apart, under the
    // unconnected label; returns the extra height, 0 when nothing is listed.
    const bool all = showAll.getToggleState();
    const int n = nbUsb();
    unconnectedLabel.setVisible(false);
    int extra = 0;
    std::array<int, 2> columnY{y + 24, y + 24};
    for (int s = 0; s < n; ++s)
        for (bool input : {true, false})
        {
            auto& line = (input ? ins : outs)[(size_t)s];
            if (line.besideRow || !all)
                continue;
            auto& cy = columnY[input ? 0 : 1];
            placeLine(line, input, cy);
            for (juce::Component* c : {(juce::Component*)&line.number, (juce::Component*)&line.device,
                                       (juce::Component*)&line.cable})
                c->setVisible(true);
            cy += kLineSpacing;
            unconnectedLabel.setVisible(true);
        }
    if (unconnectedLabel.isVisible())
    {
        unconnectedLabel.setBounds(0, y, panelWidth(), 20);
        extra = std::max(columnY[0], columnY[1]) - y;
    }
    return extra;
}

void UsbPortsReservation::resized()
{
    // Column headings use the same columnWidth as placeLine, so they stay above the In and Out
    // lines.
    const int w = panelWidth(), cw = columnWidth();
    title.setBounds(0, 2, w, 20);
    inputsLabel.setBounds(0, 24, cw, 20);
    outputsLabel.setBounds(w - cw, 24, cw, 20);
}

void UsbPortsReservation::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF26343A));
}

void UsbPortsReservation::buttonClicked(juce::Button* b)
{
    if (b == &resetAll)
        resetButtonClicked();
    else if (b == &autoReserve)
        autoReserveAllConnectedDevices();
    else if (b == &showAll)
        layOut(0);
}
