#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

#include "device/core/MidiController.h"
#include "ports/ui/FullMap.h"
#include "ports/ui/FullMapWindow.h"
#include "processors/core/MapperCodec.h"

namespace
{
// A ZarnMIDI Pro (24 host slots, 8 virtual cables, 12 jacks: 44 ports) in mid-use: six device
// cables on host slots, a third of the port directions filtered, all 24 mappers active on two
// inputs each (eight on MIDI In 1) with a spread of message kinds, two to four routes from every input, a few
// reservations and TRS types.
void fillRealisticImage(MidiController& mc)
{
    mc.changeSelectedProduct(6);
    mc.firmwareVersion = 4.505f;
    mc.deviceFirmwareVersion = 7.005f;
    mc.setConnected(true);
    const char* names[] = {"KeyStation 61", "PadControl", "PadControl", "Desk Synth"};
    for (int usbIdx : {0, 1, 2, 3, 24, 25})
    {
        auto& r = mc.connectedUsbDevInfos[usbIdx];
        r.devId = usbIdx % 24 < 3 ? usbIdx % 24 : 3;
        std::strncpy(r.name, names[r.devId], sizeof(r.name) - 1);
        r.vidPid = 0x0A1B0000u + (uint32_t)r.devId;
        r.cableIdx = (uint8_t)(usbIdx == 2 ? 1 : 0);
        r.cnInUsed = r.cnInReal = r.cnOutUsed = r.cnOutReal = r.devId == 1 ? 2 : 1;
        r.similarDevIdx = 0;
    }

    auto& s = mc.snvSettings;
    const int preset = mc.getCurrentPreset();
    const int ports = mc.getNbPortsOfConnectedDevice();
    for (int d = 0; d < 2 * ports; ++d)
        if (d % 3 == 0)
        {
            s.filterChannels[preset][d] = (uint16_t)(0x8421u << (d % 4));
            s.filterStatus[preset][d] = 0x2A5u << (d % 7);
        }
    for (int p = 0; p < ports; ++p)
        s.router[preset][p] = (1u << ((p + 24) % 32)) | (1u << (p % 12)) | (p % 2 == 0 ? 1u << 30 : 0u);

    MapperCodec::resetMapperStrucToDefault(s, mc.firmwareVersion, preset, false, 0);
    const auto ctx = MapperContext::fromLink(mc.getLinkContext(), true);
    for (int m = 0; m < SnvCapacity::kMappers; ++m)
    {
        MapperUiState ui;
        ui.inputChecked[(size_t)((m * 7) % ports)] = true;
        ui.inputChecked[(size_t)(24 + m % 20)] = true;
        ui.inputChecked[32] = ui.inputChecked[32] || m < 8; // MIDI In 1 runs through eight of them
        ui.inputMessage = m % 9;
        ui.outputMessage = (m + 2) % 8;
        ui.inChannelMin = m % 4;
        ui.inChannelMax = 8 + m % 8;
        ui.outChannel = m % 16;
        ui.channelFollow = m % 3 == 0;
        ui.value1 = {m, 100, 10, 120, m % 2 == 0, m % 4 == 1, false, m % 5 == 0, false, 0};
        ui.value2 = {0, 127, 0, 127, true, false, false, false, false, 0};
        ui.skip = m % 6 == 0 ? 25 : 0;
        MapperCodec::updateMapperStructFromUi(ui, ctx, s.mapper[preset][m]);
    }
    for (int usbIdx : {0, 1, 24})
        s.usbPortReservation[usbIdx] = {0x0A1B0000u + (uint32_t)usbIdx % 24, 0};
    s.trsType[preset] = 0x5u << 16;
}

// Opening the summary window: the content built from the image (every entry, its names, filter
// texts, mapper rows and padlocks) and laid out at the window's first size.
void BM_OpenFullSettingsProduct6(benchmark::State& state)
{
    auto& mc = *MidiController::getInstance();
    mc.setMainComponent(nullptr);
    fillRealisticImage(mc);
    int entries = 0, height = 0, mapperRows = 0;
    for (auto _ : state)
    {
        FullMapWindow window("", juce::Colours::black, juce::DocumentWindow::allButtons, nullptr);
        window.setBounds(0, 0, 1120, 620);
        auto& list = window.getFullMap()->getList();
        entries = list.entries();
        height = list.getHeight();
        benchmark::DoNotOptimize(height);
        state.PauseTiming();
        mapperRows = 0;
        for (int p = 0; p < entries; ++p)
            for (int m = 0; m < SnvCapacity::kMappers; ++m)
                mapperRows += list.getObject(p)->isMapperActiveAtIdx(m) ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
    state.counters["listHeight"] = height;
    state.counters["mapperRows"] = mapperRows;
    mc.setConnected(false);
}
BENCHMARK(BM_OpenFullSettingsProduct6)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same, followed by the first paint of what the window shows (routing lines included).
void BM_OpenAndPaintFullSettingsProduct6(benchmark::State& state)
{
    auto& mc = *MidiController::getInstance();
    mc.setMainComponent(nullptr);
    fillRealisticImage(mc);
    for (auto _ : state)
    {
        FullMapWindow window("", juce::Colours::black, juce::DocumentWindow::allButtons, nullptr);
        window.setBounds(0, 0, 1120, 620);
        auto* content = window.getFullMap();
        const auto image = content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));
    }
    mc.setConnected(false);
}
BENCHMARK(BM_OpenAndPaintFullSettingsProduct6)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
