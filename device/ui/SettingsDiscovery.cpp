// Finding the product among the system's MIDI ports, and the connection controls.
#include "device/ui/Settings.h"

#include "app/MainComponent.h"
#include "device/core/MidiController.h"

namespace
{
using ProductCatalogue::kBootloader;
using ProductCatalogue::kNone;

// One port-name pattern. Either the full model text or the bracketed tag identifies the product
// id, and detectConnectedDeviceType tries them in table order.
struct NamedProduct
{
    const char* model;
    const char* tag;
    int id;
};

// Only the device-side controllers announce themselves by port name; the main product is learnt
// from the identification answer.
const NamedProduct kNamedProducts[] = {
    {"TavoMIDI-Pro", "[Tavo]", 8},
    {"RilkMIDI-WC", "[Rilk]", 7},
    {"PelvMIDI-Pro", "[Pelv]", 10},
    {"ZarnMIDI-Pro", "[Zarn]", 12},
};

struct ManualProduct
{
    const char* text;
    int id;
};

// Items for the manual product list. Each item id is the product id itself, so
// comboProduct.getSelectedId() in manual mode directly yields the product to connect.
const ManualProduct kManualProducts[] = {
    {"ORV TavoMIDI Pro", 8},
    {"ORV RilkMIDI WC", 7},
    {"ORV PelvMIDI Pro", 10},
};

// A port without a name cannot be listed (a combo box refuses empty items), which would shift
// every later item against its candidate entry.
juce::String listText(const juce::MidiDeviceInfo& info)
{
    // Falls back from name to identifier to "?" so that every port adds exactly one item, and item
    // positions stay aligned with candidate entries.
    if (info.name.isNotEmpty())
        return info.name;
    return info.identifier.isNotEmpty() ? info.identifier : juce::String("?");
}
} // namespace

// Checks the upgrade names first, so a bootloader port wins over any tag in the same name. After
// that, the first table entry whose model or tag appears in the name decides the product. The port
// then counts only if it is not a later port. For example, "[Pelv]" gives 10, while "[Pelv] 2"
// gives kNone.
int Settings::detectConnectedDeviceType(const juce::String& name)
{
    if (name.contains("QzMIDI Upg") || name.contains("VoRERO Upg"))
        return kBootloader;
    for (const auto& p : kNamedProducts)
    {
        if (name.contains(p.model))
            return checkIfDeviceNameIsNotFirstPort(name.replace(p.model, "")) ? kNone : p.id;
        if (name.contains(p.tag))
            return checkIfDeviceNameIsNotFirstPort(name) ? kNone : p.id;
    }
    return kNone;
}

// True when the name ends with the decimal text of any number from 2 to 16. Any name ending in a
// digit from 2 to 9 therefore counts. "Port 1" gives false, while "Port 11" and "Port 16" give
// true.
bool Settings::checkIfDeviceNameIsNotFirstPort(const juce::String& name)
{
    for (int port = 2; port <= 16; ++port)
        if (name.endsWith(juce::String(port)))
            return true;
    return false;
}

// Only ids 1 to 13 index the table, at id - 1; any other id yields an empty string. For example,
// id 8 with number 3 gives "#3 ORV TavoMIDI-Pro".
juce::String Settings::getProductItemText(int productId, int number)
{
    static const char* const names[] = {
        "RilkMIDI WC",  "TavoMIDI Pro", "MoskMIDI Pro", "PelvMIDI Pro", "JuvoMIDI Pro",
        "ZarnMIDI Pro", "RilkMIDI-WC",  "TavoMIDI-Pro", "MoskMIDI-Pro", "PelvMIDI-Pro",
        "JuvoMIDI-Pro", "ZarnMIDI-Pro", "QzMIDI Upg",
    };
    if (productId < 1 || productId > 13)
        return {};
    return "#" + juce::String(number) + " ORV " + names[productId - 1];
}

