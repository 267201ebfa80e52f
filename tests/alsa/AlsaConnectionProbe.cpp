// Drives the real main component and device link, on the system's MIDI ports (JUCE's ALSA
// backend), against a qz-product-sim started beside it, and prints a PASS or FAIL line per check.
//
//   AlsaConnectionProbe connect --sim-pid PID --report FILE
//       The simulator runs as a ZarnMIDI Pro (product 6, firmware 4.5, device side 7.0, serial
//       0123456789ABCDEF01234567) with --dump-device 0A1B:2C3D:BigSynth:16:16: the tool connects
//       through the device-side controller to the main one, reads the whole image, collects a
//       descriptor dump, and disconnects when the simulator is stopped.
//   AlsaConnectionProbe upgrade --sim-pid PID --report FILE
//       The simulator runs as a TavoMIDI Pro (product 2) in its bootloader: the tool programs an
//       image of 17 rows and the simulator's report must show exactly that image.
//
// FILE is the simulator's --report file, written when it exits after the probe stops it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iostream>
#include <map>
#include <set>
#include <sys/types.h>

#include "app/MainComponent.h"
#include "device/core/FactoryDefaults.h"
#include "device/core/MidiController.h"
#include "device/protocol/ProductCatalogue.h"
#include "device/ui/Settings.h"
#include "device/ui/SettingsDumpDevDesc.h"
#include "firmware/ui/Upgrader.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "processors/ui/Mapper.h"
#include "support/MessageLoop.h"

using testing_support::pumpUntil;

namespace
{
// The virtual machine emulates its processor: deadlines are generous, and only bound a hang.
constexpr int kConnectDeadlineMs = 60000;
constexpr int kStepDeadlineMs = 30000;
constexpr int kDisconnectDeadlineMs = 5000;

juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

// Counts failures across every check of one run and prints a single PASS or FAIL line for each, so
// the log and the exit code agree.
class Checks
{
public:
    // Newlines in the detail are escaped so that each check stays on one log line. The result is
    // returned so that callers can stop early on a failed precondition.
    bool check(bool ok, const juce::String& what, const juce::String& detail = {})
    {
        std::cout << (ok ? "PASS: " : "FAIL: ") << what;
        if (!ok && detail.isNotEmpty())
            std::cout << "\n      " << detail.replace("\n", "\\n");
        std::cout << std::endl;
        failures += ok ? 0 : 1;
        return ok;
    }
    // The detail quotes both strings, so an empty value shows as "" and cannot be mistaken for a
    // missing one.
    bool equal(const juce::String& actual, const juce::String& expected, const juce::String& what)
    {
        return check(actual == expected, what, "got \"" + actual + "\", expected \"" + expected + "\"");
    }
    int exitCode() const { return failures == 0 ? 0 : 1; }

private:
    int failures = 0;
};

// Unsigned subtraction of millisecond counters, so a counter wrap between start and now still
// gives the right difference.
juce::String elapsedSince(juce::uint32 start)
{
    return " (" + juce::String(juce::Time::getMillisecondCounter() - start) + " ms)";
}

// Depth-first search in pre-order that includes the root itself and returns the first component
// whose ID matches. It returns null when no component matches, and the callers treat that as a
// failed check.
juce::Component* findById(juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findById(*child, id))
            return found;
    return nullptr;
}

// The real main component, counting the host slots the product has reported.
class ObservedMainComponent : public MainComponent
{
public:
    // The base handler runs first, so the main component behaves as it does in the tool. The set
    // counts a slot reported more than once only once, which lets the connect check compare its
    // size with the number of slots.
    void usbHostSlotReported(int usbIdx) override
    {
        MainComponent::usbHostSlotReported(usbIdx);
        reportedSlots.insert(usbIdx);
    }
    std::set<int> reportedSlots;
};

