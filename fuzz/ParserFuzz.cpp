// Feeds arbitrary frames to the answer parser. Built as a libFuzzer target with clang
// (-DQZ_LIBFUZZER=ON) or, by default, with a small deterministic driver that CTest runs.
#include <juce_events/juce_events.h>

#include "device/core/MidiController.h"
#include "support/FakeHost.h"
#include "support/FakePortBackend.h"

#include <random>

using namespace SettingCategory;

namespace
{
struct Harness
{
    Harness()
    {
        mc = MidiController::getInstance();
        mc->setMainComponent(&host);
        mc->setPortBackend(backend);
        backend->plug("Test");
        mc->OpenMidiIn(0, "in:Test");
        mc->OpenMidiOut(0, "out:Test");
    }

    void run(const uint8_t* data, size_t size)
    {
        if (size < 2)
            return;
        // The first byte picks the product and firmware the frame is judged against.
        const uint8_t selector = data[0];
        mc->changeSelectedProduct(1 + selector % 6);
        mc->setConnected(true);
        mc->firmwareVersion = 0.505f + (float)(selector >> 3) * 0.2f;
        mc->deviceFirmwareVersion = 7.005f;
        for (int c = 0; c < kNumQueueRows; ++c)
            mc->queueSettingIndex((uint8_t)c, data[1]);

        std::vector<uint8_t> frame{0xF0, 0x00, 0x21, 0x45, 0x0F};
        for (size_t i = 2; i < size && frame.size() < 4097; ++i)
            frame.push_back(data[i] & 0x7F);
        frame.push_back(0xF7);
        backend->inject(frame);
        for (int slot = 0; slot < kRxSlots; ++slot)
            mc->handleIncomingMidiMessageCallBack(slot);
        mc->cancelSysexExchange();
        mc->resetListOfSettingsAndInputsToReadWrite();
        backend->sent.clear();
        host = {};
    }

    std::shared_ptr<testing_support::FakePortBackend> backend =
        std::make_shared<testing_support::FakePortBackend>();
    testing_support::FakeHost host;
    MidiController* mc = nullptr;
};

Harness& harness()
{
    static juce::ScopedJuceInitialiser_GUI juce;
    static Harness h;
    return h;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    harness().run(data, size);
    return 0;
}

#ifndef QZ_LIBFUZZER
// Deterministic driver: well-formed headers with random bodies, lengths and kinds.
int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::mt19937 rng(12345);
    std::vector<uint8_t> input;
    for (int i = 0; i < iterations; ++i)
    {
        const size_t length = 2 + rng() % (i % 50 == 0 ? 400 : 70);
        input.resize(length);
        for (auto& b : input)
            b = (uint8_t)rng();
        if (length > 4)
        {
            input[3] = (uint8_t)(0x40 | (rng() % 6)); // answer bit and a type
            input[4] = (uint8_t)(rng() % 16);         // kind or category
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    MidiController::deleteInstance();
    std::printf("parser fuzz: %d frames, no fault\n", iterations);
    return 0;
}
#endif
