/*
 * Builds the JSON device report and posts it from a background thread. run checks isReportable,
 * then has buildDocument list only vidPids that are not in the shared reported list. It posts the
 * document with BoundedHttp and, on a 200 answer, adds the new vidPids to that list so later runs
 * skip them. nameFromDevice turns a fixed-size device name buffer into printable text.
 */
#include "firmware/core/DeviceReport.h"

namespace
{
constexpr uint32_t kNoDevice = 0;
constexpr uint32_t kEmptySlot = 0xFFFFFFFF;

// Casts to int64 so values with the top bit set stay positive; the text is lowercase with no
// prefix or leading zeros, e.g. 0x12AB gives 12ab.
juce::String hex(uint32_t value)
{
    return juce::String::toHexString((juce::int64)value);
}
} // namespace

namespace DeviceReport
{
juce::String nameFromDevice(const char* bytes, size_t size)
{
    juce::String name;
    // Stops at the first zero byte or at size, and anything outside printable ASCII becomes '?'.
    // Example: the bytes A, b, 0x01, c, 0 give Ab?c.
    for (size_t i = 0; i < size && bytes[i] != 0; ++i)
    {
        const auto c = (unsigned char)bytes[i];
        name += (c >= 0x20 && c < 0x7F) ? (juce::juce_wchar)c : (juce::juce_wchar)'?';
    }
    return name;
}

bool isReportable(const DeviceReportInput& input)
{
    // Product ids 255 and 13 are never reported, and at least one host slot must be connected in
    // either direction.
    return input.productId != 255 && input.productId != 13 &&
           (input.hostInSlotsConnected > 0 || input.hostOutSlotsConnected > 0);
}

juce::String buildDocument(const DeviceReportInput& input, const juce::Array<uint32_t>& alreadyReported,
                           juce::Array<uint32_t>& newVidPids)
{
    // DynamicObject keeps the order the properties were set in, which is the document's order.
    auto document = std::make_unique<juce::DynamicObject>();
    document->setProperty("SwVer", input.swVersion);
    document->setProperty("FwVerDev", input.fwVerDev);
    document->setProperty("FwVerHost", input.fwVerHost);
    document->setProperty("Serial", input.serial);
    document->setProperty("Product", input.product);

    juce::Array<juce::var> devices;
    for (const auto& record : input.records)
    {
        // Several cables, both directions or two devices of one model share a vidPid: one object.
        if (record.vidPid == kNoDevice || record.vidPid == kEmptySlot || newVidPids.contains(record.vidPid) ||
            alreadyReported.contains(record.vidPid))
            continue;
        // newVidPids is both the output and the duplicate filter, so it must start empty; its
        // order follows the first record of each vidPid.
        newVidPids.add(record.vidPid);
        auto device = std::make_unique<juce::DynamicObject>();
        device->setProperty("Type", "Midi");
        device->setProperty("Name", record.name);
        device->setProperty("VidPid", hex(record.vidPid));
        device->setProperty("HubId", hex((uint32_t)record.hubId));
        device->setProperty("NbIns", hex((uint32_t)record.cnInReal));
        device->setProperty("NbOuts", hex((uint32_t)record.cnOutReal));
        devices.add(juce::var(device.release()));
    }
    document->setProperty("Devices", devices);
    document->setProperty("Platform", "Linux");
    // false keeps the JSON multi-line, and 15 is the most decimal places written for numbers.
    return juce::JSON::toString(juce::var(document.release()), false, 15);
}
} // namespace DeviceReport

SendDevicesToOrvServerThread::SendDevicesToOrvServerThread(DeviceReportInput in, juce::String address,
                                                           std::shared_ptr<ReportedVidPids> list,
                                                           const BoundedHttp::Limits& l)
    : juce::Thread("sendDevicesToOrvServerThread"), input(std::move(in)), url(std::move(address)),
      reported(std::move(list)), limits(l)
{
}

SendDevicesToOrvServerThread::~SendDevicesToOrvServerThread()
{
    // The post polls threadShouldExit, so stopping usually ends it within one poll wait rather
    // than after the full two seconds.
    stopThread(2000);
}

BoundedHttp::Limits SendDevicesToOrvServerThread::defaultLimits()
{
    BoundedHttp::Limits l;
    l.connectTimeoutMs = 60000;
    l.totalTimeoutMs = 90000;
    l.maxBytes = 64 * 1024; // the reply is not read
    l.maxRedirects = 5;
    return l;
}

void SendDevicesToOrvServerThread::run()
{
    if (!DeviceReport::isReportable(input) || reported == nullptr)
        return;
    juce::Array<uint32_t> newVidPids;
    const auto json = DeviceReport::buildDocument(input, reported->get(), newVidPids);
    // With nothing new to report, no request is made and posted stays unchanged.
    if (threadShouldExit() || newVidPids.isEmpty())
        return;

    const juce::MemoryBlock body(json.toRawUTF8(), json.getNumBytesAsUTF8());
    const auto result = BoundedHttp::post(url, body, "application/x-www-form-urlencoded", limits,
                                          [this] { return threadShouldExit(); });
    // Set after every attempt, including a stopped or timed-out one.
    posted = true;
    // statusCode is 0 when no answer arrived. A 204 answer is Outcome Ok but not 200, so those
    // vidPids are offered again next run.
    lastStatus = result.statusCode;
    // Only an accepted post is remembered; anything else offers the devices again next time.
    if (result.outcome == BoundedHttp::Outcome::Ok && result.statusCode == 200)
        reported->add(newVidPids);
}
