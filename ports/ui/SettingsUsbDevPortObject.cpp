/*
 * Shows and edits, for one connected USB device model, which of its up to 16 input and 16 output
 * cables the product uses, kept as a bit mask in the MidiController settings image and keyed by
 * VID/PID. initWithConnectedDeviceInfos must run first: it copies the device record, keeps the
 * mask the panel opens with in initialMask and sets the toggles from it. Each toggle click goes
 * through portClicked, which refuses an all-off state, stores the new mask and calls
 * updateDeviceWithEnDisUsbPorts. That call queues the device's record, or unqueues it when the
 * mask is back to initialMask. The destructor puts back the opening mask if no cable is on, may
 * drop reservations of cables now off, and asks the parent list to write after its delay.
 */
#include "ports/ui/SettingsUsbDevPortObject.h"

#include "device/core/MidiController.h"
#include "device/protocol/ProtocolTypes.h"
#include "ports/core/UsbDevPortRules.h"
#include "ports/ui/RouterListCommon.h"

using namespace UsbDevPortRules;

namespace
{
// Shown whenever no refusal is on screen; it is passed through TRANS at display time, so a
// translation must use this exact text as its key.
const juce::String kNormalText("Above ports are device ports\n- Input device port is output port on Qz\n"
                               "- Output device port is input port on Qz");
const juce::Colour kNormalColour(juce::Colours::orange);
const juce::Colour kRefusalColour(juce::Colours::red);
constexpr int kToggleX = 68, kToggleStep = 25, kToggleSize = 24;
// Turns a cable count from the device record into a toggle count: 0xFF gives 0, and anything above
// 16 is capped, so the result always fits the 16 toggles; e.g. 20 gives 16 and 3 gives 3.
int realCount(uint8_t count)
{
    return count == 0xFF ? 0 : std::min((int)count, 16);
}
// Every call reaches the one MidiController instance, which is dereferenced as is, so it must
// exist before any panel is built.
MidiController& link()
{
    return *MidiController::getInstance();
}
} // namespace

// Builds all 32 cable toggles with their number labels, the information label and both buttons;
// the toggles show no real state until initWithConnectedDeviceInfos has run.
SettingsUsbDevPortObject::SettingsUsbDevPortObject(RouterListCommon* parentList, int slotUsbIdx, int ctx)
    : parent(parentList), usbIdx(slotUsbIdx), context(ctx)
{
    setName("SettingsUsbDevPortObject");
    setComponentID("SettingsUsbDevPortObject");
    const auto label = [this](juce::Label& l, const juce::String& id, const juce::String& text)
    {
        l.setComponentID(id);
        l.setText(text, juce::dontSendNotification);
        l.setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(l);
    };
    label(name, "deviceName", {});
    label(vid, "deviceVid", {});
    label(pid, "devicePid", {});
    label(inputsLabel, "labelInputs", TRANS("Inputs"));
    label(outputsLabel, "labelOutputs", TRANS("Outputs"));
    name.setFont(juce::Font(15.0f, juce::Font::bold));
    // For cable c the component IDs end in c while the number label shows c + 1; e.g.
    // togglePortIn0 is labelled 1.
    for (int c = 0; c < 16; ++c)
        for (bool input : {true, false})
        {
            auto& t = (input ? inToggles : outToggles)[(size_t)c];
            t.setName(input ? "new toggle in port" : "new toggle out port");
            t.setComponentID((input ? "togglePortIn" : "togglePortOut") + juce::String(c));
            // Only the 32 cable toggles and reset are registered; autoDisable is only read when
            // the mask is queued, so ticking it calls nothing.
            t.addListener(this);
            addAndMakeVisible(t);
            auto& n = (input ? inNumbers : outNumbers)[(size_t)c];
            label(n, (input ? "numberIn" : "numberOut") + juce::String(c),
                  juce::String::formatted("%d", c + 1));
            n.setFont(juce::Font(11.0f));
            n.setJustificationType(juce::Justification::centred);
            n.setBorderSize({});
        }
    information.setComponentID("information");
    information.setFont(juce::Font(12.0f));
    information.setJustificationType(juce::Justification::topLeft);
    information.setBorderSize({});
    addAndMakeVisible(information);
    showNormalInformation();
    reset.setButtonText(TRANS("Reset"));
    reset.setComponentID("buttonReset");
    reset.setTooltip(TRANS("Click to reset all ports to enabled"));
    reset.addListener(this);
    addAndMakeVisible(reset);
    autoDisable.setButtonText(TRANS("Auto-disable port reservation"));
    autoDisable.setComponentID("toggleAutoDisable");
    autoDisable.setTooltip(
        TRANS("If this checkbox is enabled, when a USB port is disabled from this screen, if "
              "a corresponding port reservation is found, it will be automatically removed"));
    // Starts ticked, so by default closing the panel removes reservations that name a cable just
    // turned off.
    autoDisable.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(autoDisable);
    setSize(kWidth, kHeight);
}

