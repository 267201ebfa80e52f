// Lists the system's MIDI ports through the tool's own port seam and checks that a running
// simulated product is there: its port names are listed in both directions, the first one is
// classified as a product, and (with --identify) it answers the identification query.
//
//   AlsaPortProbe [--wait MS] [--identify PRODUCT_BYTE_HEX] NAME...

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "device/core/MidiController.h"
#include "device/core/JuceMidiPortBackend.h"
#include "device/ui/Settings.h"

namespace
{
// Keeps only the latest SysEx frame, rebuilt with its F0 and F7 bytes. The frame is written under
// the lock and the condition variable is signalled, because identify waits on it from another
// thread. Other messages are ignored.
struct AnswerCollector : MidiPortCallback
{
    std::mutex lock;
    std::condition_variable cv;
    std::vector<uint8_t> frame;

    void portMessageReceived(const juce::String&, const juce::MidiMessage& m) override
    {
        if (!m.isSysEx())
            return;
        std::lock_guard<std::mutex> g(lock);
        frame.assign(1, 0xF0);
        frame.insert(frame.end(), m.getSysExData(), m.getSysExData() + m.getSysExDataSize());
        frame.push_back(0xF7);
        cv.notify_all();
    }
};

// Returns the first exact name match, or -1 if there is none.
int indexOf(const juce::Array<juce::MidiDeviceInfo>& list, const juce::String& name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return i;
    return -1;
}

// Opens both directions through the backend, sends one identification query and waits up to 5
// seconds for any SysEx reply. The first reply decides the result. The reply must be 30 bytes
// long, carry the product byte at index 5, 0x41 at index 6 and 0 at index 7.
bool identify(JuceMidiPortBackend& ports, const juce::MidiDeviceInfo& in, const juce::MidiDeviceInfo& out,
              uint8_t productByte)
{
    AnswerCollector answers;
    auto input = ports.openInput(in.identifier, &answers);
    auto output = ports.openOutput(out.identifier);
    if (input == nullptr || output == nullptr)
    {
        std::cout << "cannot open " << in.name << std::endl;
        return false;
    }
    input->start();
    const auto* id = MidiController::getManufacturerId();
    // Query kind 0: checksum = type 1 + kind 0.
    const uint8_t data[] = {id[0], id[1], id[2], 0x0F, productByte, 0x01, 0x00, 0x01};
    output->sendMessageNow(juce::MidiMessage::createSysExMessage(data, (int)sizeof(data)));

    std::unique_lock<std::mutex> l(answers.lock);
    // The frame is copied while the lock is still held, so a late reply cannot change it during
    // the checks.
    const bool got = answers.cv.wait_for(l, std::chrono::seconds(5), [&] { return !answers.frame.empty(); });
    const auto frame = answers.frame;
    l.unlock();
    input->stop();
    if (!got)
    {
        std::cout << "no identification answer" << std::endl;
        return false;
    }
    const bool ok = frame.size() == 30 && frame[5] == productByte && frame[6] == 0x41 && frame[7] == 0;
    // The printed firmware uses the low nibble of byte 10 as the major number and the low nibble
    // of byte 9 as the minor.
    std::cout << "identification answer: " << frame.size() << " bytes, product byte 0x"
              << juce::String::toHexString(frame[5]) << ", firmware " << (frame[10] & 0x0F) << "."
              << (frame[9] & 0x0F) << (ok ? "" : " (unexpected)") << std::endl;
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int waitMs = 10000;
    int productByte = -1;
    juce::StringArray names;
    // A flag missing its value is taken as a port name. The product byte keeps only 7 bits, so for
    // example "86" gives 0x06.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a(argv[i]);
        if (a == "--wait" && i + 1 < argc)
            waitMs = juce::String(argv[++i]).getIntValue();
        else if (a == "--identify" && i + 1 < argc)
            productByte = juce::String(argv[++i]).getHexValue32() & 0x7F;
        else
            names.add(a);
    }
    if (names.isEmpty())
    {
        std::cerr << "usage: AlsaPortProbe [--wait MS] [--identify PRODUCT_BYTE_HEX] NAME..." << std::endl;
        return 2;
    }

    JuceMidiPortBackend ports;
    const auto start = juce::Time::getMillisecondCounter();
    juce::Array<juce::MidiDeviceInfo> ins, outs;
    bool allListed = false;
    // The simulator starts beside the probe: give its ports time to appear.
    while (!allListed && juce::Time::getMillisecondCounter() - start < (juce::uint32)waitMs)
    {
        ins = ports.getInputDevices();
        outs = ports.getOutputDevices();
        allListed =
            std::all_of(names.begin(), names.end(),
                        [&](const juce::String& n) { return indexOf(ins, n) >= 0 && indexOf(outs, n) >= 0; });
        if (!allListed)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::cout << "ports listed after " << (juce::Time::getMillisecondCounter() - start) << " ms" << std::endl;
    for (const auto& d : ins)
        std::cout << "input:  " << d.name << "  [" << d.identifier << "]  type "
                  << Settings::detectConnectedDeviceType(d.name) << std::endl;
    for (const auto& d : outs)
        std::cout << "output: " << d.name << "  [" << d.identifier << "]  type "
                  << Settings::detectConnectedDeviceType(d.name) << std::endl;
    if (!allListed)
    {
        std::cout << "FAIL: not every expected port is listed in both directions" << std::endl;
        return 1;
    }

    // Only the first name is classified and identified, and 255 means the name matches no product.
    const int type = Settings::detectConnectedDeviceType(names[0]);
    if (type == 255)
    {
        std::cout << "FAIL: " << names[0] << " is not classified as a product" << std::endl;
        return 1;
    }
    if (productByte >= 0 &&
        !identify(ports, ins[indexOf(ins, names[0])], outs[indexOf(outs, names[0])], (uint8_t)productByte))
    {
        std::cout << "FAIL: identification through the system ports" << std::endl;
        return 1;
    }
    std::cout << "OK: " << names[0] << " is product type " << type << std::endl;
    return 0;
}