// The main component with no network (the web service addresses point at a closed port)
// and message boxes recorded instead of shown.
struct Tool
{
    // The web service addresses and both interceptors are set before auto-detection starts, so any
    // box raised on the first scan is already recorded. Each option box is answered at once with
    // choice 0. Alerts are kept as "W:" or "I:" followed by the text, so the checks can show which
    // kind appeared.
    Tool()
    {
        mc = MidiController::getInstance();
        mc->endpoints = {"http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9"};
        main = std::make_unique<ObservedMainComponent>();
        main->alertInterceptor = [this](bool warning, juce::String, juce::String text)
        { alerts.add((warning ? "W:" : "I:") + text); };
        main->optionBoxInterceptor = [this](juce::String title, juce::String, juce::String, juce::String,
                                            std::function<void(int)> answer)
        {
            offers.add(title);
            answer(0);
        };
        // A shorter scan period makes the check quicker; the logic is the same.
        main->connectionTimerMs = 200;
        main->startTimerAutoDetectMidiDevice();
    }

    // Once main is reset, mc no longer points at a live controller. Nothing may use it after this
    // point.
    ~Tool()
    {
        main.reset(); // destroys the MidiController too
    }

    juce::String status() { return main->getStatusLabel().getText(); }
    juce::String info() { return main->getInfoLabel().getText(); }
    // Idle means that no answer is awaited and the read/write queue has nothing left, which is how
    // every wait below detects that a read has settled.
    bool idle() { return !mc->isWaitingForAnswer() && mc->getNextSettingIndexToReadWrite() == kQueueEmpty; }

    std::unique_ptr<ObservedMainComponent> main;
    MidiController* mc = nullptr;
    juce::StringArray alerts, offers;
};

// "command TYPE KIND N", "upgrades N", "image-fnv1a64 SIDE HEX" lines, keyed by all but the last
// field.
std::map<juce::String, juce::String> readReport(const juce::File& file)
{
    // Each line splits at its last space. For example, "command 1 3 12" gives the key "command 1
    // 3" and the value "12". Lines with no space, or with only a leading one, are skipped. A
    // repeated key keeps its last value.
    std::map<juce::String, juce::String> values;
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    for (const auto& line : lines)
    {
        const auto last = line.lastIndexOfChar(' ');
        if (last > 0)
            values[line.substring(0, last)] = line.substring(last + 1);
    }
    return values;
}

// A missing key gives "(none)" rather than an empty string, so a failed comparison still says what
// was absent.
juce::String reportValue(const std::map<juce::String, juce::String>& report, const juce::String& key)
{
    const auto it = report.find(key);
    return it == report.end() ? juce::String("(none)") : it->second;
}

juce::String commandKey(int type, int kind)
{
    return "command " + juce::String(type) + " " + juce::String(kind);
}

// Stops the simulator and waits for the report it writes on its way out.
std::map<juce::String, juce::String> stopSimulator(Checks& checks, int pid, const juce::File& reportFile)
{
    // If the signal cannot be sent, the wait for the report is skipped, and an empty map is
    // returned. Every later reportValue then reads "(none)" and fails with that text.
    const bool signalled = ::kill((pid_t)pid, SIGTERM) == 0;
    checks.check(signalled, "simulator stopped", "kill failed");
    const bool written = signalled && pumpUntil([&] { return reportFile.existsAsFile(); }, kStepDeadlineMs);
    checks.check(written, "simulator report written", reportFile.getFullPathName() + " is missing");
    if (written)
        std::cout << "--- simulator report\n" << reportFile.loadFileAsString() << "---" << std::endl;
    return written ? readReport(reportFile) : std::map<juce::String, juce::String>{};
}

// Bytes written "0xAB, " in the dump text between `after` and `before` (or the end).
std::vector<uint8_t> dumpBytes(const juce::String& text, const juce::String& after,
                               const juce::String& before)
{
    // An empty vector is returned when `after` is absent. When `before` is empty or not found, the
    // section runs to the end of the text.
    std::vector<uint8_t> bytes;
    const int start = text.indexOf(after);
    if (start < 0)
        return bytes;
    auto section = text.substring(start + after.length());
    if (before.isNotEmpty() && section.contains(before))
        section = section.upToFirstOccurrenceOf(before, false, false);
    // Each "0x" is followed by two hex digits, and the search resumes just past the prefix. For
    // example, "0x12, 0x01" gives {0x12, 0x01}.
    for (int i = section.indexOf("0x"); i >= 0; i = section.indexOf(i + 2, "0x"))
        bytes.push_back((uint8_t)section.substring(i + 2, i + 4).getHexValue32());
    return bytes;
}

