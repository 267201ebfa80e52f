#pragma once
#include <gtest/gtest.h>

#include "device/core/MidiController.h"
#include "support/FakeHost.h"
#include "support/FakePortBackend.h"
#include "support/MessageLoop.h"

namespace testing_support
{
// A fresh MidiController for every test, wired to a FakeHost and a FakePortBackend, so no state
// of one test leaks into the next.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MidiController::deleteInstance();
        mc = MidiController::getInstance();
        mc->setMainComponent(&host);
        mc->setPortBackend(ports);
    }

    void TearDown() override
    {
        MidiController::deleteInstance();
        mc = nullptr;
        pumpFor(10); // messages posted to the old controller are dropped with it
    }

    // Opens a port pair named "Test", as a connection does.
    void openPorts()
    {
        ports->plug("Test");
        ASSERT_EQ(mc->OpenMidiIn(0, "in:Test"), 1);
        ASSERT_EQ(mc->OpenMidiOut(0, "out:Test"), 1);
    }

    // A connected main product with its firmware, as after identification.
    void connectMain(int product, FirmwareVersion fw, FirmwareVersion deviceFw = 7.005f)
    {
        mc->changeSelectedProduct(product);
        mc->setConnected(true);
        mc->firmwareVersion = fw;
        mc->deviceFirmwareVersion = deviceFw;
    }

    // Delivers a frame and lets the message thread parse it (and send what follows).
    void deliver(const Frame& frame)
    {
        const auto sentBefore = ports->sent.size();
        const auto endsBefore = host.finished.size() + host.refusedCodes.size();
        ports->inject(frame);
        pumpUntil(
            [&] {
                return ports->sent.size() > sentBefore ||
                       host.finished.size() + host.refusedCodes.size() > endsBefore;
            },
            50);
    }

    Frame lastSent() const { return ports->lastSent(); }

    FakeHost host;
    std::shared_ptr<FakePortBackend> ports = std::make_shared<FakePortBackend>();
    MidiController* mc = nullptr;
};
} // namespace testing_support