SettingsUsbDevPortObject::~SettingsUsbDevPortObject()
{
    // The refusal timer is stopped first so its callback cannot run on a panel being destroyed.
    stopTimer();
    auto& mc = link();
    // Closing with every cable off would leave the device unusable: the mask it opened with wins.
    if (!keepsAtLeastOneCable(maskFromToggles(0), device.cnInReal, device.cnOutReal))
        mc.setSnvSettingsUsbDevPortsForVidPid(device.vidPid, initialMask, false);
    // Passing true lets the close drop reservations of cables now off (when autoDisable is
    // ticked), and queue or unqueue this device's record against initialMask.
    updateDeviceWithEnDisUsbPorts(true);
    // The record is looked up again after the calls above; with no record, or with the matrix
    // already gone, there is nothing to schedule.
    const int record = mc.getSnvSettingsIdxForVidPid(device.vidPid, true);
    if (record < 0 || parent == nullptr)
        return;
    // Only a record still in the queue starts the parent's timer; it can have been unqueued just
    // above because the mask returned to initialMask.
    const auto queued = mc.getQueuedEntries(SettingCategory::UsbDevPorts);
    if (std::find(queued.begin(), queued.end(), (uint8_t)record) == queued.end())
        return;
    // An open reservation panel is closed through its toggle call before the parent writes after
    // writeDelayMs.
    if (parent->isUsbPortsReservationShown())
        parent->showHideUsbPortsReservation();
    parent->startTimer(parent->writeDelayMs);
}

void SettingsUsbDevPortObject::initWithConnectedDeviceInfos(const _connectedUsbDevInfos& record)
{
    // The record is copied, so later changes to the controller's connected list do not reach this
    // panel.
    device = record;
    // The name field need not end in a terminator, so its length is bounded by the array size.
    name.setText(juce::String::fromUTF8(device.name, (int)strnlen(device.name, sizeof(device.name))),
                 juce::dontSendNotification);
    // vidPid holds the VID in its high 16 bits and the PID in its low 16, printed in hex without
    // padding; e.g. 0x12345678 shows VID:1234h and PID:5678h.
    vid.setText("VID:" + juce::String::formatted("%0Xh", (unsigned)(device.vidPid >> 16)),
                juce::dontSendNotification);
    pid.setText("PID:" + juce::String::formatted("%0Xh", (unsigned)(device.vidPid & 0xFFFF)),
                juce::dontSendNotification);
    // initialMask is the reference for unqueueing in updateDeviceWithEnDisUsbPorts and the mask
    // the destructor restores when every cable is off.
    initialMask = link().getUsbDevPortsMaskForVidPid(device.vidPid);
    updatePortsUiFromVal(initialMask);
    // Reset is only usable, and orange, when some cable starts disabled.
    reset.setEnabled(initialMask != kAllEnabled);
    reset.setColour(juce::TextButton::buttonColourId,
                    initialMask != kAllEnabled ? juce::Colours::orange : juce::Colours::grey);
}

// Toggles beyond the device's real cable counts are greyed out but still show their mask bit; no
// notification is sent, so this never re-enters buttonClicked.
void SettingsUsbDevPortObject::updatePortsUiFromVal(uint32_t mask)
{
    for (int c = 0; c < 16; ++c)
    {
        inToggles[(size_t)c].setEnabled(c < realCount(device.cnInReal));
        inToggles[(size_t)c].setToggleState((mask & inBit(c)) != 0, juce::dontSendNotification);
        outToggles[(size_t)c].setEnabled(c < realCount(device.cnOutReal));
        outToggles[(size_t)c].setToggleState((mask & outBit(c)) != 0, juce::dontSendNotification);
    }
}

