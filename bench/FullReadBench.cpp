#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "device/core/MidiController.h"
#include "sim/SimulatedProduct.h"

namespace juce
{
// The message loop's own single-step dispatch (JUCE's Linux message queue); blocking here
// measures the exchange itself rather than the 1 ms naps of runDispatchLoopUntil.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A full read of a ZarnMIDI Pro (44 ports, 24 mappers, every category) against the simulated
// product on in-process ports, with no added answer latency.
void BM_FullReadProduct6(benchmark::State& state)
{
    auto backend = std::make_shared<VirtualMidiPortBackend>();
    SimProductConfig config;
    config.productId = 6;
    SimulatedProduct product(backend, config);

    auto& mc = *MidiController::getInstance();
    mc.setMainComponent(nullptr);
    mc.setPortBackend(backend);
    const auto in = backend->getInputDevices()[0].identifier;
    const auto out = backend->getOutputDevices()[0].identifier;
    mc.OpenMidiIn(0, in);
    mc.OpenMidiOut(0, out);
    mc.changeSelectedProduct(6);
    mc.setConnected(true);
    mc.firmwareVersion = config.mainFirmware.value();
    mc.deviceFirmwareVersion = config.deviceFirmware.value();

    int commands = 0;
    for (auto _ : state)
    {
        product.clearCommands();
        mc.readAllWholeSettingsFromConnectedDevice();
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        // Done when nothing is queued and nothing waits (the first read also waits for the
        // answer to StartReports).
        while ((mc.getNextSettingIndexToReadWrite() != kQueueEmpty || mc.isWaitingForAnswer()) &&
               juce::Time::getMillisecondCounter() < deadline)
            juce::dispatchNextMessageOnSystemQueue(false);
        commands = (int)product.getCommands().size();
    }
    state.counters["commands"] = commands;
    mc.CloseMidiIn();
    mc.CloseMidiOut();
    mc.resetMidiBuffers();
}
BENCHMARK(BM_FullReadProduct6)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