// Walks the backend's inputs in order and fills candidates[0..] up to kMaxCandidates. In automatic
// mode an unrecognised port is skipped without consuming a slot, so the next port reuses and
// overwrites that entry. Since the combo was just cleared and only recorded ports are added, entry
// i gets item index i. It returns the number of entries filled.
int Settings::recordInputs(bool automatic)
{
    int recorded = 0;
    for (const auto& info : MidiController::getInstance()->getPortBackend().getInputDevices())
    {
        if (recorded >= kMaxCandidates)
            break;
        auto& entry = candidates[(size_t)recorded];
        if (automatic)
        {
            entry.inType = detectConnectedDeviceType(info.name);
            if (entry.inType == kNone)
                continue;
        }
        entry.inItem = comboMidiIn.getNumItems();
        entry.inIdentifier = info.identifier;
        // Item ids are index + 1 because a JUCE ComboBox item id must be non-zero.
        comboMidiIn.addItem(listText(info), entry.inItem + 1);
        ++recorded;
    }
    return recorded;
}

// Mirrors recordInputs into the out fields of the same entries, so entry i pairs the i-th recorded
// input with the i-th recorded output.
int Settings::recordOutputs(bool automatic)
{
    int recorded = 0;
    for (const auto& info : MidiController::getInstance()->getPortBackend().getOutputDevices())
    {
        if (recorded >= kMaxCandidates)
            break;
        auto& entry = candidates[(size_t)recorded];
        if (automatic)
        {
            entry.outType = detectConnectedDeviceType(info.name);
            if (entry.outType == kNone)
                continue;
        }
        entry.outItem = comboMidiOut.getNumItems();
        entry.outIdentifier = info.identifier;
        comboMidiOut.addItem(listText(info), entry.outItem + 1);
        ++recorded;
    }
    return recorded;
}

void Settings::fillManualProducts()
{
    for (const auto& p : kManualProducts)
        comboProduct.addItem(TRANS(p.text), p.id);
}

// Forgets both the parent's port indices and the controller's port identifiers, so nothing stays
// selected after a failed scan.
void Settings::clearChoice()
{
    if (parent != nullptr)
    {
        parent->midiInIndex = kNone;
        parent->midiOutIndex = kNone;
    }
    auto* mc = MidiController::getInstance();
    mc->midiInIdentifier = {};
    mc->midiOutIdentifier = {};
}

// Rebuilds the port lists and returns a product id, or kNone. In manual mode it only refreshes
// ports and returns the product the user picked. In automatic mode it lists one product item per
// entry whose input and output types agree, then chooses an entry and copies its ports to the
// parent and controller.
int Settings::scanMidiDevices()
{
    auto* mc = MidiController::getInstance();
    const bool automatic = toggleAutoDetect.getToggleState();

    candidates.fill({});
    // The entry behind the product item selected before this scan (items are numbered by entry).
    const int previousEntry = comboProduct.getSelectedId() - 1;
    comboMidiIn.clear(juce::dontSendNotification);
    comboMidiOut.clear(juce::dontSendNotification);

    const int nbIn = recordInputs(automatic);
    const int nbOut = recordOutputs(automatic);

    if (!automatic)
    {
        // In manual mode the product list is kept across scans, so the user's pick survives a
        // rescan.
        if (comboProduct.getNumItems() == 0)
            fillManualProducts();
        const int id = comboProduct.getSelectedId();
        if (id != 0)
            return id;
        clearChoice();
        return kNone;
    }

    comboProduct.clear(juce::dontSendNotification);
    int bootloaderEntry = -1;
    // Only entries below nbIn are examined, and entries past it keep the defaults from fill. For
    // example, inputs and outputs "[Tavo]" and "[Rilk]" give items "#1 ORV TavoMIDI-Pro" with id 1
    // and "#2 ORV RilkMIDI-WC" with id 2.
    for (int i = 0; i < nbIn; ++i)
    {
        const auto& c = candidates[(size_t)i];
        if (c.inType == kNone || c.inType != c.outType)
            continue;
        comboProduct.addItem(getProductItemText(c.inType, i + 1), i + 1);
        if (c.inType == kBootloader && bootloaderEntry == -1)
            bootloaderEntry = i;
    }

    if (nbIn == 0 || nbOut == 0 || comboProduct.getNumItems() == 0)
    {
        clearChoice();
        return kNone;
    }

    // A bootloader always wins; otherwise stay with the product chosen before. Only a listed
    // entry (matching input and output) may be chosen, so ports of two different products are
    // never paired.
    auto isListed = [this](int entry) { return entry >= 0 && comboProduct.indexOfItemId(entry + 1) >= 0; };
    int chosen = bootloaderEntry;
    if (chosen == -1)
        chosen = isListed(previousEntry) ? previousEntry : comboProduct.getItemId(0) - 1;

    const auto& c = candidates[(size_t)chosen];
    if (parent != nullptr)
    {
        parent->midiInIndex = c.inItem;
        parent->midiOutIndex = c.outItem;
    }
    mc->midiInIdentifier = c.inIdentifier;
    mc->midiOutIdentifier = c.outIdentifier;
    // No notification is sent, because a comboProduct change calls setManualAutoConnectionMode,
    // which would scan again.
    comboProduct.setSelectedId(chosen + 1, juce::dontSendNotification);
    comboMidiIn.setSelectedItemIndex(c.inItem, juce::dontSendNotification);
    comboMidiOut.setSelectedItemIndex(c.outItem, juce::dontSendNotification);
    return c.inType;
}

