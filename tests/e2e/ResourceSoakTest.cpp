// Long runs of connections and whole firmware upgrades against the simulated product and web
// service must leave the process's file descriptors and threads where they were and its memory
// nearly so. QZ_SOAK_CYCLES and QZ_SOAK_UPGRADES set the counts (`make soak` runs the full size);
// without them the suite runs a short version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "firmware/ui/Upgrader.h"
#include "support/EndToEndRig.h"
#include "support/HexFixtures.h"
#include "support/TempDirectory.h"

using namespace testing_support;

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers hold freed memory back (quarantine, shadow, history), so resident memory says
// nothing about leaks there (LeakSanitizer checks the heap instead), and every exchange is several
// times slower: the short run is shorter still.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr int kDefaultCycles = kSanitized ? 5 : 20;
constexpr int kDefaultUpgrades = kSanitized ? 2 : 3;
// Far above what caches and allocator arenas settle at; a leak per cycle or upgrade of the
// full-size run crosses it.
constexpr long kRssGrowthLimitKb = 64 * 1024;
constexpr int kWarmUps = 3;
constexpr int kProductId = 6;

struct Resources
{
    long rssKb = 0;
    int fds = 0;
    int threads = 0;
};

Resources sample()
{
    Resources r;
    long size = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    r.rssKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++r.fds; // the iterator's own descriptor is counted in every sample alike
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++r.threads;
    return r;
}

int countFromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
        return fallback;
    const int n = std::atoi(text);
    return n > 0 ? n : fallback;
}

SimProductConfig zarn()
{
    SimProductConfig c;
    c.productId = kProductId;
    c.mainFirmware = {4, 5};
    c.deviceFirmware = {7, 0};
    return c;
}

// A firmware for the product's main controller: varied bytes with the product marker at 0x100.
std::string firmwareText(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 1;
    for (auto& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    const auto m = HexFixtures::marker(ProductCatalogue::productByteForId(kProductId));
    std::copy(m.begin(), m.end(), bytes.begin() + 0x100);
    const auto window = ProductCatalogue::firmwareWindow(kProductId);
    return HexFixtures::hexText(HexFixtures::splitIntoRecords({{window.start, bytes}}, 16));
}

// The tool connected to one product with every wait the tests may shorten shortened, and the
// catalogue's offers declined.
struct SoakRig
{
    SoakRig() : product(rig.addProduct(zarn()))
    {
        auto& main = rig.start();
        rig.mc->fwStartPauseMs = 0;
        rig.mc->fwErasePauseMs = 0;
        rig.mc->bootloaderRestartWaitMs = 20;
        rig.mc->controllerSwitchDelayMs = 0;
        main.connectionTimerMs = 20;
        main.disconnectAfterStopReportsDelayMs = 10;
        main.timerCallback();
    }

    // Connected to the main controller, the full read done and no request on its way.
    bool settled()
    {
        // Generous deadlines: a sanitized build on a busy machine reads slowly.
        return rig.waitForFullRead(60000) &&
               pumpUntil(
                   [&]
                   {
                       return rig.mc->isConnected() && rig.mc->getSelectedProduct() == kProductId &&
                              !rig.main->isOnlineRequestRunning();
                   },
                   60000) &&
               product.waitUntilIdle(5000);
    }

    bool connectDisconnect()
    {
        product.unplug();
        if (!pumpUntil([&] { return rig.main->connectionState == 0 && !rig.main->isDisconnectPending(); }))
            return false;
        product.replug();
        return settled();
    }

    bool upgrade(const juce::File& hex)
    {
        const int before = product.getCompletedUpgrades();
        auto& page = *rig.main->getUpgraderClassPointer();
        page.fileSelected(hex.getFullPathName());
        if (rig.mc->fwSize == 0)
            return false;
        page.buttonClicked(&page.getStartButton());
        return pumpUntil([&] { return product.getCompletedUpgrades() == before + 1 && rig.mc->fwSize == 0; },
                         30000) &&
               settled();
    }

    EndToEndRig rig;
    SimulatedProduct& product;
};

// Runs `step` count times after a warm-up and checks what the process holds before and after.
void soak(const char* what, int count, const std::function<bool()>& step)
{
    for (int i = 0; i < kWarmUps; ++i)
        ASSERT_TRUE(step()) << what << ": warm-up " << i;
    const auto before = sample();
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(step()) << what << ": run " << i;
    // Threads of the last requests may still be ending after their objects said so.
    pumpUntil([&] { return sample().threads <= before.threads && sample().fds <= before.fds; }, 10000);
    const auto after = sample();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::cout << "[soak] " << count << " " << what << " in " << seconds << " s: RSS " << before.rssKb
              << " -> " << after.rssKb << " kB (" << (after.rssKb - before.rssKb) << "), fds " << before.fds
              << " -> " << after.fds << ", threads " << before.threads << " -> " << after.threads
              << std::endl;
    EXPECT_LE(after.fds, before.fds) << what;
    EXPECT_LE(after.threads, before.threads) << what;
    if (!kSanitized)
    {
        EXPECT_LE(after.rssKb - before.rssKb, kRssGrowthLimitKb) << what;
    }
}
} // namespace

TEST(ResourceSoak, ConnectDisconnectCyclesLeaveResourcesFlat)
{
    SoakRig t;
    ASSERT_TRUE(t.settled()) << t.rig.status();
    soak("connect/disconnect cycles", countFromEnvironment("QZ_SOAK_CYCLES", kDefaultCycles),
         [&] { return t.connectDisconnect(); });
    EXPECT_TRUE(t.rig.alerts.isEmpty()) << t.rig.alerts.joinIntoString("\n");
}

TEST(ResourceSoak, WholeFirmwareUpgradesLeaveResourcesFlat)
{
    SoakRig t;
    ASSERT_TRUE(t.settled()) << t.rig.status();
    TempDirectory dir;
    const auto hex = dir.file("zarn.hex");
    ASSERT_TRUE(hex.replaceWithText(juce::String(firmwareText(0x800))));
    soak("firmware upgrades", countFromEnvironment("QZ_SOAK_UPGRADES", kDefaultUpgrades),
         [&] { return t.upgrade(hex); });
    EXPECT_EQ(t.product.getCompletedUpgrades(),
              kWarmUps + countFromEnvironment("QZ_SOAK_UPGRADES", kDefaultUpgrades));
    EXPECT_TRUE(t.rig.alerts.isEmpty()) << t.rig.alerts.joinIntoString("\n");
}