// Overwrites each in and out cable bit of base with the matching toggle state; any bit that inBit
// and outBit do not name keeps its value from base, so with base 0 the result holds only the
// toggled-on cables.
uint32_t SettingsUsbDevPortObject::maskFromToggles(uint32_t base) const
{
    uint32_t mask = base;
    for (int c = 0; c < 16; ++c)
    {
        mask = inToggles[(size_t)c].getToggleState() ? (mask | inBit(c)) : (mask & ~inBit(c));
        mask = outToggles[(size_t)c].getToggleState() ? (mask | outBit(c)) : (mask & ~outBit(c));
    }
    return mask;
}

void SettingsUsbDevPortObject::inPortClickedAtIdx(int cable)
{
    portClicked(true, cable);
}
void SettingsUsbDevPortObject::outPortClickedAtIdx(int cable)
{
    portClicked(false, cable);
}

// Runs after the toggle has already flipped. The new mask starts from the stored mask, not from
// all toggles, so only the clicked cable changes; e.g. turning off input cable 3 clears just
// inBit(3).
void SettingsUsbDevPortObject::portClicked(bool input, int cable)
{
    if (cable < 0 || cable >= 16)
        return;
    auto& mc = link();
    const uint32_t current = mc.getUsbDevPortsMaskForVidPid(device.vidPid);
    const int record = mc.getSnvSettingsIdxForVidPid(device.vidPid, true);
    // An all-off state is refused: the toggles go back to the stored mask and the device's record
    // leaves the queue.
    if (!checkIfAtLeastOnePortUiIsEnabled())
    {
        updatePortsUiFromVal(current);
        if (record >= 0)
            unqueueSettingIndex(mc, SettingCategory::UsbDevPorts, (uint8_t)record);
        return;
    }
    const bool on = (input ? inToggles : outToggles)[(size_t)cable].getToggleState();
    const uint32_t bit = input ? inBit(cable) : outBit(cable);
    const uint32_t mask = on ? (current | bit) : (current & ~bit);
    // With true the mask is stored into the image; after a false return the toggles are rolled
    // back only when the stored mask really differs from the wanted one.
    if (mc.setSnvSettingsUsbDevPortsForVidPid(device.vidPid, mask, true))
        updateDeviceWithEnDisUsbPorts(false);
    else if (mc.getUsbDevPortsMaskForVidPid(device.vidPid) != mask)
        updatePortsUiFromVal(current); // no free record: the click cannot be kept
}

// Every toggle is turned on, including those greyed out beyond the real cable counts, and
// kAllEnabled is stored; the queue only changes if that store succeeds.
void SettingsUsbDevPortObject::resetButtonClicked()
{
    for (int c = 0; c < 16; ++c)
    {
        inToggles[(size_t)c].setToggleState(true, juce::dontSendNotification);
        outToggles[(size_t)c].setToggleState(true, juce::dontSendNotification);
    }
    if (link().setSnvSettingsUsbDevPortsForVidPid(device.vidPid, kAllEnabled, true))
        updateDeviceWithEnDisUsbPorts(false);
}

// Also clears any earlier refusal text. The real cable counts go to keepsAtLeastOneCable with the
// toggle mask; on refusal the red text stays for messageDurationMs, then timerCallback brings back
// the normal text.
bool SettingsUsbDevPortObject::checkIfAtLeastOnePortUiIsEnabled()
{
    showNormalInformation();
    if (keepsAtLeastOneCable(maskFromToggles(0), device.cnInReal, device.cnOutReal))
        return true;
    information.setText(TRANS("You must enable at least one input or output\nDisabling all ") +
                            TRANS("ports") + TRANS(" is not allowed"),
                        juce::dontSendNotification);
    information.setColour(juce::Label::textColourId, kRefusalColour);
    startTimer(messageDurationMs);
    return false;
}