// In manual mode it stops the parent's auto-detect timer, enables the product list and enables the
// port lists and connect button only once a product is picked, then rescans. In automatic mode it
// locks the controls, tells the device to stop reporting and asks the parent to restart scanning
// after autoModeRestartDelayMs.
void Settings::setManualAutoConnectionMode(bool refillProducts)
{
    auto* mc = MidiController::getInstance();
    if (!toggleAutoDetect.getToggleState())
    {
        // No automatic disconnection or rescanning while the user connects by hand.
        if (parent != nullptr)
            parent->stopTimerAutoDetectMidiDevice();
        buttonRescan.setEnabled(true);
        comboProduct.setEnabled(true);
        comboProduct.setTextWhenNothingSelected(TRANS("Please select the product"));
        comboProduct.setTooltip(TRANS("Please select the product you want to connect to"));
        comboMidiIn.setTextWhenNothingSelected(TRANS("Please select input port"));
        comboMidiIn.setTooltip(TRANS("Please select input port 1 of the product you want to connect to"));
        comboMidiOut.setTextWhenNothingSelected(TRANS("Please select output port"));
        comboMidiOut.setTooltip(TRANS("Please select output port 1 of the product you want to connect to"));
        if (refillProducts)
        {
            comboProduct.clear(juce::dontSendNotification);
            fillManualProducts();
        }
        if (comboProduct.getSelectedId() == 0)
        {
            buttonConnect.setEnabled(false);
            comboMidiIn.setEnabled(false);
            comboMidiOut.setEnabled(false);
            mc->setStopReportsOnDisconnect(false);
        }
        else
        {
            mc->setStopReportsOnDisconnect(true);
            comboMidiIn.setEnabled(true);
            comboMidiOut.setEnabled(true);
            updateConnectButton();
        }
        // Runs after the control states are set, so the port lists are refilled for the mode just
        // applied.
        scanMidiDevices();
        return;
    }

    buttonConnect.setEnabled(false);
    buttonRescan.setEnabled(false);
    comboProduct.setEnabled(false);
    comboProduct.setTextWhenNothingSelected(TRANS("Auto"));
    comboProduct.setTooltip(
        TRANS("In case of multiple devices are connected to the software, you can select here "
              "which device to connect to"));
    comboMidiIn.setTextWhenNothingSelected(TRANS("No MIDI input found"));
    comboMidiOut.setTextWhenNothingSelected(TRANS("No MIDI output found"));
    const auto autoTip = TRANS("This list is not selectable in automatic mode, it should not be modified");
    comboMidiIn.setTooltip(autoTip);
    comboMidiOut.setTooltip(autoTip);
    mc->sendStopReportingSysexs();
    // The SafePointer becomes null if this Settings is deleted before the delayed call runs, and
    // the callback then does nothing.
    juce::Component::SafePointer<Settings> safe(this);
    delayedCalls.call(autoModeRestartDelayMs,
                      [safe]
                      {
                          if (safe != nullptr && safe->parent != nullptr)
                              safe->parent->restartScanningDevices();
                      });
}

// Does nothing if already automatic. The toggle is set without notification, so buttonClicked does
// not run, and the mode is applied directly with a product refill.
void Settings::setAutoDetectDeviceMode()
{
    if (toggleAutoDetect.getToggleState())
        return;
    toggleAutoDetect.setToggleState(true, juce::dontSendNotification);
    setManualAutoConnectionMode(true);
}

void Settings::updateConnectButton()
{
    // Connecting by hand requires both ports picked and manual mode.
    buttonConnect.setEnabled(comboMidiIn.getSelectedItemIndex() >= 0 &&
                             comboMidiOut.getSelectedItemIndex() >= 0 && !toggleAutoDetect.getToggleState());
}