// Lowercase two-digit pairs separated by spaces, with the trailing space trimmed. An empty vector
// gives an empty string.
juce::String hex(const std::vector<uint8_t>& bytes)
{
    juce::String s;
    for (auto b : bytes)
        s << juce::String::toHexString((int)b).paddedLeft('0', 2) << " ";
    return s.trimEnd();
}

// Blocks a full read covers on this product and firmware, compared at the current preset.
juce::StringArray imageDifferences(const SnvSettings& tool, const SnvSettings& expected, int productId,
                                   float firmware, int preset)
{
    // The per-preset blocks are compared only at the given preset, whereas preset names are
    // compared for every preset the product has. Port counts come from the catalogue entry, so
    // only the ports this product has are checked.
    const auto* info = ProductCatalogue::mainProduct(productId);
    const int ports = info->nbUsb + info->nbMidi;
    juce::StringArray diffs;
    auto same = [&diffs](bool ok, const juce::String& what)
    {
        if (!ok)
            diffs.add(what);
    };
    // The top bit of the expected preset setting is masked off before comparing.
    same(tool.presetSetting == (expected.presetSetting & 0x7FFFFFFFu), "presetSetting");
    same(tool.trsType[preset] == expected.trsType[preset], "trsType");
    same(tool.sync24[preset] == expected.sync24[preset], "sync24");
    same(tool.powerDown[preset] == expected.powerDown[preset], "powerDown");
    for (int i = 0; i < ports; ++i)
        same(tool.router[preset][i] == expected.router[preset][i], "router " + juce::String(i));
    for (int i = 0; i < 2 * ports; ++i)
    {
        same(tool.filterChannels[preset][i] == expected.filterChannels[preset][i],
             "channels " + juce::String(i));
        same(tool.filterStatus[preset][i] == expected.filterStatus[preset][i], "status " + juce::String(i));
    }
    for (int m = 0; m < info->nbMappers; ++m)
        for (int w = 0; w < SnvCapacity::kMapperWords; ++w)
            same(tool.mapper[preset][m][w] == expected.mapper[preset][m][w], "mapper " + juce::String(m));
    for (int p = 0; p < info->nbPresets; ++p)
        for (int w = 0; w < SnvCapacity::kPresetNameWords; ++w)
            same(tool.presetNames[p][w] == expected.presetNames[p][w], "preset name " + juce::String(p));
    for (int i = 0; i < SnvCapacity::kUsbDevPorts; ++i)
        same(tool.usbDevPorts[i].word0 == expected.usbDevPorts[i].word0 &&
                 tool.usbDevPorts[i].word1 == expected.usbDevPorts[i].word1,
             "usb device ports " + juce::String(i));
    // Firmware above 3.35 compares all 16 bits of each reservation value, and older firmware
    // compares only 7. For example, kFirmware 4.505 selects 0xFFFF.
    const uint16_t valueMask = firmware > 3.35f ? 0xFFFF : 0x7F;
    for (int i = 0; i < 2 * info->nbUsb; ++i)
        same(tool.usbPortReservation[i].word == expected.usbPortReservation[i].word &&
                 tool.usbPortReservation[i].value == (expected.usbPortReservation[i].value & valueMask),
             "reservation " + juce::String(i));
    for (int w = 0; w < SnvCapacity::kUsbProductNameWords; ++w)
        same(tool.usbProductName[w] == expected.usbProductName[w], "usb product name");
    // The word loops add the same label once per differing word. For example, mapper 0 differing
    // in three words would be listed three times without this.
    diffs.removeDuplicates(false);
    return diffs;
}

// All four page objects must report UI mode 1, and the settings page mode 2. Each named control
// must exist and be disabled, because a missing control counts as a failure.
bool everyPageDisabled(Tool& t)
{
    auto& m = *t.main;
    auto disabled = [&m](const char* id)
    {
        auto* c = findById(m, id);
        return c != nullptr && !c->isEnabled();
    };
    return m.getFilterClassPointer()->getUiMode() == 1 && m.getRouterMidiClassPointer()->getUiMode() == 1 &&
           m.getMapperClassPointer()->getUiMode() == 1 && m.getUpgraderClassPointer()->getUiMode() == 1 &&
           m.getSettingsClassPointer()->getUiMode() == 2 && disabled("buttonReset") &&
           disabled("buttonViewFullSettings") && disabled("comboPreset") &&
           disabled("buttonLoadSinglePreset");
}

