// The attached-device report posted to the simulated web service: what is sent, what counts as
// accepted, and what is not sent again.
#include <gtest/gtest.h>

#include "firmware/core/DeviceReport.h"
#include "support/EndToEndRig.h"

using namespace testing_support;

namespace
{
DeviceReportInput reportOf(int productId, uint32_t vidPid)
{
    DeviceReportInput in;
    in.productId = productId;
    in.swVersion = "8.6";
    in.product = "ZarnMIDI Pro";
    in.hostInSlotsConnected = 1;
    in.records = {{"KeyStation", vidPid, 0xFF, 2, 1}};
    return in;
}

// Runs one report thread to its end.
void runReport(WebServiceSim& web, DeviceReportInput in, const std::shared_ptr<ReportedVidPids>& reported)
{
    // The thread is handed the shared set of reported VID/PIDs; in these tests a VID/PID shows up
    // there only when its post was accepted.
    SendDevicesToOrvServerThread thread(std::move(in), web.getBaseUrl() + "/custom/postQzDevice.php",
                                        reported);
    thread.startThread();
    // Fails the test unless the thread has finished within 20 seconds, so nothing read from
    // `reported` afterwards can still be changing.
    ASSERT_TRUE(thread.waitForThreadToExit(20000));
}
} // namespace

TEST(DeviceReportPost, OnlyAFinalStatus200CountsAsAccepted)
{
    WebServiceSim web;
    ASSERT_TRUE(web.start(0));
    struct Case
    {
        int redirects;
        int status;
        bool accepted;
    };
    // Each case is a number of redirects followed by a final status: a 200 after zero, three or
    // five redirects is accepted, while a 500 or a 201 leaves `reported` empty.
    for (const auto c : {Case{0, 200, true}, Case{3, 200, true}, Case{5, 200, true}, Case{0, 500, false},
                         Case{2, 500, false}, Case{0, 201, false}})
    {
        SCOPED_TRACE(juce::String(c.redirects) + " redirects, then " + juce::String(c.status));
        // Cleared per case, so `posts[0]` is the post of this case and not of an earlier one.
        web.clearRecordedPosts();
        web.setReportRedirects(c.redirects);
        web.setReportStatus(c.status);
        // A fresh set per case, so a VID/PID accepted in an earlier case cannot suppress this
        // post.
        auto reported = std::make_shared<ReportedVidPids>();
        runReport(web, reportOf(6, 0x0A1B2C3D), reported);
        EXPECT_EQ(reported->get(),
                  c.accepted ? juce::Array<uint32_t>({0x0A1B2C3Du}) : juce::Array<uint32_t>());
        const auto posts = web.getRecordedPosts();
        ASSERT_FALSE(posts.empty());
        EXPECT_EQ(posts[0].path, "/custom/postQzDevice.php");
        // The VID/PID goes out as lowercase hex without leading zeros: 0x0A1B2C3D becomes
        // "a1b2c3d".
        EXPECT_TRUE(posts[0].body.contains("\"VidPid\": \"a1b2c3d\""));
        EXPECT_EQ(posts[0].headers.getValue("Content-Type", ""), "application/x-www-form-urlencoded");
    }
}

TEST(DeviceReportPost, NothingIsPostedForABootloaderNoProductNoSlotOrNothingNew)
{
    WebServiceSim web;
    ASSERT_TRUE(web.start(0));
    auto reported = std::make_shared<ReportedVidPids>();
    // Marked as already reported, so the last input below has nothing new to send.
    reported->add({0x12340001u});
    auto noSlot = reportOf(6, 0x0A1B2C3D);
    noSlot.hostInSlotsConnected = 0;
    // Product ids 13 and 255, zero connected slots, VID/PIDs 0 and 0xFFFFFFFF, and the already
    // reported one: each run must skip posting.
    for (const auto& in : {reportOf(13, 0x0A1B2C3D), reportOf(255, 0x0A1B2C3D), noSlot, reportOf(6, 0),
                           reportOf(6, 0xFFFFFFFF), reportOf(6, 0x12340001)})
        runReport(web, in, reported);
    // All six runs share one `reported` set and one web service, so a single stray post would make
    // this count non-zero.
    EXPECT_EQ(web.getRecordedPostCount(), 0);
}