// Maps the picked combo position to its entry and stores that entry's item index in the parent.
// Because entry p holds item p, the identifier lookup lands on the same entry. Positions outside
// 0..kMaxCandidates-1 leave everything unchanged.
void Settings::selectInputFromList()
{
    const int position = comboMidiIn.getSelectedItemIndex();
    if (position < 0 || position >= kMaxCandidates)
        return;
    const int item = candidates[(size_t)position].inItem;
    if (parent != nullptr)
        parent->midiInIndex = item;
    if (item >= 0 && item < kMaxCandidates)
        MidiController::getInstance()->midiInIdentifier = candidates[(size_t)item].inIdentifier;
}

void Settings::selectOutputFromList()
{
    const int position = comboMidiOut.getSelectedItemIndex();
    if (position < 0 || position >= kMaxCandidates)
        return;
    const int item = candidates[(size_t)position].outItem;
    if (parent != nullptr)
        parent->midiOutIndex = item;
    if (item >= 0 && item < kMaxCandidates)
        MidiController::getInstance()->midiOutIdentifier = candidates[(size_t)item].outIdentifier;
}

void Settings::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &comboMidiIn)
    {
        updateConnectButton();
        selectInputFromList();
    }
    else if (box == &comboMidiOut)
    {
        updateConnectButton();
        selectOutputFromList();
    }
    else if (box == &comboProduct)
    {
        // Passes false so the product list is not refilled, since clearing it would drop the
        // choice just made.
        setManualAutoConnectionMode(false);
    }
}

// The USB name button is handled first. Rescan and the auto toggle re-apply the mode with a
// product refill. For connect, the product id must be positive. The product is set before the
// ports are re-read from the lists. Because of &&, the output is opened only if the input open
// returned 1, and type and serial are asked only when both returned 1.
void Settings::buttonClicked(juce::Button* button)
{
    if (handleUsbNameButton(button))
        return;
    if (button == &buttonRescan || button == &toggleAutoDetect)
    {
        setManualAutoConnectionMode(true);
        return;
    }
    if (button != &buttonConnect)
        return;

    const int id = comboProduct.getSelectedId();
    if (id <= 0)
        return;
    auto* mc = MidiController::getInstance();
    if (parent != nullptr)
        parent->connectionState = id;
    mc->setBootloaderRestartPending(false);
    mc->changeSelectedProduct(id);
    selectInputFromList();
    selectOutputFromList();
    // With no parent, port index 0 is passed.
    const int in = parent != nullptr ? parent->midiInIndex : 0;
    const int out = parent != nullptr ? parent->midiOutIndex : 0;
    if (mc->OpenMidiIn(in, mc->midiInIdentifier) == 1 && mc->OpenMidiOut(out, mc->midiOutIdentifier) == 1)
        mc->getConnectedDeviceTypeAndSerial();
}

juce::String Settings::getMidiInStringAtIdx(int index) const
{
    // Out-of-range indices give an empty string instead of reading past the list.
    return (index >= 0 && index < comboMidiIn.getNumItems()) ? comboMidiIn.getItemText(index)
                                                             : juce::String();
}

juce::String Settings::getMidiOutStringAtIdx(int index) const
{
    return (index >= 0 && index < comboMidiOut.getNumItems()) ? comboMidiOut.getItemText(index)
                                                              : juce::String();
}

void Settings::updateComboBoxWithSelectedProduct(int index)
{
    // The index is an item position, not an item id; kNone leaves the current selection.
    if (index == kNone)
        return;
    comboProduct.setSelectedItemIndex(index, juce::dontSendNotification);
}

void Settings::updateComboBoxesWithSelectedMidiDevicesIdx(int inIndex, int outIndex)
{
    // No notification is sent, so selectInputFromList and selectOutputFromList are not re-run.
    comboMidiIn.setSelectedItemIndex(inIndex, juce::dontSendNotification);
    comboMidiOut.setSelectedItemIndex(outIndex, juce::dontSendNotification);
}

juce::String Settings::getMidiOutIndentifierForSelectedIdx(int index) const
{
    const auto outputs = MidiController::getInstance()->getPortBackend().getOutputDevices();
    // The index counts every output port of the backend, not the items of comboMidiOut, which in
    // automatic mode list only recognised ports.
    return (index >= 0 && index < outputs.size()) ? outputs[index].identifier : juce::String();
}