// This is the reverse of everyPageDisabled: every page must report mode 0, and the two named
// controls must exist and be enabled.
bool everyPageEnabled(Tool& t)
{
    auto& m = *t.main;
    auto enabled = [&m](const char* id)
    {
        auto* c = findById(m, id);
        return c != nullptr && c->isEnabled();
    };
    return m.getFilterClassPointer()->getUiMode() == 0 && m.getRouterMidiClassPointer()->getUiMode() == 0 &&
           m.getMapperClassPointer()->getUiMode() == 0 && m.getUpgraderClassPointer()->getUiMode() == 0 &&
           m.getSettingsClassPointer()->getUiMode() == 0 && enabled("buttonReset") && enabled("comboPreset");
}

// ---- connect ------------------------------------------------------------------------------------

constexpr int kProduct = 6;
// The same value is passed to the factory defaults and to imageDifferences, so both sides use the
// same firmware-dependent rules.
constexpr float kFirmware = 4.5f + 0.005f;
const char* const kInfo =
    "ZarnMIDI Pro\nDevice Firmware: V7.0\nHost Firmware: V4.5\nSerial: 0123456789ABCDEF01234567";

// What the dump device (--dump-device 0A1B:2C3D:BigSynth:16:16) describes of itself.
const std::vector<uint8_t> kDumpDeviceDescriptor = {0x12, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40, 0x1B,
                                                    0x0A, 0x3D, 0x2C, 0x00, 0x01, 0x01, 0x02, 0x00, 0x01};
// USB-MIDI configuration with 16 cables each way: 101 bytes, sent in four messages.
const std::vector<uint8_t> kDumpConfigDescriptor = {
    0x09, 0x02, 0x65, 0x00, 0x02, 0x01, 0x00, 0x80, 0x32,                   // configuration
    0x09, 0x04, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,                   // audio control
    0x09, 0x24, 0x01, 0x00, 0x01, 0x09, 0x00, 0x01, 0x01,                   //
    0x09, 0x04, 0x01, 0x00, 0x02, 0x01, 0x03, 0x00, 0x00,                   // MIDI streaming
    0x07, 0x24, 0x01, 0x00, 0x01, 0x00, 0x00,                               //
    0x09, 0x05, 0x01, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00,                   // bulk out
    0x14, 0x25, 0x01, 0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, //
    0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,                         //
    0x09, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00,                   // bulk in
    0x14, 0x25, 0x01, 0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, //
    0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};

// The check fails early if the dump page is missing or its start button is disabled, since the
// dump cannot start then.
void checkDescriptorDump(Checks& checks, Tool& t)
{
    auto* dump = t.main->getSettingsClassPointer()->getDumpDevDescPage();
    if (!checks.check(dump != nullptr && dump->getStartButton().isEnabled(),
                      "descriptor dump can be started"))
        return;
    const auto start = juce::Time::getMillisecondCounter();
    dump->getStartButton().triggerClick();
    const juce::String configHeading = "\n\nConfiguration descriptor:\n\n";
    // The wait ends only once the configuration section holds at least the expected number of
    // bytes and the controller is idle, so the text is complete before it is compared byte by
    // byte.
    const bool complete = pumpUntil(
        [&]
        {
            return dumpBytes(dump->getDumpText(), configHeading, {}).size() >= kDumpConfigDescriptor.size() &&
                   t.idle();
        },
        kStepDeadlineMs);
    const auto text = dump->getDumpText();
    // On failure, the detail reports the dropped-frame count, which tells a lost frame apart from
    // an unanswered request.
    checks.check(complete, "descriptor dump received" + elapsedSince(start),
                 "status \"" + t.status() + "\", frames lost in the receive ring " +
                     juce::String(t.mc->getDroppedFrameCount()) + ", dump text: " + text);
    checks.check(text.startsWith("Software: 8.6\n\nProduct: ZarnMIDI Pro\n\nFirmware (Device): V7.0\n"
                                 "Firmware (Host): V4.5\n\nWaiting data from device...\n"),
                 "descriptor dump header", text);
    checks.check(text.contains("\nVendor String: ORV Test\n") &&
                     text.contains("\n\nProduct String: BigSynth\n"),
                 "descriptor dump strings", text);
    const auto device = dumpBytes(text, "\n\nDevice descriptor:\n\n", configHeading);
    checks.check(device == kDumpDeviceDescriptor, "device descriptor bytes in the dump",
                 "got " + hex(device) + ", expected " + hex(kDumpDeviceDescriptor));
    const auto config = dumpBytes(text, configHeading, {});
    checks.check(config == kDumpConfigDescriptor, "all 101 configuration descriptor bytes in the dump",
                 "got " + hex(config) + ", expected " + hex(kDumpConfigDescriptor));
}

