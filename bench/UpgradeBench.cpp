// A whole 512000-byte upgrade (2000 rows) of a ZarnMIDI Pro's main controller against the
// simulated bootloader on in-process ports, with no added answer latency. The figure that
// matters is the tool's own time per row round trip (ADDRESS and ROW, each with its answer):
// the CPU time of the message thread, which parses every answer and builds and sends the next
// command, divided by the rows. The simulated bootloader works on its own thread.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <ctime>

#include "device/core/MidiController.h"
#include "firmware/core/FirmwareUpgradeSteps.h"
#include "sim/SimulatedProduct.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

void BM_Upgrade512000Bytes(benchmark::State& state)
{
    constexpr uint32_t kSize = 512000;
    auto backend = std::make_shared<VirtualMidiPortBackend>();
    SimProductConfig config;
    config.productId = 6;
    SimulatedProduct product(backend, config);

    auto& mc = *MidiController::getInstance();
    mc.setMainComponent(nullptr);
    mc.setPortBackend(backend);
    mc.fwStartPauseMs = 0;
    mc.fwErasePauseMs = 0;

    double cpu = 0.0, wall = 0.0;
    int rows = 0;
    bool imageOk = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        product.restartIntoBootloader(false);
        product.waitUntilIdle();
        mc.CloseMidiIn();
        mc.CloseMidiOut();
        mc.OpenMidiIn(0, backend->getInputDevices()[0].identifier);
        mc.OpenMidiOut(0, backend->getOutputDevices()[0].identifier);
        mc.changeSelectedProduct(6);
        mc.setConnected(false);
        for (uint32_t i = 0; i < kSize; ++i)
            mc.fwImage[i] = (uint8_t)(i * 7 + (i >> 9));
        mc.fwSize = kSize;
        mc.setFwUpgradeState(0);
        state.ResumeTiming();

        const double cpu0 = threadCpuSeconds();
        const auto wall0 = juce::Time::getHighResolutionTicks();
        mc.startContinueFwUpgrade();
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        // Done when FINISH has been answered (nothing answers the tool's FINISH handler here).
        while (!(mc.getLastCommandKind() == FirmwareKind::Finish && !mc.isWaitingForAnswer()) &&
               juce::Time::getMillisecondCounter() < deadline)
            juce::dispatchNextMessageOnSystemQueue(false);
        cpu += threadCpuSeconds() - cpu0;
        wall += juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - wall0);
        rows += FirmwareUpgradeSteps::rowCount(kSize);

        state.PauseTiming();
        product.waitUntilIdle();
        const auto programmed = product.getProgrammedImage(false);
        imageOk = imageOk && std::equal(mc.fwImage.begin(), mc.fwImage.begin() + kSize, programmed.begin());
        mc.setFwUpgradeState(0);
        state.ResumeTiming();
    }
    if (!imageOk)
        state.SkipWithError("the programmed image differs from the file");
    state.counters["rows"] = rows;
    state.counters["tool_us_per_row"] = rows > 0 ? cpu / rows * 1e6 : 0.0;
    state.counters["wall_us_per_row"] = rows > 0 ? wall / rows * 1e6 : 0.0;
    mc.CloseMidiIn();
    mc.CloseMidiOut();
    mc.resetMidiBuffers();
}
BENCHMARK(BM_Upgrade512000Bytes)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
