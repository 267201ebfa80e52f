/*
 * Checks the in-process web service simulator on its own: report posts with a settable status and
 * redirect chain, the generated firmware catalogue and app version answers, and stopping while an
 * answer is stalled. Each test starts a fresh simulator and talks to it over real HTTP on its base
 * URL.
 */
#include <gtest/gtest.h>

#include "firmware/core/BoundedHttp.h"
#include "firmware/core/OnlineThreads.h"
#include "sim/WebServiceSim.h"
#include "support/MessageLoop.h"

#include <thread>

using testing_support::pumpUntil;

namespace
{
// Posts the way the device report does: form content type, up to 5 redirects.
int postReport(const juce::String& url, const juce::String& body)
{
    int status = 0;
    auto stream = juce::URL(url).withPOSTData(body).createInputStream(
        juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
            .withExtraHeaders("Content-Type: application/x-www-form-urlencoded")
            .withConnectionTimeoutMs(5000)
            .withNumRedirectsToFollow(5)
            .withStatusCode(&status));
    // A missing stream, as when there are more redirects than the client follows, is reported as
    // status 0.
    return stream == nullptr ? 0 : status;
}
} // namespace

TEST(WebServiceSim, RecordsReportsAndAnswersWithTheSetStatus)
{
    WebServiceSim sim;
    ASSERT_TRUE(sim.start());
    const auto url = sim.getBaseUrl() + "/custom/postQzDevice.php";
    const juce::String body = "{\n  \"SwVer\": \"8.6\",\n  \"Devices\": []\n}";

    EXPECT_EQ(postReport(url, body), 200);
    sim.setReportStatus(500);
    EXPECT_EQ(postReport(url, body), 500);
    sim.setReportStatus(200);
    sim.setReportRedirects(3);
    EXPECT_EQ(postReport(url, body), 200);
    // With three redirects the first hop of the chain is requested once and the final answer still
    // carries the set status.
    EXPECT_EQ(sim.getRequestCount("/custom/redirect/0"), 1);
    sim.setReportRedirects(6); // more than a client follows
    EXPECT_EQ(postReport(url, body), 0);

    const auto posts = sim.getRecordedPosts();
    // Each of the four posts is recorded once under the report path, including the one whose
    // redirect chain failed.
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0].path, "/custom/postQzDevice.php");
    EXPECT_EQ(posts[0].body, body);
    EXPECT_EQ(posts[0].headers.getValue("Content-Type", {}), "application/x-www-form-urlencoded");
    sim.clearRecordedPosts();
    EXPECT_EQ(sim.getRecordedPostCount(), 0);
}

TEST(WebServiceSim, GeneratedCatalogueHasAnEntryForEveryController)
{
    WebServiceSim sim;
    ASSERT_TRUE(sim.start());
    const auto json = sim.getCatalogueJson();
    for (int id = 1; id <= 12; ++id)
    {
        SCOPED_TRACE(id);
        const auto model = FileDownloadThread::decodeFwJson(json, id);
        EXPECT_TRUE(model.valid);
        // Products 1 to 6 get version 4.6 in the generated catalogue and products 7 to 12 get 7.1.
        EXPECT_EQ(model.version, id <= 6 ? "4.6" : "7.1");
        EXPECT_TRUE(model.url.startsWith(sim.getBaseUrl() + "/firmware/"));
    }
    EXPECT_TRUE(AppVersionCheckThread::decodeFwJson(sim.getAppVersionsJson()).valid);
}

TEST(WebServiceSim, StopEndsAStalledAnswer)
{
    WebServiceSim sim;
    ASSERT_TRUE(sim.start());
    sim.setFault(WebServiceSim::Fault::StallMidAnswer);

    BoundedHttp::Result result;
    juce::MemoryBlock body;
    // The download runs on its own thread because it blocks until the stalled answer ends, while
    // this thread keeps pumping messages.
    std::thread client(
        [&]
        {
            result = BoundedHttp::getToMemory(sim.getBaseUrl() + "/wy/wy_midi_firmware_v4.json",
                                              BoundedHttp::Limits{}, nullptr, body);
        });
    ASSERT_TRUE(pumpUntil([&] { return sim.getStalledCount() == 1; }, 10000));
    // Stopping must end the stalled connection, otherwise the join below would hang.
    sim.stop();
    client.join();
    EXPECT_FALSE(sim.isRunning());
    EXPECT_NE(result.outcome, BoundedHttp::Outcome::Ok);
    EXPECT_GT(body.getSize(), 0u); // half of the answer had arrived
}