TEST(DeviceReportPost, AProductsDeviceIsSentOncePerConnection)
{
    EndToEndRig rig;
    SimProductConfig config;
    config.productId = 6;
    SimUsbDevice keyStation;
    keyStation.vendorId = 0x0A1B;
    keyStation.productId = 0x2C3D;
    keyStation.name = "KeyStation";
    keyStation.cablesIn = 2;
    keyStation.cablesOut = 1;
    // Two devices of one model: the post carries them as one entry in "Devices".
    config.devices = {keyStation, keyStation}; // two of one model: one object
    auto& product = rig.addProduct(config);
    rig.web.setCatalogueVersion(12, "7.0");
    rig.web.setCatalogueVersion(6, "4.5");
    auto& main = rig.start();
    // A short connection period, and one direct call to connect without waiting for the first
    // tick.
    main.connectionTimerMs = 20;
    main.timerCallback();
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    // Two devices, each with 2 inputs and 1 output, give 2×(2+1) = 6 host cables once both are
    // seen.
    ASSERT_TRUE(pumpUntil(
        [&] {
            return rig.mc->getNbUsbHostsInConnectedDevices() + rig.mc->getNbUsbHostsOutConnectedDevices() ==
                   6;
        }));

    // What goes out is read now, on the message thread.
    const auto input = main.collectDeviceReportInput();
    EXPECT_EQ(input.product, "ZarnMIDI Pro");
    EXPECT_EQ(input.fwVerHost, "4.5");

    main.postAttachedDevicesToOrvServer();
    // The report runs on its own thread; pumping the message loop until it stops lets its result
    // reach the controller.
    ASSERT_TRUE(pumpUntil([&] { return !main.getDeviceReportThread()->isThreadRunning(); }, 20000));
    const auto posts = rig.web.getRecordedPosts();
    ASSERT_EQ(posts.size(), 1u);
    const auto document = juce::JSON::parse(posts[0].body);
    EXPECT_EQ(document["Product"].toString(), "ZarnMIDI Pro");
    EXPECT_EQ(document["Serial"].toString(), rig.mc->serialNumber);
    ASSERT_EQ(document["Devices"].size(), 1);
    const auto device = document["Devices"][0];
    EXPECT_EQ(device["VidPid"].toString(), "a1b2c3d");
    EXPECT_EQ(device["HubId"].toString(), "1"); // the product's built-in hub
    EXPECT_EQ(device["NbIns"].toString(), "2");
    EXPECT_EQ(device["NbOuts"].toString(), "1");
    EXPECT_EQ(rig.mc->getReportedVidPids(), juce::Array<uint32_t>({0x0A1B2C3Du}));

    // Accepted: not sent again on this connection.
    main.postAttachedDevicesToOrvServer();
    ASSERT_TRUE(pumpUntil([&] { return !main.getDeviceReportThread()->isThreadRunning(); }, 20000));
    EXPECT_EQ(rig.web.getRecordedPostCount(), 1);

    // A new connection sends it again.
    product.unplug();
    // Waits for a full disconnect, after which the accepted set has been emptied.
    ASSERT_TRUE(pumpUntil([&] { return main.connectionState == 0 && !main.isDisconnectPending(); }));
    EXPECT_TRUE(rig.mc->getReportedVidPids().isEmpty());
    product.replug();
    ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
    ASSERT_TRUE(pumpUntil(
        [&] {
            return rig.mc->getNbUsbHostsInConnectedDevices() + rig.mc->getNbUsbHostsOutConnectedDevices() ==
                   6;
        }));
    // After the replug, the same device counts as new again, so a second post goes out.
    main.postAttachedDevicesToOrvServer();
    ASSERT_TRUE(pumpUntil([&] { return !main.getDeviceReportThread()->isThreadRunning(); }, 20000));
    EXPECT_EQ(rig.web.getRecordedPostCount(), 2);
}
