#pragma once
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/core/ReportedVidPids.h"
#include "firmware/core/BoundedHttp.h"

// The attached-device report to the maker's web service: which USB devices were seen on the
// connected product's host ports. Everything the report needs is copied on the message thread
// when the post starts, so the thread never reads the controller while it changes.
struct DeviceReportRecord
{
    juce::String name;
    uint32_t vidPid = 0xFFFFFFFF;
    int hubId = 0xFF;
    int cnInReal = 0xFF;
    int cnOutReal = 0xFF;
};

struct DeviceReportInput
{
    int productId = 255;
    juce::String swVersion, fwVerDev, fwVerHost, serial, product;
    int hostInSlotsConnected = 0, hostOutSlotsConnected = 0;
    // Host In slots, then host Out slots (usbIdx 0 .. 2 x nbUsb - 1).
    std::vector<DeviceReportRecord> records;
};

namespace DeviceReport
{
// The report document as JSON text, with one device object per vidPid that is usable (not 0 or
// 0xFFFFFFFF) and not in alreadyReported; newVidPids receives those vidPids in order.
juce::String buildDocument(const DeviceReportInput& input, const juce::Array<uint32_t>& alreadyReported,
                           juce::Array<uint32_t>& newVidPids);
// Whether a report may be sent at all: a main product with at least one connected host slot.
bool isReportable(const DeviceReportInput& input);
// A device name from the product's 16-byte field: up to the first NUL, printable ASCII kept.
juce::String nameFromDevice(const char* bytes, size_t size);
} // namespace DeviceReport

class SendDevicesToOrvServerThread : public juce::Thread
{
public:
    SendDevicesToOrvServerThread(DeviceReportInput input, juce::String url,
                                 std::shared_ptr<ReportedVidPids> reported,
                                 const BoundedHttp::Limits& limits = defaultLimits());
    ~SendDevicesToOrvServerThread() override;

    void run() override;

    // 60 s to connect, up to 5 redirects.
    static BoundedHttp::Limits defaultLimits();
    // Status of the last post (0 when none was sent), for tests.
    int getLastStatusCode() const { return lastStatus.load(); }
    bool hasPosted() const { return posted.load(); }

private:
    const DeviceReportInput input;
    const juce::String url;
    const std::shared_ptr<ReportedVidPids> reported;
    const BoundedHttp::Limits limits;
    std::atomic<int> lastStatus{0};
    std::atomic<bool> posted{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SendDevicesToOrvServerThread)
};