// Stops itself, so each refusal shows its text for one period only.
void SettingsUsbDevPortObject::timerCallback()
{
    stopTimer();
    showNormalInformation();
}

void SettingsUsbDevPortObject::showNormalInformation()
{
    information.setText(TRANS(kNormalText), juce::dontSendNotification);
    information.setColour(juce::Label::textColourId, kNormalColour);
}

// Works from the stored mask, not the toggles, and keeps the reset button's state in step with it;
// with no record for this VID/PID nothing is queued or unqueued.
void SettingsUsbDevPortObject::updateDeviceWithEnDisUsbPorts(bool autoDisableReservations)
{
    auto& mc = link();
    const int record = mc.getSnvSettingsIdxForVidPid(device.vidPid, true);
    if (record < 0)
        return;
    const uint32_t mask = mc.getUsbDevPortsMaskForVidPid(device.vidPid);
    reset.setEnabled(mask != kAllEnabled);
    reset.setColour(juce::TextButton::buttonColourId,
                    mask != kAllEnabled ? juce::Colours::orange : juce::Colours::grey);
    if (mask == initialMask)
    {
        // Back where it started: nothing to write, and no reservation to change with it.
        unqueueSettingIndex(mc, SettingCategory::UsbDevPorts, (uint8_t)record);
        // This drops every queued reservation entry, not only those of this device.
        mc.clearQueueRow(SettingCategory::UsbPortReservation);
        return;
    }
    // Each reservation slot freed because it named a cable now off is queued, and its line in the
    // parent is refreshed.
    if (autoDisableReservations && autoDisable.getToggleState())
        for (int freed : removeReservationsOfDisabledCables(mc, device, mask))
        {
            mc.queueSettingIndex(SettingCategory::UsbPortReservation, (uint8_t)freed);
            if (parent != nullptr)
                parent->reservationEntryChanged(freed);
        }
    // usbPortsChangePending tells the parent a device port write is waiting; the summary is
    // refreshed so it shows.
    mc.queueSettingIndex(SettingCategory::UsbDevPorts, (uint8_t)record);
    if (parent != nullptr)
    {
        parent->usbPortsChangePending = true;
        parent->refreshFullSettingsSummary();
    }
}

void SettingsUsbDevPortObject::paint(juce::Graphics& g)
{
    // The labels are light: the panel brings its own dark ground, inside a call-out box or not.
    g.fillAll(juce::Colour(0xFF323E44));
}

// Fixed layout in the kWidth by kHeight panel: cable rows start at y 28 and are 34 px apart,
// toggles start at x 68 and are 25 px apart, numbers sit just under each toggle; e.g. output cable
// index 2 is at x 118, y 62.
void SettingsUsbDevPortObject::resized()
{
    name.setBounds(4, 2, 200, 22);
    vid.setBounds(208, 2, 92, 22);
    pid.setBounds(300, 2, 92, 22);
    reset.setBounds(kWidth - 72, 3, 66, 22);
    for (int row = 0; row < 2; ++row)
    {
        const int y = 28 + row * 34;
        (row == 0 ? inputsLabel : outputsLabel).setBounds(0, y, kToggleX - 2, kToggleSize);
        for (int c = 0; c < 16; ++c)
        {
            const int x = kToggleX + c * kToggleStep;
            (row == 0 ? inToggles : outToggles)[(size_t)c].setBounds(x, y, kToggleSize, kToggleSize);
            (row == 0 ? inNumbers : outNumbers)[(size_t)c].setBounds(x, y + kToggleSize - 2, kToggleSize, 12);
        }
    }
    information.setBounds(6, 96, 250, kHeight - 98);
    autoDisable.setBounds(258, 100, kWidth - 260, 24);
}

// A button matching neither reset nor any cable toggle is ignored.
void SettingsUsbDevPortObject::buttonClicked(juce::Button* b)
{
    if (b == &reset)
        return resetButtonClicked();
    for (int c = 0; c < 16; ++c)
    {
        if (b == &inToggles[(size_t)c])
            return inPortClickedAtIdx(c);
        if (b == &outToggles[(size_t)c])
            return outPortClickedAtIdx(c);
    }
}
