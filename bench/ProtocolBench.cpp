/*
 * Times command construction for a connected ZarnMIDI Pro image and the 32-bit word encoding round
 * trip, each on the process-wide MidiController.
 */
#include <benchmark/benchmark.h>

#include "device/core/MidiController.h"
#include "device/protocol/SysexEncoding.h"

using namespace SettingCategory;

namespace
{
// Each benchmark sets the product, connection and firmware versions itself, because the one
// controller instance keeps its state between benchmarks.
void prepareConnectedProduct(MidiController& mc)
{
    mc.setMainComponent(nullptr);
    mc.changeSelectedProduct(6);
    mc.setConnected(true);
    mc.firmwareVersion = 4.005f;
    mc.deviceFirmwareVersion = 7.005f;
}

void BM_BuildRouterWrite(benchmark::State& state)
{
    auto& mc = *MidiController::getInstance();
    prepareConnectedProduct(mc);
    for (auto _ : state)
    {
        // The queue is reset after each build because queueSettingIndex skips indexes already
        // queued.
        mc.queueSettingIndex(Router, 7);
        benchmark::DoNotOptimize(mc.prepareMidiSysexWithCommandId(Write, Router));
        mc.resetListOfSettingsAndInputsToReadWrite();
    }
}
BENCHMARK(BM_BuildRouterWrite);

void BM_BuildFirmwareRow(benchmark::State& state)
{
    auto& mc = *MidiController::getInstance();
    prepareConnectedProduct(mc);
    uint32_t row[64];
    for (int i = 0; i < 64; ++i)
        row[i] = 0x01020304u * (uint32_t)i;
    for (auto _ : state)
        benchmark::DoNotOptimize(mc.prepareMidiSysexWithCommandId(Firmware, 4, row, 64));
    // 64 words of 4 bytes each gives 256 bytes per built row.
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(BM_BuildFirmwareRow);

void BM_WordEncodingRoundTrip(benchmark::State& state)
{
    uint8_t buf[5];
    uint32_t v = 0x12345678;
    for (auto _ : state)
    {
        SysexEncoding::assignWordToBufferNibbles(buf, v);
        // Feeding the decoded value back, plus one, makes each iteration depend on the last, so
        // the encode and decode cannot be hoisted out of the loop.
        v = SysexEncoding::wordFromBufferNibbles(buf) + 1;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_WordEncodingRoundTrip);
} // namespace
