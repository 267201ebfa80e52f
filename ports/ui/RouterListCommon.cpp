/*
 * Builds and runs the router matrix: input ports in a left column, output ports mirrored in a
 * right column, and a line for each set bit of an input's router word. createUiFromSelectedProduct
 * hides every pre-built row and places only those the product and its connected USB devices call
 * for, recording each row's centre for painting. Selecting an input shows its routes as output
 * ticks. Toggling an output flips one bit, and a timer delays the write so a burst of clicks
 * becomes one exchange. The reservation panel sits between the columns and narrows them while
 * shown.
 */
#include "ports/ui/RouterListCommon.h"

#include "BinaryData.h"
#include "ports/ui/MidiInOutRenameObject.h"
#include "ports/ui/RouterCommon.h"
#include "ports/ui/SettingsUsbDevPortObject.h"
#include "ports/ui/UsbPortsReservation.h"

#include <algorithm>

using namespace ProductCatalogue;

namespace
{
const juce::Colour kBackground(0xFF323E44);
// Route lines, output ticks and a Ports button that flags switched-off device ports all use this
// colour.
const juce::Colour kRouteColour(juce::Colours::orange);
const juce::Colour kSelectedInputColour(juce::Colours::coral);
const juce::Colour kPortsButtonColour(juce::Colours::lightgrey);

// Geometry of one column, measured from the list's left edge (inputs) or right edge (outputs).
constexpr int kLockX = 4, kLockSize = 24;
constexpr int kPortsX = 32, kPortsWidth = 48;
constexpr int kPortX = 84, kPortHeight = 26;
constexpr int kNameSize = 24, kNameGap = 4;
constexpr int kColumnWidth = 312;
// While the reservation panel is shown the columns give up width for it, down to this (room for
// the slot buttons and a short device name).
constexpr int kNarrowColumnWidth = 196, kSmallestColumnWidth = 166;
constexpr int kPanelMargin = 6;
constexpr int kSectionHeight = 44;
constexpr int kLabelHeight = 22;
constexpr int kTopMargin = 4;
constexpr int kDefaultWidth = 780;

// Compared with each connected record's hubId to tell whether any device sits behind a hub.
constexpr uint8_t kNoHub = 0xFF;

juce::Image image(const void* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

RouterListCommon::RouterListCommon(PageHost* pageHost) : host(pageHost)
{
    setComponentID("RouterList");
    pencil = image(BinaryData::pencil_png, BinaryData::pencil_pngSize);
    locked = image(BinaryData::locked_png, BinaryData::locked_pngSize);
    unlocked = image(BinaryData::unlocked_png, BinaryData::unlocked_pngSize);
    // Created once and kept for the list's lifetime; the viewport only shows it, so the destructor
    // detaches it.
    reservation = std::make_unique<UsbPortsReservation>(this, pageHost);
    reservationView.setComponentID("viewportUsbPortsReservation");
    reservationView.setViewedComponent(reservation.get(), false);
    // Lines up with the router rows, so it never scrolls up and down on its own; sideways only
    // when the window is too small for it.
    reservationView.setScrollBarsShown(false, true);
    addChildComponent(reservationView);

    // Every row and slot control is built up front and hidden; rebuilds only move and show them,
    // so listeners stay attached.
    for (int p = 0; p < kMaxRows; ++p)
    {
        setUpRow(inputs[(size_t)p], true, p);
        setUpRow(outputs[(size_t)p], false, p);
    }
    for (int s = 0; s < kMaxHostSlots; ++s)
        for (bool input : {true, false})
        {
            auto& c = (input ? inSlots : outSlots)[(size_t)s];
            const juce::String side = input ? "In" : "Out";
            c.ports.setButtonText(TRANS("Ports"));
            c.ports.setComponentID("buttonPorts" + side + juce::String(s));
            c.ports.setColour(juce::TextButton::buttonColourId, kPortsButtonColour);
            c.ports.setColour(juce::TextButton::textColourOffId, juce::Colours::black);
            c.ports.addListener(this);
            // Slot controls start disabled until enableDisableAllUi finds a device connected on
            // their slot.
            c.ports.setEnabled(false);
            addChildComponent(c.ports);
            c.lock.setComponentID("lock" + side + juce::String(s));
            c.lock.setImages(false, true, true, unlocked, 1.0f, {}, unlocked, 1.0f, {}, unlocked, 1.0f, {});
            c.lock.addListener(this);
            c.lock.setEnabled(false);
            addChildComponent(c.lock);
        }
    for (int g = 0; g < kMaxGroupLabels; ++g)
        for (bool input : {true, false})
        {
            auto& l = (input ? inGroups : outGroups)[(size_t)g];
            l.setComponentID(juce::String(input ? "groupLabelIn" : "groupLabelOut") + juce::String(g));
            l.setColour(juce::Label::textColourId, juce::Colours::white);
            l.setJustificationType(input ? juce::Justification::centredLeft
                                         : juce::Justification::centredRight);
            l.setFont(juce::Font(13.0f, juce::Font::italic));
            l.setMinimumHorizontalScale(0.7f);
            addChildComponent(l);
        }
    const char* sectionIds[] = {"Host", "Virtual", "Luma", "Midi"};
    for (int k = 0; k < kSections; ++k)
        for (bool input : {true, false})
        {
            auto& s = (input ? inSections : outSections)[(size_t)k];
            const juce::String id = juce::String("section") + sectionIds[k] + (input ? "In" : "Out");
            s.title.setComponentID(id);
            s.title.setFont(juce::Font(16.0f, juce::Font::bold));
            s.title.setColour(juce::Label::textColourId, juce::Colours::white);
            s.title.setJustificationType(input ? juce::Justification::centredLeft
                                               : juce::Justification::centredRight);
            addChildComponent(s.title);
            s.picture.setComponentID(id + "Picture");
            s.picture.setImagePlacement(juce::RectanglePlacement::centred);
            addChildComponent(s.picture);
        }
    for (auto* l : {&summaryIn, &summaryOut})
    {
        l->setComponentID(l == &summaryIn ? "summaryIn" : "summaryOut");
        l->setColour(juce::Label::textColourId, juce::Colours::lightgrey);
        l->setJustificationType(l == &summaryIn ? juce::Justification::centredLeft
                                                : juce::Justification::centredRight);
        addChildComponent(*l);
    }
    // Deferred rebuilds, started by port name and USB device updates, run the same full rebuild.
    rebuildTimer.onFire = [this] { createUiFromSelectedProduct(); };
    setSize(kDefaultWidth, 400);
}

RouterListCommon::~RouterListCommon()
{
    // Both timers are stopped first, so neither a pending write nor a pending rebuild fires during
    // destruction.
    stopTimer();
    rebuildTimer.stopTimer();
    reservationView.setViewedComponent(nullptr, false);
}

void RouterListCommon::setUpRow(Row& row, bool input, int portIndex)
{
    if (input)
    {
        auto button = std::make_unique<juce::TextButton>();
        button->setName("MidiInButton");
        button->setComponentID("MidiInButton" + juce::String(portIndex));
        // Inputs share a radio group but never toggle on click: only HandleMidiInButtonClicked and
        // deselectMidiInButton set their state, so clicking the selected input can deselect it.
        button->setRadioGroupId(1);
        button->setClickingTogglesState(false);
        button->setColour(juce::TextButton::buttonOnColourId, kSelectedInputColour);
        row.port = std::move(button);
    }
    else
    {
        auto toggle = std::make_unique<juce::ToggleButton>();
        toggle->setName("MidiOutToggleButton");
        toggle->setComponentID("MidiOutToggleButton" + juce::String(portIndex));
        // Output ticks only mirror the selected input's router word, as set by
        // updateOutputToggles.
        toggle->setClickingTogglesState(false);
        toggle->setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        toggle->setColour(juce::ToggleButton::tickColourId, kRouteColour);
        row.port = std::move(toggle);
    }
    row.port->addListener(this);
    addChildComponent(*row.port);

    row.name.setName(input ? "buttonInputName" : "buttonOutputName");
    row.name.setComponentID(juce::String(input ? "buttonInputName" : "buttonOutputName") +
                            juce::String(portIndex));
    row.name.setTooltip(TRANS("Click to edit the name"));
    row.name.setImages(false, true, true, pencil, 0.8f, {}, pencil, 1.0f, {}, pencil, 1.0f, {});
    row.name.addListener(this);
    addChildComponent(row.name);
}

// ---- Layout ---------------------------------------------------------------------------------------

int RouterListCommon::portCount() const
{
    // Rows beyond kMaxRows are never shown, whatever port count the device reports.
    return std::min(link().getNbPortsOfConnectedDevice(), (int)kMaxRows);
}

int RouterListCommon::columnWidth() const
{
    // Without the panel, columns are 312 px. With it, each column gets half of what the panel and
    // two 6 px margins leave, capped at 312: a half of 250 gives 250-px columns.
    if (!isUsbPortsReservationShown())
        return kColumnWidth;
    const int room = (getWidth() - UsbPortsReservation::kWidth - 2 * kPanelMargin) / 2;
    if (room >= kNarrowColumnWidth)
        return std::min(room, kColumnWidth);
    // A small window: columns and panel share what there is, neither below its smallest.
    const int shared = (getWidth() - UsbPortsReservation::kSmallestWidth - 2 * kPanelMargin) / 2;
    // Below 196, the panel may shrink to kSmallestWidth and each column takes half of the rest,
    // held between 166 and 196: a half of 180 gives 180, and a half of 150 gives 166.
    return std::clamp(shared, kSmallestColumnWidth, kNarrowColumnWidth);
}

int RouterListCommon::inputColumnRight() const
{
    return columnWidth();
}

int RouterListCommon::outputColumnLeft() const
{
    return getWidth() - columnWidth();
}

int RouterListCommon::getInputRowY(int portIndex) const
{
    // -1 means out of range or not placed in the current layout; paint and the selection check
    // treat such rows as absent.
    return portIndex >= 0 && portIndex < kMaxRows ? inputs[(size_t)portIndex].y : -1;
}

int RouterListCommon::getOutputRowY(int portIndex) const
{
    return portIndex >= 0 && portIndex < kMaxRows ? outputs[(size_t)portIndex].y : -1;
}

void RouterListCommon::hideEverything()
{
    for (auto* rows : {&inputs, &outputs})
        for (auto& r : *rows)
        {
            // Each centre is reset to -1 so rows the new layout does not place count as absent.
            r.y = -1;
            r.port->setVisible(false);
            r.name.setVisible(false);
        }
    for (auto* slots : {&inSlots, &outSlots})
        for (auto& s : *slots)
        {
            s.ports.setVisible(false);
            s.lock.setVisible(false);
        }
    for (auto* groups : {&inGroups, &outGroups})
        for (auto& g : *groups)
            g.setVisible(false);
    for (auto* sections : {&inSections, &outSections})
        for (auto& s : *sections)
        {
            s.title.setVisible(false);
            s.picture.setVisible(false);
        }
    summaryIn.setVisible(false);
    summaryOut.setVisible(false);
}

int RouterListCommon::placeSection(bool input, SectionKind kind, int y, const juce::Image& picture,
                                   const juce::String& text)
{
    auto& s = (input ? inSections : outSections)[(size_t)kind];
    // The 28 px picture and title start 10 px into the 44 px section, leaving 10 px above them and
    // 6 px below.
    const int top = y + kSectionHeight - 34;
    // A narrowed column starts its title at its outer edge, so the title keeps its room.
    const int cw = columnWidth();
    // Full columns indent the header to the port buttons at 84 px; narrowed ones start it at the
    // lock position, 4 px, so a 196 px column gets a 160 px title.
    const int pictureOffset = cw < kColumnWidth ? kLockX : kPortX;
    const int titleWidth = cw - pictureOffset - 32;
    const int pictureX = input ? pictureOffset : getWidth() - pictureOffset - 28;
    const int titleX = input ? pictureOffset + 32 : getWidth() - pictureOffset - 32 - titleWidth;
    s.picture.setImage(picture);
    s.picture.setBounds(pictureX, top, 28, 28);
    s.picture.setVisible(true);
    s.title.setText(text, juce::dontSendNotification);
    s.title.setBounds(titleX, top, titleWidth, 28);
    s.title.setVisible(true);
    return y + kSectionHeight;
}

int RouterListCommon::placeRow(bool input, int portIndex, int y)
{
    if (portIndex < 0 || portIndex >= kMaxRows)
        return y;
    auto& row = (input ? inputs : outputs)[(size_t)portIndex];
    const int w = getWidth();
    const int cw = columnWidth();
    // A column narrowed for the reservation panel gives the rename button's room to the port's
    // name: renaming waits until the panel is closed.
    const bool narrow = cw < kColumnWidth;
    // A full column gives 312-84-4-28 = 196 px to the port button and keeps the pencil at
    // 284..308; a 196 px column gives 196-84-4 = 108 px and hides the pencil.
    const int portWidth = cw - kPortX - kNameGap - (narrow ? 0 : kNameSize + kNameGap);
    const int nameOffset = kPortX + portWidth + kNameGap;
    // Output rows mirror the input geometry about the right edge, so their offsets count back from
    // the list's width.
    const int portX = input ? kPortX : w - kPortX - portWidth;
    const int nameX = input ? nameOffset : w - nameOffset - kNameSize;
    row.port->setBounds(portX, y + (kRowHeight - kPortHeight) / 2, portWidth, kPortHeight);
    row.port->setVisible(true);
    row.name.setBounds(nameX, y + (kRowHeight - kNameSize) / 2, kNameSize, kNameSize);
    row.name.setVisible(!narrow);
    // The row's vertical centre is where route lines end, and a non-negative value marks the row
    // as placed.
    row.y = y + kRowHeight / 2;
    const int nbUsb = link().getNbInsOutsMaxUsbOfConnectedDevice();
    // Only host slots get the Ports button and padlock; on both sides the slot number equals the
    // port index.
    if (portIndex < nbUsb && portIndex < kMaxHostSlots)
    {
        auto& slot = (input ? inSlots : outSlots)[(size_t)portIndex];
        const int portsX = input ? kPortsX : w - kPortsX - kPortsWidth;
        const int lockX = input ? kLockX : w - kLockX - kLockSize;
        slot.ports.setBounds(portsX, y + (kRowHeight - 24) / 2, kPortsWidth, 24);
        slot.ports.setVisible(true);
        slot.lock.setBounds(lockX, y + (kRowHeight - kLockSize) / 2, kLockSize, kLockSize);
        slot.lock.setVisible(true);
    }
    return y + kRowHeight;
}

int RouterListCommon::placeHostRows(bool input, int y)
{
    auto& mc = link();
    // Output host rows use the same slot numbers but address USB records from nbUsb on: with 4
    // slots, output slot 1 is record 5.
    const int nbUsb = std::min(mc.getNbInsOutsMaxUsbOfConnectedDevice(), (int)kMaxHostSlots);
    const int first = input ? 0 : nbUsb;
    auto connected = [&](int slot) { return mc.isUsbDevAtUsbIdxConnected(first + slot); };
    bool placed[kMaxHostSlots] = {};
    auto& groups = input ? inGroups : outGroups;
    int nextGroup = 0;
    const int w = getWidth();

    bool anyHub = false;
    // All 2·nbUsb records on both sides are checked, so both columns pick the hub layout together.
    for (int i = 0; i < 2 * nbUsb; ++i)
        anyHub = anyHub || (mc.isUsbDevAtUsbIdxConnected(i) && mc.connectedUsbDevInfos[i].hubId != kNoHub);

    if (anyHub)
    {
        // Every hub once, the product's own hub first.
        std::vector<int> hubs;
        // Hub ids are read by hub index until a negative id ends the list, and duplicates are
        // dropped.
        for (int n = 0; n < kConnectedUsbRecords; ++n)
        {
            const int hubId = mc.getHubIdWithHubIdx(n);
            if (hubId < 0)
                break;
            if (std::find(hubs.begin(), hubs.end(), hubId) == hubs.end())
                hubs.push_back(hubId);
        }
        // stable_partition keeps the reported order among built-in hubs and among external ones.
        std::stable_partition(hubs.begin(), hubs.end(), [&](int id) { return mc.isHubWithIdEmbedeed(id); });
        for (const int hubId : hubs)
        {
            const bool builtIn = mc.isHubWithIdEmbedeed(hubId);
            const int hubPorts = mc.getHubNbPortsForHubId(hubId);
            // Hub ports count from 1. Devices on the same hub port share one label, added before
            // the first of them is placed.
            for (int hubPort = 1; hubPort <= hubPorts; ++hubPort)
            {
                bool labelled = false;
                for (int s = 0; s < nbUsb; ++s)
                {
                    if (placed[s] || !mc.isUsbDeviceAtIdxAttachedToHubIdAndPort(first + s, hubId, hubPort))
                        continue;
                    // Once kMaxGroupLabels labels are used, further groups are placed without a
                    // heading.
                    if (!labelled && nextGroup < kMaxGroupLabels)
                    {
                        auto& label = groups[(size_t)nextGroup++];
                        const auto deviceName = mc.getPortNameAndTootipAtIdx(s, input ? "In" : "Out", nullptr,
                                                                             true, false, false, true, true);
                        const juce::String side =
                            builtIn ? (input ? TRANS(" [In ") : TRANS(" [Out ")) : TRANS(" [Hub ");
                        // For example, a device on port 2 of a 4-port external hub reads "name
                        // [Hub 2/4]", and one on the product's own hub reads "[In 2/4]" or "[Out
                        // 2/4]".
                        label.setText(deviceName + side +
                                          juce::String::formatted("%d/%d]", hubPort, hubPorts),
                                      juce::dontSendNotification);
                        label.setBounds(input ? kPortsX : w - columnWidth(), y, columnWidth() - kPortsX,
                                        kLabelHeight);
                        label.setVisible(true);
                        y += kLabelHeight;
                    }
                    labelled = true;
                    placed[s] = true;
                    y = placeRow(input, s, y);
                }
            }
        }
    }
    // Directly attached devices, and any slot no hub group took, after the hub groups.
    for (int s = 0; s < nbUsb; ++s)
        if (!placed[s] && connected(s))
            y = placeRow(input, s, y);

    auto& summary = input ? summaryIn : summaryOut;
    const int inCount = mc.getNbUsbHostsInConnectedDevices();
    const int outCount = mc.getNbUsbHostsOutConnectedDevices();
    const int count = input ? inCount : outCount;
    juce::String text;
    // With no device on either side, both columns say so. Otherwise a side with devices shows its
    // free slots (4 slots with 3 devices shows 1), and a side without devices shows nothing.
    if (inCount + outCount == 0)
        text = TRANS("No ") + TRANS("MIDI") + TRANS(" device connected");
    else if (count > 0)
        text = juce::String::formatted(input ? TRANS("Available host In ports: %d")
                                             : TRANS("Available host Out ports: %d"),
                                       mc.getNbInsOutsMaxUsbOfConnectedDevice() - count);
    if (text.isNotEmpty())
    {
        summary.setText(text, juce::dontSendNotification);
        summary.setBounds(input ? kPortsX : w - columnWidth(), y, columnWidth() - kPortsX, kLabelHeight);
        summary.setVisible(true);
        y += kLabelHeight;
    }
    return y;
}

void RouterListCommon::createUiFromSelectedProduct()
{
    // Stopped because this call is the rebuild the timer would have run.
    rebuildTimer.stopTimer();
    ++rebuildCount;
    hideEverything();
    // A list not yet laid out gets the 780 px default width so columns can be measured.
    if (getWidth() <= 0)
        setSize(kDefaultWidth, getHeight());
    auto& mc = link();
    const int product = mc.getSelectedProduct();
    const auto* info = mainProduct(product);
    int bottom = kTopMargin;
    if (info != nullptr)
    {
        const int nbUsb = info->nbUsb;
        const int nbVirtual = info->nbVirtual;
        const bool luma = info->lumaCoreSlot >= 0;
        const int n = portCount();
        const bool usbC = mc.hasUsbCHostPorts();
        const auto hostPicture = usbC ? image(BinaryData::usbc_png, BinaryData::usbc_pngSize)
                                      : image(BinaryData::usba_png, BinaryData::usba_pngSize);
        // Each side is laid out from the top on its own; the list's height follows the taller one.
        for (bool input : {true, false})
        {
            int y = kTopMargin;
            if (nbUsb > 0)
            {
                y = placeSection(input, HostSection, y, hostPicture,
                                 usbC ? (input ? TRANS("USB-C Host Ins") : TRANS("USB-C Host Outs"))
                                      : (input ? TRANS("USB-A Host Ins") : TRANS("USB-A Host Outs")));
                y = placeHostRows(input, y);
            }
            // Indices below nbUsb are host slots, placed only when connected, and the others
            // follow in order. For example, 4 host slots, 2 virtual ports, a Luma slot and 10
            // ports give virtual rows 4–5, Bluetooth 6 and MIDI jacks 7–9.
            int p = nbUsb;
            if (nbVirtual > 0)
            {
                y = placeSection(input, VirtualSection, y,
                                 image(BinaryData::usbc_png, BinaryData::usbc_pngSize),
                                 input ? TRANS("USB Device Inputs") : TRANS("USB Device Outputs"));
                for (; p < nbUsb + nbVirtual && p < n; ++p)
                    y = placeRow(input, p, y);
            }
            // This section takes exactly one port, the one right after the virtual ports;
            // isLumaPortAbsent checks the same index.
            if (luma && p < n)
            {
                y = placeSection(input, LumaSection, y,
                                 image(BinaryData::bluetooth_png, BinaryData::bluetooth_pngSize),
                                 input ? TRANS("Bluetooth Input") : TRANS("Bluetooth Output"));
                y = placeRow(input, p++, y);
            }
            if (p < n)
            {
                y = placeSection(input, JackSection, y,
                                 image(BinaryData::mididin_png, BinaryData::mididin_pngSize),
                                 input ? TRANS("MIDI Inputs") : TRANS("MIDI Outputs"));
                for (; p < n; ++p)
                    y = placeRow(input, p, y);
            }
            bottom = std::max(bottom, y);
        }
        for (int p = 0; p < n; ++p)
        {
            refreshRowName(true, p);
            refreshRowName(false, p);
        }
    }
    // A selected input that the new layout did not place is deselected, so no hidden row stays
    // selected.
    if (selectedInput >= 0 && getInputRowY(selectedInput) < 0)
        deselectMidiInButton();
    rowsBottom = bottom + kTopMargin;
    // The list is as tall as its taller column plus a 4 px margin, so the viewport scrolls exactly
    // over the rows.
    setSize(getWidth(), rowsBottom);
    // The panel takes the room between the columns; its lines sit beside the host rows.
    reservation->setSize(std::max(reservationRoom().getWidth(), (int)UsbPortsReservation::kSmallestWidth),
                         reservation->getHeight());
    reservation->createUiFromSelectedProduct();
    fitReservationPanel();
    // Reapplies the last stored flags, since newly shown rows may belong to slots whose devices
    // came or went.
    enableDisableAllUi(enabled, enabledNonHost);
    updateOutputToggles();
    repaint();
}

void RouterListCommon::refreshRowName(bool input, int portIndex)
{
    if (portIndex < 0 || portIndex >= kMaxRows)
        return;
    auto& row = (input ? inputs : outputs)[(size_t)portIndex];
    juce::String tooltip;
    const auto name = link().getPortNameAndTootipAtIdx(portIndex, input ? "In" : "Out", &tooltip, true, false,
                                                       true, true, true);
    row.port->setButtonText(name);
    // Unroutable outputs keep their button but explain in the tooltip why clicks do nothing.
    if (!input && !isRoutableOutput(portIndex))
        tooltip << "\n\n"
                << TRANS("Routes to this output cannot be set: the product's routing words hold 32 outputs");
    row.port->setTooltip(tooltip);
}

bool RouterListCommon::isLumaPortAbsent(int portIndex) const
{
    auto& mc = link();
    const auto* info = mainProduct(mc.getSelectedProduct());
    // Only the port right after the virtual ports counts, and only when the product has a Luma
    // slot but the core is not present.
    return info != nullptr && info->lumaCoreSlot >= 0 && !mc.lumaCorePresent &&
           portIndex == info->nbUsb + info->nbVirtual;
}

// ---- Enabling ---------------------------------------------------------------------------------------

void RouterListCommon::enableDisableAllUi(bool enable, bool enableNonHost)
{
    // Stored so each rebuild can reapply the same state.
    enabled = enable;
    enabledNonHost = enableNonHost;
    auto& mc = link();
    const int nbUsb = mc.getNbInsOutsMaxUsbOfConnectedDevice();
    const bool panelHidden = !isUsbPortsReservationShown();
    const bool both = enable && enableNonHost;
    for (int p = 0; p < kMaxRows; ++p)
    {
        auto& in = inputs[(size_t)p];
        auto& out = outputs[(size_t)p];
        bool inOn, outOn;
        // Host rows need both flags and a device connected on their slot (output slot p is record
        // nbUsb+p). Other inputs need only enable, and other outputs only enableNonHost. Every
        // port button is off while the reservation panel is shown.
        if (p < nbUsb)
        {
            inOn = both && panelHidden && mc.isUsbDevAtUsbIdxConnected(p);
            outOn = both && panelHidden && mc.isUsbDevAtUsbIdxConnected(nbUsb + p);
        }
        else
        {
            inOn = enable && panelHidden;
            outOn = enableNonHost && panelHidden;
        }
        if (isLumaPortAbsent(p))
            inOn = outOn = false;
        outOn = outOn && isRoutableOutput(p);
        in.port->setEnabled(inOn);
        out.port->setEnabled(outOn);
        // Rename pencils need both flags on every row.
        in.name.setEnabled(both);
        out.name.setEnabled(both);
    }
    // A "Ports" button is orange when the device on its slot has ports of that side switched off.
    const bool portRecords = FirmwareGates::hasUsbDevPorts(mc.firmwareVersion);
    for (int s = 0; s < kMaxHostSlots; ++s)
        for (bool input : {true, false})
        {
            auto& c = (input ? inSlots : outSlots)[(size_t)s];
            const int usbIdx = input ? s : nbUsb + s;
            c.ports.setEnabled(both && portRecords && s < nbUsb && mc.isUsbDevAtUsbIdxConnected(usbIdx));
            c.lock.setEnabled(both && FirmwareGates::hasUsbPortReservation(mc.firmwareVersion) && s < nbUsb &&
                              mc.isUsbDevAtUsbIdxConnected(usbIdx));
            bool someOff = false;
            if (portRecords && s < nbUsb && mc.isUsbDevAtUsbIdxConnected(usbIdx))
                if (const auto* mask = mc.getUsbDevPortsForVidPid(mc.connectedUsbDevInfos[usbIdx].vidPid))
                    someOff = ((input ? mask->word1 : mask->word1 >> 16) & 0xFFFFu) != 0xFFFFu;
            c.ports.setColour(juce::TextButton::buttonColourId, someOff ? kRouteColour : kPortsButtonColour);
        }
    if (reservation != nullptr)
        reservation->enableDisableAllUi(both ? 0 : 1);
}

void RouterListCommon::updatePortReservationIconAtInIdx(int slot, bool reserved)
{
    if (slot >= 0 && slot < kMaxHostSlots)
    {
        // The same picture is used for every button state, so the padlock only changes when the
        // reservation does.
        const auto& picture = reserved ? locked : unlocked;
        inSlots[(size_t)slot].lock.setImages(false, true, true, picture, 1.0f, {}, picture, 1.0f, {}, picture,
                                             1.0f, {});
    }
}

void RouterListCommon::updatePortReservationIconAtOutIdx(int slot, bool reserved)
{
    if (slot >= 0 && slot < kMaxHostSlots)
    {
        const auto& picture = reserved ? locked : unlocked;
        outSlots[(size_t)slot].lock.setImages(false, true, true, picture, 1.0f, {}, picture, 1.0f, {},
                                              picture, 1.0f, {});
    }
}

// ---- Selection and routes ---------------------------------------------------------------------------

void RouterListCommon::buttonClicked(juce::Button* b)
{
    const int n = portCount();
    for (int p = 0; p < kMaxRows; ++p)
    {
        if (b == inputs[(size_t)p].port.get())
            return HandleMidiInButtonClicked(p);
        if (b == outputs[(size_t)p].port.get())
            return HandleMidiOutButtonClicked(p);
        if (b == &inputs[(size_t)p].name)
            return editInputOutputPortName(b, p);
        if (b == &outputs[(size_t)p].name)
            return editInputOutputPortName(b, n + p);
    }
    const int nbUsb = link().getNbInsOutsMaxUsbOfConnectedDevice();
    for (int s = 0; s < kMaxHostSlots && s < nbUsb; ++s)
    {
        if (b == &inSlots[(size_t)s].ports)
            return showHideUsbDevPorts(b, s);
        if (b == &outSlots[(size_t)s].ports)
            return showHideUsbDevPorts(b, nbUsb + s);
        // A padlock only opens the panel; the panel is closed by the tab's reservation button or
        // by clicking a non-host input.
        if ((b == &inSlots[(size_t)s].lock || b == &outSlots[(size_t)s].lock) &&
            !isUsbPortsReservationShown())
            return showHideUsbPortsReservation();
    }
}

void RouterListCommon::HandleMidiInButtonClicked(int portIndex)
{
    // Ignored while a route write waits on its timer, and for rows past the device's ports.
    if (isTimerRunning() || portIndex < 0 || portIndex >= portCount())
        return;
    const int nbUsb = link().getNbInsOutsMaxUsbOfConnectedDevice();
    // Host inputs are locked while the reservation panel is open; any other input closes the panel
    // first and is then selected.
    if (portIndex < nbUsb && isUsbPortsReservationShown())
        return;
    if (portIndex >= nbUsb && isUsbPortsReservationShown())
        showHideUsbPortsReservation();
    if (selectedInput == portIndex)
    {
        deselectMidiInButton();
        return;
    }
    selectedInput = portIndex;
    inputs[(size_t)portIndex].port->setToggleState(true, juce::dontSendNotification);
    updateOutputToggles();
    repaint();
}

void RouterListCommon::deselectMidiInButton()
{
    if (selectedInput >= 0 && selectedInput < kMaxRows)
        inputs[(size_t)selectedInput].port->setToggleState(false, juce::dontSendNotification);
    selectedInput = -1;
    updateOutputToggles();
    repaint();
}

void RouterListCommon::HandleMidiOutButtonClicked(int portIndex)
{
    if (selectedInput < 0 || portIndex < 0 || portIndex >= portCount() || !isRoutableOutput(portIndex))
        return;
    stopTimer();
    if (portIndex < link().getNbInsOutsMaxUsbOfConnectedDevice() && isUsbPortsReservationShown())
        return;
    // Flips one bit of the selected input's word in the current preset: output 3 toggles the value
    // 8. editedInput keeps the input whose word changed, so the write still targets it if the
    // selection changes.
    link().currentRouterWord(selectedInput) ^= 1u << portIndex;
    editedInput = selectedInput;
    // Restarted on each click after the stop above, so a burst of toggles leads to a single write
    // writeDelayMs after the last one.
    startTimer(writeDelayMs);
    if (host != nullptr)
        host->refreshFullSettings();
    updateOutputToggles();
    repaint();
}

void RouterListCommon::timerCallback()
{
    // A one-shot write: the timer is stopped before sending and restarted by the send itself while
    // another exchange is busy.
    stopTimer();
    readWriteSelectedRoutingFromConnectedDevice(Write);
}

int RouterListCommon::readWriteSelectedRoutingFromConnectedDevice(int commandType)
{
    auto& mc = link();
    const bool write = commandType == Write;
    if (mc.isWaitingForAnswer())
    {
        // Another exchange runs: queued now, the entry would travel with it (as a read, maybe).
        // Try again once it is over.
        if (write)
            startTimer(writeDelayMs);
        return Result::NothingToSend;
    }
    // editedInput is used up here, so a later send without new edits falls back to the selected
    // input.
    const int input = editedInput >= 0 ? editedInput : selectedInput;
    editedInput = -1;
    if (input >= 0 && input < portCount())
        mc.queueSettingIndex(SettingCategory::Router, (uint8_t)input);

    const auto fw = mc.firmwareVersion;
    if (write && usbPortsChangePending &&
        (!mc.getQueuedEntries(SettingCategory::UsbDevPorts).empty() ||
         !mc.getQueuedEntries(SettingCategory::UsbPortReservation).empty()))
    {
        // The product enumerates its devices again after these writes: the reports that follow
        // fill the table anew.
        usbPortsChangePending = false;
        mc.resetConnectedUsbDevInfos();
        createUiFromSelectedProduct();
    }
    juce::String status;
    // The status names the first kind of queued work (device ports, then reservations, then the
    // router entry); when none of these is queued, nothing is sent.
    if (FirmwareGates::hasUsbDevPorts(fw) && !mc.getQueuedEntries(SettingCategory::UsbDevPorts).empty())
        status = write ? TRANS("Writing USB ports settings...") : TRANS("Reading USB ports settings...");
    else if (FirmwareGates::hasUsbPortReservation(fw) && mc.getNbInsOutsMaxUsbOfConnectedDevice() > 0 &&
             !mc.getQueuedEntries(SettingCategory::UsbPortReservation).empty())
        status =
            write ? TRANS("Writing USB ports reservation...") : TRANS("Reading USB ports reservation...");
    else if (input < 0)
        return Result::NothingToSend;
    else
        status = write ? TRANS("Writing router settings...") : TRANS("Reading router settings...");
    return mc.startQueuedExchange((uint8_t)commandType, status);
}

int RouterListCommon::readWriteCompleteRoutingFromConnectedDevice(int commandType)
{
    auto& mc = link();
    // Queues the whole router category rather than one input's entry, as needed after a reset or
    // clear.
    mc.queueWholeCategory(SettingCategory::Router);
    return mc.startQueuedExchange((uint8_t)commandType, commandType == Write
                                                            ? TRANS("Writing router settings...")
                                                            : TRANS("Reading router settings..."));
}

void RouterListCommon::clearRouter(bool writeToDevice, bool allPresets)
{
    if (isUsbPortsReservationShown())
        showHideUsbPortsReservation();
    deselectMidiInButton();
    auto& mc = link();
    // allPresets zeroes the routing words of every stored preset; otherwise only the current
    // preset's word is cleared for each of the kPorts ports.
    if (allPresets)
    {
        for (auto& preset : mc.snvSettings.router)
            std::fill(std::begin(preset), std::end(preset), 0u);
    }
    else
    {
        for (int p = 0; p < SnvCapacity::kPorts; ++p)
            mc.currentRouterWord(p) = 0;
    }
    createUiFromSelectedProduct();
    if (host != nullptr)
        host->refreshFullSettings();
    if (writeToDevice)
        readWriteCompleteRoutingFromConnectedDevice(Write);
}

void RouterListMidi::initDefault(bool writeToDevice, bool allPresets)
{
    deselectMidiInButton();
    if (isUsbPortsReservationShown())
        showHideUsbPortsReservation();
    link().resetCategoryToDefaults(SettingCategory::Router, allPresets);
    createUiFromSelectedProduct();
    if (host != nullptr)
        host->refreshFullSettings();
    // The port reservations are reset with them once their panel exists.
    if (writeToDevice)
        readWriteCompleteRoutingFromConnectedDevice(Write);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void RouterListCommon::updateOutputToggles()
{
    // With no selection every tick is cleared; unroutable outputs never show a tick.
    const uint32_t word = selectedInput >= 0 ? link().currentRouterWord(selectedInput) : 0u;
    for (int k = 0; k < kMaxRows; ++k)
        outputs[(size_t)k].port->setToggleState(isRoutableOutput(k) && ((word >> k) & 1u) != 0,
                                                juce::dontSendNotification);
}

void RouterListCommon::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
    // No route lines while the panel is shown, because it fills the space between the columns.
    if (isUsbPortsReservationShown())
        return;
    auto& mc = link();
    const int n = portCount();
    // Only the first kRoutableOutputs outputs have bits in a word, so outputs past them never get
    // a line.
    const int outputsWithBits = std::min(n, SnvCapacity::kRoutableOutputs);
    const float x0 = (float)inputColumnRight();
    const float x1 = (float)outputColumnLeft();
    for (int i = 0; i < n; ++i)
    {
        const int yIn = inputs[(size_t)i].y;
        if (yIn < 0)
            continue;
        const uint32_t word = mc.currentRouterWord(i);
        for (int k = 0; k < outputsWithBits; ++k)
        {
            const int yOut = outputs[(size_t)k].y;
            if (((word >> k) & 1u) == 0 || yOut < 0)
                continue;
            // The selected input's routes are drawn opaque at 2 px and the others at quarter alpha
            // and 1 px; a route touching an absent Luma port is never highlighted.
            const bool bright = i == selectedInput && !isLumaPortAbsent(i) && !isLumaPortAbsent(k);
            g.setColour(kRouteColour.withAlpha(bright ? 1.0f : 0.25f));
            g.drawLine(x0, (float)yIn, x1, (float)yOut, bright ? 2.0f : 1.0f);
        }
    }
}

// ---- Names ------------------------------------------------------------------------------------------

void RouterListCommon::editInputOutputPortName(juce::Component* anchor, int inOutIdx)
{
    if (anchor == nullptr)
        return;
    // The call-out box takes ownership and deletes the editor when dismissed, which is when the
    // editor stores its text. renameEditor only refers to it, for getOpenRenameEditor.
    auto editor = std::make_unique<MidiInOutRenameObject>(this, inOutIdx, host);
    renameEditor = editor.get();
    juce::CallOutBox::launchAsynchronously(std::move(editor), anchor->getScreenBounds(), nullptr);
}

MidiInOutRenameObject* RouterListCommon::getOpenRenameEditor() const
{
    return renameEditor.getComponent();
}

void RouterListCommon::showHideUsbDevPorts(juce::Component* anchor, int usbIdx)
{
    auto& mc = link();
    // Opens only for a connected record that lies within both the device's 2·nbUsb slots and the
    // record table.
    if (anchor == nullptr || usbIdx < 0 || usbIdx >= 2 * mc.getNbInsOutsMaxUsbOfConnectedDevice() ||
        usbIdx >= kConnectedUsbRecords || !mc.isUsbDevAtUsbIdxConnected(usbIdx))
        return;
    auto panel = std::make_unique<SettingsUsbDevPortObject>(this, usbIdx, 0);
    panel->initWithConnectedDeviceInfos(mc.connectedUsbDevInfos[usbIdx]);
    usbDevPortsPanel = panel.get();
    juce::CallOutBox::launchAsynchronously(std::move(panel), anchor->getScreenBounds(), nullptr);
}

SettingsUsbDevPortObject* RouterListCommon::getOpenUsbDevPortsPanel() const
{
    return usbDevPortsPanel.getComponent();
}

void RouterListCommon::reservationEntryChanged(int usbIdx)
{
    const int nbUsb = link().getNbInsOutsMaxUsbOfConnectedDevice();
    if (usbIdx < 0 || usbIdx >= 2 * nbUsb || usbIdx >= SnvCapacity::kUsbReservations)
        return;
    if (isUsbPortsReservationShown())
        reservation->updatePortReservationUiFromStruct(usbIdx);
    // Any reservation word other than all ones counts as reserved.
    const bool reserved = link().snvSettings.usbPortReservation[usbIdx].word != 0xFFFFFFFFu;
    // usbIdx counts input slots first, then outputs: with 4 slots, index 6 updates output slot 2's
    // padlock.
    if (usbIdx < nbUsb)
        updatePortReservationIconAtInIdx(usbIdx, reserved);
    else
        updatePortReservationIconAtOutIdx(usbIdx - nbUsb, reserved);
}

juce::Rectangle<int> RouterListCommon::reservationRoom() const
{
    const int left = inputColumnRight() + kPanelMargin;
    // Spans the full height between the columns with a 6 px margin on each side, and is 0 wide
    // when the columns meet.
    return {left, 0, std::max(0, outputColumnLeft() - kPanelMargin - left), getHeight()};
}

void RouterListCommon::fitReservationPanel()
{
    // Lines the panel lists under "Unconnected ports" may reach below the last router row: the
    // list grows with them, so the panel scrolls with the router rows and stays lined up.
    const int height = std::max(rowsBottom, isUsbPortsReservationShown() ? reservation->getHeight() : 0);
    if (height != getHeight())
        setSize(getWidth(), height);
    const auto room = reservationRoom();
    // The viewport is never shorter than the panel, so the panel's own content is not clipped
    // vertically.
    reservationView.setBounds(room.getX(), 0, room.getWidth(), std::max(height, reservation->getHeight()));
}

bool RouterListCommon::isUsbPortsReservationShown() const
{
    return reservationView.isVisible();
}

void RouterListCommon::showHideUsbPortsReservation()
{
    // Closing writes every modified reservation, then hides the panel before the rebuild, because
    // columnWidth reads the panel's visibility and must give full columns again.
    if (isUsbPortsReservationShown())
    {
        reservation->UpdateDeviceWithAllModifiedPortReservation();
        reservationView.setVisible(false);
        enableDisablePortReservationButton(true);
        setTitleOnPortReservationButton({});
        createUiFromSelectedProduct();
        return;
    }
    // The panel and a selected input exclude each other, since host inputs are locked while it is
    // open.
    deselectMidiInButton();
    reservation->setShowAllState(false);
    // Made visible before the rebuild because columnWidth narrows the columns only while the panel
    // is visible.
    reservationView.setVisible(true);
    // The columns narrow to make room for the panel.
    createUiFromSelectedProduct();
    reservation->requeueHeldEntries();
    reservation->showLinesTheMessageNames();
    // Scrolls the tab to the top so the panel's lines and the host rows beside them are in view
    // together.
    if (auto* tab = findParentComponentOfClass<RouterCommon>())
        tab->scrollViewPortRouterListTo(0, 0);
    repaint();
}

void RouterListCommon::setTitleOnPortReservationButton(const juce::String& title)
{
    // The button belongs to the tab; without a RouterCommon ancestor this does nothing.
    if (auto* tab = findParentComponentOfClass<RouterCommon>())
        tab->setTitleOnPortReservationButton(title);
}

void RouterListCommon::enableDisablePortReservationButton(bool enable)
{
    if (auto* tab = findParentComponentOfClass<RouterCommon>())
        tab->enableDisablePortReservationButton(enable);
}

juce::String RouterListCommon::getHostRowText(bool input, int slot) const
{
    if (slot < 0 || slot >= kMaxRows)
        return {};
    // Returns the port button's text, which refreshRowName keeps as the port's display name.
    return (input ? inputs : outputs)[(size_t)slot].port->getButtonText();
}

void RouterListCommon::refreshFullSettingsSummary()
{
    if (host != nullptr)
        host->refreshFullSettings();
}

// inOutIdx follows the rename convention (below n is an input, n to 2n-1 an output); any other
// value only starts the rebuild.
void RouterListCommon::updatePortNameAtIdx(int inOutIdx)
{
    const int n = portCount();
    if (inOutIdx >= 0 && inOutIdx < n)
        refreshRowName(true, inOutIdx);
    else if (inOutIdx >= n && inOutIdx < 2 * n)
        refreshRowName(false, inOutIdx - n);
    // Group labels carry device names too.
    if (!rebuildTimer.isTimerRunning())
        rebuildTimer.startTimer(rebuildDelayMs);
}

void RouterListCommon::updateUsbHostPortNameAtIdx(int usbIdx)
{
    // Every reported device is remembered for the reservation choosers.
    const auto& mc = link();
    if (usbIdx >= 0 && usbIdx < kConnectedUsbRecords && mc.isUsbDevAtUsbIdxConnected(usbIdx))
    {
        const auto& r = mc.connectedUsbDevInfos[usbIdx];
        // Records whose vidPid is all ones are skipped. The name is read up to its first zero byte
        // or the end of the array, and a cnInReal or cnOutReal of 0xFF is passed as 0.
        if (r.vidPid != 0xFFFFFFFFu)
            reservation->setPropertyDeviceNameValueForVidPid(
                juce::String((juce::uint64)r.vidPid),
                juce::String::fromUTF8(r.name, (int)strnlen(r.name, sizeof(r.name))),
                r.cnInReal == 0xFF ? 0 : r.cnInReal, r.cnOutReal == 0xFF ? 0 : r.cnOutReal);
    }
    // Started for every report, whether or not the slot is connected, so the rows follow devices
    // as they come and go.
    rebuildTimer.startTimer(rebuildDelayMs);
}

void RouterListCommon::flushPendingRebuild()
{
    // Runs a pending rebuild at once; createUiFromSelectedProduct stops the timer, so it does not
    // run a second time.
    if (rebuildTimer.isTimerRunning())
        createUiFromSelectedProduct();
}