// The run connects, compares the image, waits for the host slots, takes a descriptor dump, stops
// the simulator and then checks the simulator's counts of the commands it received. A failed
// connection returns at once, because every later check depends on it.
int runConnect(int pid, const juce::File& reportFile)
{
    Checks checks;
    const auto created = juce::Time::getMillisecondCounter();
    Tool t;
    std::cout << "main component created" << elapsedSince(created) << std::endl;
    auto& mc = *t.mc;
    const auto start = juce::Time::getMillisecondCounter();

    // Reports start only after the full read, so this waits for the start and then for the queue
    // to drain.
    const bool read = pumpUntil([&] { return mc.areReportsStarted() && t.idle(); }, kConnectDeadlineMs);
    if (!checks.check(read, "connected and read the whole image" + elapsedSince(start),
                      "status \"" + t.status() + "\", connection state " +
                          juce::String(t.main->connectionState)))
        return checks.exitCode();
    // The port names tell only the device-side controller; the firmware check (no network)
    // hands over to the main one.
    checks.check(t.main->connectionState == kProduct + 6, "connected to the device-side controller's ports");
    // The connection state is compared with the product number offset by 6, while the selected
    // product must equal the product number itself.
    checks.check(mc.getSelectedProduct() == kProduct, "main controller selected after the firmware check");
    checks.equal(t.info(), kInfo, "information label shows the product");
    checks.check(everyPageEnabled(t), "pages enabled after the read");

    // The expected image is built from the factory defaults for the same product and firmware, and
    // compared at the preset the controller is currently on, which must be 0.
    SnvSettings defaults;
    FactoryDefaults::applyAll(defaults, kProduct, kFirmware);
    const auto diffs = imageDifferences(mc.snvSettings, defaults, kProduct, kFirmware, mc.getCurrentPreset());
    checks.check(mc.getCurrentPreset() == 0 && diffs.isEmpty(), "image equals the product's factory defaults",
                 "preset " + juce::String(mc.getCurrentPreset()) + ", differs in " +
                     diffs.joinIntoString(", "));
    checks.check(t.alerts.isEmpty(), "no message box while connecting", t.alerts.joinIntoString(" | "));

    // After StartReports the product reports each host slot. A user starts a dump later; starting
    // it inside that burst could overrun the tool's receive ring on this slow machine.
    const int slots = 2 * ProductCatalogue::mainProduct(kProduct)->nbUsb;
    // The wait needs every slot to have been reported, with 2 slots per USB port of the product,
    // before the dump is started.
    checks.check(pumpUntil([&] { return (int)t.main->reportedSlots.size() == slots; }, kStepDeadlineMs),
                 "every host slot reported after StartReports",
                 juce::String(t.main->reportedSlots.size()) + " of " + juce::String(slots));
    checkDescriptorDump(checks, t);
    checks.check(mc.getDroppedFrameCount() == 0, "no frame lost in the receive ring",
                 juce::String(mc.getDroppedFrameCount()) + " lost");

    // The simulator stops: its ports vanish and the scan must notice.
    const auto stopAt = juce::Time::getMillisecondCounter();
    const auto report = stopSimulator(checks, pid, reportFile);
    // The wait needs the label, the connection state, the end of any pending disconnect and the
    // disabled pages all at once, so a partly torn-down interface keeps it waiting.
    const bool gone = pumpUntil(
        [&]
        {
            return t.info() == "Information: No device connected" && t.main->connectionState == 0 &&
                   !t.main->isDisconnectPending() && everyPageDisabled(t);
        },
        kDisconnectDeadlineMs);
    checks.check(gone, "disconnected with every page disabled" + elapsedSince(stopAt),
                 "information \"" + t.info() + "\", connection state " +
                     juce::String(t.main->connectionState));
    // The value 255 is what the controller holds when no product is selected.
    checks.check(mc.getSelectedProduct() == 255 && !mc.isMidiInOpen() && !mc.isMidiOutOpen(),
                 "ports closed and no product selected");

    // What the product received over the sequencer.
    const auto* info = ProductCatalogue::mainProduct(kProduct);
    const int ports = info->nbUsb + info->nbMidi;
    // The Mapper and UsbDevPorts counts are fixed, and the other counts follow from the catalogue.
    // Any count other than exact, including "(none)", is listed.
    const std::map<int, int> expectedReads = {{SettingCategory::Router, ports},
                                              {SettingCategory::FilterChannels, 2 * ports},
                                              {SettingCategory::FilterStatus, 2 * ports},
                                              {SettingCategory::Mapper, 24},
                                              {SettingCategory::PresetSetting, 1},
                                              {SettingCategory::TrsType, 1},
                                              {SettingCategory::Sync24, 1},
                                              {SettingCategory::PresetNames, info->nbPresets},
                                              {SettingCategory::UsbDevPorts, 16},
                                              {SettingCategory::UsbPortReservation, 2 * info->nbUsb},
                                              {SettingCategory::PowerDown, 1},
                                              {SettingCategory::UsbProductName, 1}};
    juce::StringArray wrongReads;
    for (const auto& [category, n] : expectedReads)
        if (reportValue(report, commandKey(Read, category)) != juce::String(n))
            wrongReads.add("category " + juce::String(category) + ": " +
                           reportValue(report, commandKey(Read, category)) + " instead of " +
                           juce::String(n));
    checks.check(wrongReads.isEmpty(), "every block read exactly once", wrongReads.joinIntoString(", "));
    // "2" is expected because identification happens once through the device-side controller and
    // once through the main one.
    checks.equal(reportValue(report, commandKey(Query, QueryKind::Identify)), "2",
                 "identified twice (device side, then main)");
    checks.equal(reportValue(report, commandKey(System, SystemKind::StartReports)), "1",
                 "exactly one StartReports");
    checks.equal(reportValue(report, commandKey(System, SystemKind::DescriptorDump)), "1",
                 "one descriptor dump request");
    return checks.exitCode();
}

