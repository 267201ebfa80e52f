#pragma once
#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "sim/SimulatedProduct.h"
#include "sim/WebServiceSim.h"
#include "support/MessageLoop.h"

#include <map>
#include <random>

namespace testing_support
{
// The real MainComponent and MidiController, wired to simulated products on in-process MIDI
// ports and to the simulated web service on loopback. Offers are declined and alerts recorded.
class EndToEndRig
{
public:
    explicit EndToEndRig(bool withWebService = true)
    {
        if (withWebService && web.start(0))
            base = web.getBaseUrl();
        else
            base = "http://127.0.0.1:9";  // nothing listens there: "no network"
        MidiController::deleteInstance(); // a fresh controller: nothing leaks from an earlier test
        mc = MidiController::getInstance();
        mc->setPortBackend(backend);
        mc->endpoints = {base, base, base};
    }

    ~EndToEndRig()
    {
        main.reset(); // destroys the MidiController singleton too
        products.clear();
        web.stop();
    }

    SimulatedProduct& addProduct(const SimProductConfig& config)
    {
        products.push_back(std::make_unique<SimulatedProduct>(backend, config));
        return *products.back();
    }

    // Creates the main component; its constructor runs the first scan.
    MainComponent& start()
    {
        main = std::make_unique<MainComponent>();
        main->alertInterceptor = [this](bool warning, juce::String, juce::String text)
        { alerts.add((warning ? "W:" : "I:") + text); };
        main->optionBoxInterceptor = [this](juce::String title, juce::String, juce::String, juce::String,
                                            std::function<void(int)> answer)
        {
            offers.add(title);
            answer(declineOffers ? 1 : 0);
        };
        mc = MidiController::getInstance();
        return *main;
    }

    // Opens the product's first port pair directly and identifies it, as Connect does.
    bool connectDirectly(int productId, const juce::String& portName)
    {
        main->stopTimerAutoDetectMidiDevice();
        juce::String inId, outId;
        for (auto& d : backend->getInputDevices())
            if (d.name == portName)
                inId = d.identifier;
        for (auto& d : backend->getOutputDevices())
            if (d.name == portName)
                outId = d.identifier;
        if (inId.isEmpty() || outId.isEmpty())
            return false;
        main->connectionState = productId;
        mc->changeSelectedProduct(productId);
        mc->midiInIdentifier = inId;
        mc->midiOutIdentifier = outId;
        if (mc->OpenMidiIn(0, inId) != 1 || mc->OpenMidiOut(0, outId) != 1)
            return false;
        mc->getConnectedDeviceTypeAndSerial();
        return true;
    }

    // A full read has finished: StartReports went out and nothing is waiting.
    bool waitForFullRead(int timeoutMs = 20000)
    {
        return pumpUntil(
            [this]
            {
                return mc->areReportsStarted() && !mc->isWaitingForAnswer() &&
                       mc->getNextSettingIndexToReadWrite() == kQueueEmpty;
            },
            timeoutMs);
    }

    juce::String status() { return main->getStatusLabel().getText(); }
    juce::String info() { return main->getInfoLabel().getText(); }

    // Fills every settings block of a product of this model with varied values so a read is
    // checkable.
    static SimStorage randomStorage(const SimProductTable::Model& model, uint32_t seed)
    {
        std::mt19937 rng(seed);
        SimStorage s = SimStorage::shapedFor(model);
        auto fill = [&](auto& array)
        {
            for (auto& v : array)
                v = (std::remove_reference_t<decltype(v)>)rng();
        };
        for (auto& p : s.presets)
        {
            fill(p.router);
            fill(p.channelFilters);
            fill(p.statusFilters);
            for (auto& m : p.mappers)
                fill(m);
            p.trsTypes = (uint32_t)rng();
            p.sync24 = (uint32_t)rng();
            p.powerDown = (uint32_t)rng();
            fill(p.name);
        }
        for (auto& c : s.curves)
            fill(c);
        for (auto& e : s.usbPortRecords)
            e = {(uint32_t)rng(), (uint32_t)rng()};
        for (auto& e : s.reservations)
            e = {(uint32_t)rng(), (uint16_t)rng()};
        fill(s.usbProductName);
        s.presetWord = 0x4300;
        return s;
    }

    static SimStorage randomStorage(int productId, uint32_t seed)
    {
        return randomStorage(*SimProductTable::find(productId), seed);
    }

    std::shared_ptr<VirtualMidiPortBackend> backend = std::make_shared<VirtualMidiPortBackend>();
    WebServiceSim web;
    juce::String base;
    std::vector<std::unique_ptr<SimulatedProduct>> products;
    std::unique_ptr<MainComponent> main;
    MidiController* mc = nullptr;
    juce::StringArray alerts, offers;
    bool declineOffers = true;
};

// Read commands the product received, counted by category.
inline std::map<int, int> readsByCategory(const SimulatedProduct& product)
{
    std::map<int, int> reads;
    for (const auto& c : product.getCommands())
        if (c.type == Read)
            ++reads[c.kind];
    return reads;
}
} // namespace testing_support
