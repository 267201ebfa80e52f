// qz-product-sim: a simulated Qz product on the system's MIDI ports.

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <thread>

#include "sim/AlsaPortBridge.h"
#include "sim/SimulatedProduct.h"

namespace
{
// Atomic because the signal handler writes it while the main loop reads it.
std::atomic<bool> quitRequested{false};

// Only sets the flag; the main loop notices it within one 20 ms pause, then writes the report and
// returns normally.
void onSignal(int)
{
    quitRequested = true;
}

// Printed for --help and after any invalid option, and the exit codes listed here are the ones
// main returns.
const char* const kUsage =
    "Usage: qz-product-sim [options]\n"
    "Shows a simulated Qz product as ALSA MIDI ports until interrupted.\n"
    "\n"
    "  --product N         main product 1-6 (default 2)\n"
    "  --fw M.m            main firmware version (default 4.5)\n"
    "  --device-fw M.m     device-side firmware version (default 7.0)\n"
    "  --bootloader-fw M.m bootloader version (default 1.0)\n"
    "  --serial HEX        serial number, 24 hexadecimal digits\n"
    "  --luma              LUMA Core module fitted (product 1)\n"
    "  --bracket-names     name ports \"[Tavo] MIDI n\" instead of \"TavoMIDI-Pro MIDI n\"\n"
    "  --cables N          number of port pairs (default: the product's virtual cables)\n"
    "  --latency MS        delay before each answer\n"
    "  --device SPEC       attach a USB device; repeatable. SPEC is\n"
    "                      VID:PID:NAME[:CABLES_IN:CABLES_OUT[:HUB_ID:HUB_PORT:HUB_PORTS]]\n"
    "                      with VID and PID in hexadecimal\n"
    "  --dump-device SPEC  a USB device (same SPEC) plugged in when the tool starts a descriptor\n"
    "                      dump, as a user does after pressing its start button; repeatable\n"
    "  --bootloader        start with the main controller in its bootloader\n"
    "  --report FILE       on exit, write to FILE the number of commands received by type and\n"
    "                      kind, the completed firmware upgrades and an FNV-1a 64 digest of each\n"
    "                      controller's programmed image (524288 bytes from its application start)\n"
    "  --print-ports       print the port names and exit without opening any port\n"
    "  --help              this text\n"
    "\n"
    "Exit status: 0 after an interrupt, 2 for invalid options, 3 without an ALSA sequencer,\n"
    "4 when the report cannot be written.\n";

// Accepts exactly two non-empty runs of digits joined by one dot, each at most 15: "4.5" gives 4
// and 5, while "4", "4.5.1", "4.16" and "-1.0" are rejected.
bool parseVersion(const juce::String& text, SimFirmwareVersion& v)
{
    const auto parts = juce::StringArray::fromTokens(text, ".", "");
    if (parts.size() != 2 || !parts[0].containsOnly("0123456789") || !parts[1].containsOnly("0123456789") ||
        parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    v.major = parts[0].getIntValue();
    v.minor = parts[1].getIntValue();
    return v.major <= 15 && v.minor <= 15;
}

// Digits only, so signs and spaces are rejected; out is assigned even when the range check then
// fails.
bool parseInt(const juce::String& text, int low, int high, int& out)
{
    if (text.isEmpty() || !text.containsOnly("0123456789"))
        return false;
    out = text.getIntValue();
    return out >= low && out <= high;
}

bool isHex(const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly("0123456789abcdefABCDEF");
}

// Takes 3, 5 or 8 colon-separated fields: "1c75:0206:PadControl:2:2:2:3:4" gives vendor 0x1C75,
// product 0x0206, two cables each way and hub 2, port 3 of 4. With 3 fields the cable and hub
// fields keep d's defaults. A NAME containing a colon adds fields and so is rejected or misread.
bool parseDevice(const juce::String& spec, SimUsbDevice& d)
{
    const auto f = juce::StringArray::fromTokens(spec, ":", "");
    if (f.size() != 3 && f.size() != 5 && f.size() != 8)
        return false;
    if (!isHex(f[0]) || !isHex(f[1]) || f[0].length() > 4 || f[1].length() > 4 || f[2].isEmpty())
        return false;
    d.vendorId = (uint16_t)f[0].getHexValue32();
    d.productId = (uint16_t)f[1].getHexValue32();
    d.name = f[2];
    if (f.size() >= 5 && !(parseInt(f[3], 0, 16, d.cablesIn) && parseInt(f[4], 0, 16, d.cablesOut)))
        return false;
    if (f.size() == 8 && !(parseInt(f[5], 0, 254, d.hubId) && parseInt(f[6], 1, 254, d.hubPort) &&
                           parseInt(f[7], 1, 254, d.hubNbPorts)))
        return false;
    return true;
}

// Settings that steer this program rather than the simulated product itself.
struct Options
{
    bool printOnly = false;
    bool bootloader = false;
    std::vector<SimUsbDevice> dumpDevices;
    juce::String reportFile;
};

// Fills config and options from the arguments; returns "" or the reason they are invalid.
juce::String parseArguments(const juce::StringArray& args, SimProductConfig& config, Options& options)
{
    // Options are handled in order, so a later --fw overrides an earlier one while each --device
    // or --dump-device appends.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Advances i past the option's value; at the end of the arguments it returns "", which
        // every caller rejects. The next argument is taken as the value even if it looks like an
        // option.
        auto value = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (a == "--product")
        {
            if (!parseInt(value(), 1, 6, config.productId))
                return "--product needs a number from 1 to 6";
        }
        else if (a == "--fw")
        {
            if (!parseVersion(value(), config.mainFirmware))
                return "--fw needs a version like 4.5";
        }
        else if (a == "--device-fw")
        {
            if (!parseVersion(value(), config.deviceFirmware))
                return "--device-fw needs a version like 7.0";
        }
        else if (a == "--bootloader-fw")
        {
            if (!parseVersion(value(), config.bootloaderFirmware))
                return "--bootloader-fw needs a version like 1.0";
        }
        else if (a == "--serial")
        {
            const auto s = value();
            // Splits the 24 digits into three 32-bit words, most significant first:
            // "51A0C0DE0000000620261212" gives {0x51A0C0DE, 0x00000006, 0x20261212}.
            if (s.length() != 24 || !isHex(s))
                return "--serial needs 24 hexadecimal digits";
            for (int w = 0; w < 3; ++w)
                config.serial[(size_t)w] = (uint32_t)s.substring(8 * w, 8 * w + 8).getHexValue64();
        }
        else if (a == "--luma")
        {
            config.lumaCoreFitted = true;
        }
        else if (a == "--bracket-names")
        {
            config.portNameStyle = SimPortNameStyle::BracketTag;
        }
        else if (a == "--cables")
        {
            if (!parseInt(value(), 1, 16, config.cables))
                return "--cables needs a number from 1 to 16";
        }
        else if (a == "--latency")
        {
            if (!parseInt(value(), 0, 60000, config.answerLatencyMs))
                return "--latency needs milliseconds from 0 to 60000";
        }
        else if (a == "--device")
        {
            SimUsbDevice d;
            if (!parseDevice(value(), d))
                return "--device needs VID:PID:NAME[:CABLES_IN:CABLES_OUT[:HUB_ID:HUB_PORT:HUB_PORTS]]";
            config.devices.push_back(d);
        }
        else if (a == "--dump-device")
        {
            SimUsbDevice d;
            if (!parseDevice(value(), d))
                return "--dump-device needs VID:PID:NAME[:CABLES_IN:CABLES_OUT[:HUB_ID:HUB_PORT:HUB_PORTS]]";
            options.dumpDevices.push_back(d);
        }
        else if (a == "--bootloader")
        {
            options.bootloader = true;
        }
        else if (a == "--report")
        {
            options.reportFile = value();
            if (options.reportFile.isEmpty())
                return "--report needs a file name";
        }
        else if (a == "--print-ports")
        {
            options.printOnly = true;
        }
        else
        {
            // "-h" never reaches here, as main handles it before parsing.
            return "unknown option " + a;
        }
    }
    return {};
}

// 64-bit FNV-1a with the standard offset basis and prime, padded to 16 hex digits so every digest
// has the same width.
juce::String fnv1a64(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001B3ull;
    return juce::String::toHexString((juce::int64)h).paddedLeft('0', 16);
}

// Written to a temporary name and renamed, so a reader never sees half a report.
bool writeReport(const SimulatedProduct& product, const juce::String& path)
{
    // A std::map keyed by (type, kind), so the report lists commands sorted by type and then kind,
    // whatever order they arrived in.
    std::map<std::pair<int, int>, int> counts;
    for (const auto& c : product.getCommands())
        ++counts[{c.type, c.kind}];
    juce::String text;
    for (const auto& [typeKind, n] : counts)
        text << "command " << typeKind.first << " " << typeKind.second << " " << n << "\n";
    text << "upgrades " << product.getCompletedUpgrades() << "\n";
    text << "image-fnv1a64 main " << fnv1a64(product.getProgrammedImage(false)) << "\n";
    text << "image-fnv1a64 device " << fnv1a64(product.getProgrammedImage(true)) << "\n";

    // A relative path is taken from the working directory.
    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    // The ".part" file sits in the same directory as the target, so the final move is a rename
    // there.
    const juce::File temporary = target.getSiblingFile(target.getFileName() + ".part");
    // The move is attempted only after the whole text was written.
    return temporary.replaceWithText(text) && temporary.moveFileTo(target);
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    // Checked before parsing, so help is shown even beside invalid options.
    if (args.contains("--help") || args.contains("-h"))
    {
        std::cout << kUsage;
        return 0;
    }

    SimProductConfig config;
    // The default main firmware from the usage text is set here; every other default is whatever
    // SimProductConfig starts with.
    config.mainFirmware = {4, 5};
    Options options;
    if (const auto error = parseArguments(args, config, options); error.isNotEmpty())
    {
        std::cerr << "qz-product-sim: " << error << "\n\n" << kUsage;
        return 2;
    }

    // JUCE must be initialised before the MIDI and file classes below are used; it stays up until
    // main returns.
    juce::ScopedJuceInitialiser_GUI juce;
    auto backend = std::make_shared<VirtualMidiPortBackend>();
    // The product lives only on the in-process backend here and no bridge is made, so no system
    // port is opened and no sequencer is needed.
    if (options.printOnly)
    {
        SimulatedProduct product(backend, config);
        if (options.bootloader)
            product.restartIntoBootloader(false);
        std::cout << product.getPortNames().joinIntoString("\n") << std::endl;
        return 0;
    }

    // Checked before the product exists, so exit 3 leaves nothing to tear down.
    if (const auto reason = AlsaPortBridge::checkSequencer(); reason.isNotEmpty())
    {
        std::cerr << "qz-product-sim: cannot show MIDI ports: " << reason << std::endl;
        return 3;
    }

    SimulatedProduct product(backend, config);
    if (options.bootloader)
        product.restartIntoBootloader(false);
    // Made after the product so its ports are already in the backend for the first sync; declared
    // later, the bridge is also destroyed first, closing the system ports before the product goes.
    AlsaPortBridge bridge(backend);
    // Installed only once everything is set up; an interrupt before this takes the default action
    // and skips the report.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    juce::StringArray shown;
    juce::String lastFailed;
    while (!quitRequested)
    {
        // A failure is printed only when the list of failing names changes, so a port that keeps
        // failing is reported once rather than every 20 ms.
        if (const auto failed = bridge.sync(); failed != lastFailed)
        {
            lastFailed = failed;
            if (failed.isNotEmpty())
                std::cerr << "qz-product-sim: could not create ports for " << failed << std::endl;
        }
        // Likewise prints the port list only when it changes, including when it becomes empty.
        if (const auto now = bridge.getExposedNames(); now != shown)
        {
            shown = now;
            std::cout << "ports: " << (shown.isEmpty() ? juce::String("(none)") : shown.joinIntoString(", "))
                      << std::endl;
        }
        // The --dump-device devices are plugged in once, on the first pass after the product arms
        // a descriptor dump, and the list is then cleared so they are not plugged again.
        if (!options.dumpDevices.empty() && product.isDescriptorDumpArmed())
        {
            for (const auto& d : options.dumpDevices)
                product.plugUsbDevice(d);
            options.dumpDevices.clear();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached only after a signal ended the loop.
    if (options.reportFile.isNotEmpty() && !writeReport(product, options.reportFile))
    {
        std::cerr << "qz-product-sim: cannot write " << options.reportFile << std::endl;
        return 4;
    }
    return 0;
}