// ---- upgrade ------------------------------------------------------------------------------------

// 16 full rows and a part row; byte values above 0x7F exercise the 7-bit word encoding.
constexpr uint32_t kImageSize = 16 * 256 + 100;

// Uses the 64-bit FNV-1a offset basis and prime, printed as 16 zero-padded hex digits so that it
// can be compared as text with the simulator's report line.
juce::String fnv1a64(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001B3ull;
    return juce::String::toHexString((juce::int64)h).paddedLeft('0', 16);
}

int runUpgrade(int pid, const juce::File& reportFile)
{
    Checks checks;
    const auto created = juce::Time::getMillisecondCounter();
    Tool t;
    std::cout << "main component created" << elapsedSince(created) << std::endl;
    auto& mc = *t.mc;
    // A shorter wait for the bootloader restart, set before anything starts the upgrade.
    mc.bootloaderRestartWaitMs = 500;
    const auto start = juce::Time::getMillisecondCounter();

    // The product runs its normal firmware: connected and read as usual.
    const bool read =
        pumpUntil([&] { return mc.isConnected() && mc.areReportsStarted() && t.idle(); }, kConnectDeadlineMs);
    if (!checks.check(read, "product connected and read" + elapsedSince(start),
                      "status \"" + t.status() + "\""))
        return checks.exitCode();
    checks.check(mc.getSelectedProduct() == 2, "TavoMIDI Pro main controller selected");

    // An image as the HEX parser leaves it: data from the application start, 0xFF elsewhere.
    std::vector<uint8_t> image((size_t)MidiController::kFwImageSize, 0xFF);
    // The data covers kImageSize = 4196 bytes, which is 16 rows of 256 bytes plus a row of 100, or
    // 17 rows. For example, byte 19 is 133, above 0x7F. The rest of the image stays 0xFF.
    for (uint32_t i = 0; i < kImageSize; ++i)
        image[i] = (uint8_t)(i * 7 + (i >> 8));
    // Both fields are set by hand instead of by parsing a HEX file. The poll below reads fwSize
    // falling to 0 as the end of programming.
    mc.fwImage = image;
    mc.fwSize = kImageSize;

    // "Start upgrade": the product restarts into its bootloader, which is found, identified and
    // programmed; then the product comes back on its firmware.
    const auto upgradeAt = juce::Time::getMillisecondCounter();
    auto* page = t.main->getUpgraderClassPointer();
    if (!checks.check(page != nullptr, "firmware page present"))
        return checks.exitCode();
    page->buttonClicked(&page->getStartButton());
    juce::String lastStatus;
    bool sawBootloader = false;
    // Each poll prints a status change with its time since the start. It also records whether
    // connection state 13 was ever seen, and stops on completion or on any status containing
    // "error".
    const bool finished = pumpUntil(
        [&]
        {
            if (t.status() != lastStatus)
                std::cout << "status: " << t.status() << " ("
                          << juce::Time::getMillisecondCounter() - upgradeAt << " ms)" << std::endl;
            lastStatus = t.status();
            sawBootloader = sawBootloader || t.main->connectionState == 13;
            return mc.fwSize == 0 || lastStatus.contains("error");
        },
        kConnectDeadlineMs);
    checks.check(finished && mc.fwSize == 0, "firmware programmed" + elapsedSince(upgradeAt),
                 "status \"" + lastStatus + "\"");
    checks.check(sawBootloader, "the bootloader replaced the product's ports");
    checks.equal(page->getUpgradeNote(), "Upgrade finished: it is now safe to disconnect the device",
                 "the page says the device may be disconnected");
    checks.check(mc.getFwUpgradeState() == 0, "upgrade state back to idle");
    checks.check(t.alerts.isEmpty(), "no message box during the upgrade", t.alerts.joinIntoString(" | "));
    // After programming, the wait continues until the product is connected again as product 2 and
    // its read has settled.
    const bool back = pumpUntil([&] { return mc.isConnected() && mc.getSelectedProduct() == 2 && t.idle(); },
                                kConnectDeadlineMs);
    checks.check(back, "the product is back on its firmware", "status \"" + t.status() + "\"");

    const auto report = stopSimulator(checks, pid, reportFile);
    checks.equal(reportValue(report, commandKey(Firmware, FirmwareKind::ProgramRow)), "17",
                 "17 rows of 331 bytes sent");
    checks.equal(reportValue(report, "upgrades"), "1", "one completed upgrade");
    // The hash covers the whole image buffer, including its 0xFF tail, so the simulator must
    // report the same full image.
    checks.equal(reportValue(report, "image-fnv1a64 main"), fnv1a64(image),
                 "programmed image equals the image sent");
    return checks.exitCode();
}
} // namespace

// Arguments are parsed before JUCE is initialised, and a bad command line ends with code 2, unlike
// check failures, which end with 1.
int main(int argc, char** argv)
{
    // Like the tool, a standalone application, so JUCE tolerates a bare X server.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    const auto mode = args[0];
    // Without --sim-pid, indexOf gives -1, so the mode word is parsed as the PID. That gives 0 and
    // prints the usage message.
    const int pid = args[args.indexOf("--sim-pid") + 1].getIntValue();
    const auto reportPath = args.contains("--report") ? args[args.indexOf("--report") + 1] : juce::String();
    if ((mode != "connect" && mode != "upgrade") || pid <= 0 || reportPath.isEmpty())
    {
        std::cerr << "usage: AlsaConnectionProbe connect|upgrade --sim-pid PID --report FILE" << std::endl;
        return 2;
    }
    // The report path is resolved against the working directory.
    const auto reportFile = juce::File::getCurrentWorkingDirectory().getChildFile(reportPath);

    const auto begin = juce::Time::getMillisecondCounter();
    juce::ScopedJuceInitialiser_GUI juce;
    std::cout << "JUCE started" << elapsedSince(begin) << std::endl;
    const int rc = mode == "connect" ? runConnect(pid, reportFile) : runUpgrade(pid, reportFile);
    std::cout << "main component closed" << elapsedSince(begin) << std::endl;
    // This runs after Tool is gone and before the JUCE initialiser is destroyed at the end of
    // main.
    MidiController::deleteInstance();
    std::cout << (rc == 0 ? "OK: " : "FAILED: ") << mode << std::endl;
    return rc;
}
