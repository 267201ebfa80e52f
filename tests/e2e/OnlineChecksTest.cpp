/*
 * Tests the online checks at two levels. The first fixture runs the catalogue, firmware-file and
 * app-version threads against a local simulated web service and collects what they post through a
 * mailbox; a marker posted after each thread exits shows that earlier results have arrived. Its
 * cases cover decoded answers, short files, the mode that enables version checks, bad or slow
 * answers, and a stalled answer ended by stopping the thread. The second fixture builds a
 * MainComponent over a fresh controller, intercepts its alerts and option boxes, and feeds models
 * straight into its callbacks to check offers, beta flags, switching back and installer downloads.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "firmware/ui/Upgrader.h"
#include "firmware/core/OnlineThreads.h"
#include "sim/WebServiceSim.h"
#include "support/FakePortBackend.h"
#include "support/MessageLoop.h"

#include <vector>

using testing_support::pumpUntil;

namespace
{
// Request paths on the simulated service for the firmware catalogue and for the app versions.
const char* const kCataloguePath = "/wy/wy_midi_firmware_v4.json";
const char* const kVersionsPath = "/api/apps/qzmidi/linux/versions";
const char* const kUnreachable = "http://127.0.0.1:9"; // nothing listens on the discard port

// Collects what the online threads post, and tells when everything posted before a marker has
// been delivered.
class Recorder : public juce::MessageListener
{
public:
    // One posted callback: its code, with the text, firmware-file model and app-version model
    // copied out so they outlive the message.
    struct Result
    {
        int code;
        juce::String text;
        FwFileModel fw;
        AppVersionModel app;
    };
    std::vector<Result> results;
    // The threads are given this shared mailbox rather than the recorder itself, and each message
    // they post reaches handleMessage on the message thread.
    const std::shared_ptr<MessageMailbox> mailbox = MessageMailbox::create(*this);

    void handleMessage(const juce::Message& m) override
    {
        // Any message that is not an AsyncMessageCallBacks is taken to be the plain marker posted
        // by drain().
        if (const auto* r = dynamic_cast<const AsyncMessageCallBacks*>(&m))
            results.push_back({r->code, r->text, r->fwFile, r->appVersion});
        else
            markerSeen = true;
    }

    // Runs a thread to its end and delivers what it posted.
    void runToEnd(juce::Thread& thread)
    {
        thread.startThread();
        // A thread still running after 20 s fails the test before anything is drained.
        ASSERT_TRUE(thread.waitForThreadToExit(20000));
        drain();
    }

    // Posts a plain marker and pumps until it arrives. Because the mailbox delivers in order,
    // every result posted before the marker has reached results by then.
    void drain()
    {
        // Cleared first, so a marker left over from an earlier drain cannot end this wait.
        markerSeen = false;
        mailbox->post(new juce::Message());
        ASSERT_TRUE(pumpUntil([this] { return markerSeen; }));
    }

private:
    bool markerSeen = false;
};

// Each test gets a started simulated service and a fresh recorder; TearDown stops the service.
class OnlineThreadsTest : public ::testing::Test
{
protected:
    // Every test needs the service, so a failed start stops the test in SetUp.
    void SetUp() override { ASSERT_TRUE(sim.start()); }
    void TearDown() override { sim.stop(); }

    juce::String url(const char* path) const { return sim.getBaseUrl() + path; }

    WebServiceSim sim;
    Recorder recorder;
};
} // namespace

TEST_F(OnlineThreadsTest, CatalogueEntryIsFetchedAndDecoded)
{
    sim.setCatalogueVersion(6, "4.1", {"Fix A", "Fix B"});
    // Product 6 selects its own entry from the catalogue the service returns, here version 4.1
    // with two changelog lines.
    FileDownloadThread thread(url(kCataloguePath), recorder.mailbox, 6, FileDownloadThread::Catalogue);
    recorder.runToEnd(thread);

    ASSERT_EQ(recorder.results.size(), 1u);
    const auto& r = recorder.results[0];
    EXPECT_EQ(r.code, FirmwareCatalogueReceived);
    EXPECT_TRUE(r.fw.valid);
    EXPECT_EQ(r.fw.product, "zarnmidipro");
    EXPECT_EQ(r.fw.version, "4.1");
    // The firmware URL is built from the product name and the version, and it points back at the
    // simulated service.
    EXPECT_EQ(r.fw.url, sim.getFirmwareUrl("zarnmidipro-4.1.hex"));
    EXPECT_EQ(r.fw.changelogs, juce::StringArray({"Fix A", "Fix B"}));
}

TEST_F(OnlineThreadsTest, FirmwareFileComesBackAsTextAndAShortOneAsNoAnswer)
{
    // A sequence of real records, longer than the short file, which holds only the end-of-file
    // record.
    const juce::String hex = ":020000040000FA\n:10300000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n";
    sim.setFirmwareFile("long.hex", hex);
    sim.setFirmwareFile("short.hex", ":00000001FF\n");

    FileDownloadThread longFile(sim.getFirmwareUrl("long.hex"), recorder.mailbox, 6,
                                FileDownloadThread::FirmwareFile);
    recorder.runToEnd(longFile);
    FileDownloadThread shortFile(sim.getFirmwareUrl("short.hex"), recorder.mailbox, 6,
                                 FileDownloadThread::FirmwareFile);
    recorder.runToEnd(shortFile);

    ASSERT_EQ(recorder.results.size(), 2u);
    EXPECT_EQ(recorder.results[0].code, FirmwareFileReceived);
    // The firmware text arrives unchanged, line ends included, under FirmwareFileReceived.
    EXPECT_EQ(recorder.results[0].text, hex);
    // The short file is reported under the catalogue code with an invalid model, the same as when
    // no answer came.
    EXPECT_EQ(recorder.results[1].code, FirmwareCatalogueReceived);
    EXPECT_FALSE(recorder.results[1].fw.valid);
}

TEST_F(OnlineThreadsTest, AppVersionsOnlyInMode2)
{
    sim.setAppVersion("8.7", {"New look"});
    // Mode 0 is not kModeAppVersions, so the thread posts nothing and sends no request to the
    // service.
    AppVersionCheckThread other(url(kVersionsPath), recorder.mailbox, 0);
    recorder.runToEnd(other);
    EXPECT_TRUE(recorder.results.empty());
    EXPECT_EQ(sim.getRequestCount(kVersionsPath), 0);

    AppVersionCheckThread versions(url(kVersionsPath), recorder.mailbox,
                                   AppVersionCheckThread::kModeAppVersions);
    recorder.runToEnd(versions);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_EQ(recorder.results[0].code, AppVersionReceived);
    EXPECT_TRUE(recorder.results[0].app.valid);
    EXPECT_EQ(recorder.results[0].app.version, "8.7");
    // The installer URL is built from the version and the platform and points at the simulated
    // service.
    EXPECT_EQ(recorder.results[0].app.url, sim.getInstallerUrl("QzMIDI-Tools-8.7-linux.deb"));
}

// Whatever goes wrong, the catalogue thread posts an invalid catalogue (a device-side controller
// waits for it); the version thread posts an invalid version only when no answer came.
TEST_F(OnlineThreadsTest, BadAnswersPostAnInvalidModel)
{
    struct Case
    {
        const char* name;
        WebServiceSim::Fault fault;
        juce::String base; // "" = the simulated service
        BoundedHttp::Limits limits;
        bool versionPostsInvalidModel; // otherwise the version thread posts nothing
    };
    // small caps an answer at 100 bytes, which rejects an otherwise good reply in the "over-large
    // answer" case; quick allows 200 ms in total.
    BoundedHttp::Limits small;
    small.maxBytes = 100;
    BoundedHttp::Limits quick;
    quick.totalTimeoutMs = 200;

    const Case cases[] = {
        {"garbage", WebServiceSim::Fault::Garbage, "", {}, false},
        {"over-deep JSON", WebServiceSim::Fault::DeepJson, "", {}, false},
        {"over-large answer", WebServiceSim::Fault::None, "", small, false},
        {"server error", WebServiceSim::Fault::ServerError, "", {}, true},
        {"too slow", WebServiceSim::Fault::Slow, "", quick, true},
        {"unreachable", WebServiceSim::Fault::None, kUnreachable, {}, true},
    };
    // Slow answers wait 60 s, far beyond quick's 200 ms, so the "too slow" case can only end by
    // the timeout.
    sim.setSlowDelayMs(60000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        sim.setFault(c.fault);
        recorder.results.clear();
        const auto base = c.base.isEmpty() ? sim.getBaseUrl() : c.base;

        FileDownloadThread catalogueThread(base + kCataloguePath, recorder.mailbox, 6,
                                           FileDownloadThread::Catalogue, c.limits);
        recorder.runToEnd(catalogueThread);
        // Mode 2 makes the thread send its request, so every fault also reaches the version check.
        AppVersionCheckThread versionThread(base + kVersionsPath, recorder.mailbox, 2, c.limits);
        recorder.runToEnd(versionThread);

        // Garbage, over-deep JSON and oversized answers make the version thread post nothing,
        // while server errors, timeouts and unreachable hosts make it post an invalid version, so
        // the count is 1 or 2.
        ASSERT_EQ(recorder.results.size(), c.versionPostsInvalidModel ? 2u : 1u);
        // The catalogue thread runs first, so its result is always at index 0.
        EXPECT_EQ(recorder.results[0].code, FirmwareCatalogueReceived);
        EXPECT_FALSE(recorder.results[0].fw.valid);
        if (!c.versionPostsInvalidModel)
            continue;
        EXPECT_EQ(recorder.results[1].code, AppVersionReceived);
        EXPECT_FALSE(recorder.results[1].app.valid);
    }
}

TEST_F(OnlineThreadsTest, StalledAnswerEndsByItsBoundOrWhenTheThreadIsDeleted)
{
    sim.setFault(WebServiceSim::Fault::StallMidAnswer);

    // Bounded: the thread gives up by itself and reports no answer.
    BoundedHttp::Limits quick;
    quick.totalTimeoutMs = 300;
    // With a 300 ms total bound, the stalled answer is abandoned by the thread itself, which then
    // posts an invalid catalogue.
    FileDownloadThread bounded(url(kCataloguePath), recorder.mailbox, 6, FileDownloadThread::Catalogue,
                               quick);
    recorder.runToEnd(bounded);
    ASSERT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(recorder.results[0].fw.valid);

    // Default bound, but stopped while it waits: it ends at once and reports nothing.
    sim.releaseStalls();
    ASSERT_TRUE(pumpUntil([this] { return sim.getStalledCount() == 0; }));
    recorder.results.clear();
    auto waiting = std::make_unique<FileDownloadThread>(url(kCataloguePath), recorder.mailbox, 6, 0);
    waiting->startThread();
    // Waiting until the service reports one stalled answer makes sure the thread is blocked
    // mid-read when it is stopped.
    ASSERT_TRUE(pumpUntil([this] { return sim.getStalledCount() == 1; }, 10000));
    EXPECT_TRUE(waiting->isThreadRunning());
    // The thread must end within 5 s of being asked to stop, even though its read has not
    // finished.
    EXPECT_TRUE(waiting->stopThread(5000));
    waiting.reset();
    // Draining after the thread is deleted makes any result posted on the way out arrive before
    // the marker, where the emptiness check would catch it.
    recorder.drain();
    EXPECT_TRUE(recorder.results.empty());
}

// ---- Through MainComponent ----------------------------------------------------------------------

namespace
{
// One intercepted option box: its texts and the callback that answers it. Tests call answer later
// with a button index, as the user would.
struct Offer
{
    juce::String title, message, button1, button2;
    std::function<void(int)> answer;
};

class OnlineMainComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        MidiController::deleteInstance(); // a fresh controller without any MIDI port
        auto* mc = MidiController::getInstance();
        mc->setPortBackend(std::make_shared<testing_support::FakePortBackend>());
        // Points the update server at an unreachable address, so any check the component starts by
        // itself gets no answer.
        mc->endpoints.updateServer = kUnreachable;
        main = std::make_unique<MainComponent>();
        // Stopping auto-detection keeps the timer from changing the connection state that the
        // tests set by hand.
        main->stopTimerAutoDetectMidiDevice();
        // Alerts are recorded as "warning: " or "info: " followed by the title; the message body
        // is dropped.
        main->alertInterceptor = [this](bool warning, juce::String title, juce::String)
        { alerts.add((warning ? "warning: " : "info: ") + title); };
        main->optionBoxInterceptor = [this](juce::String title, juce::String message, juce::String b1,
                                            juce::String b2, std::function<void(int)> answer) {
            offers.push_back({title, message, b1, b2, std::move(answer)});
        };
        // A fresh temp folder that does not exist yet becomes the installer download folder, so
        // each test starts with it empty and TearDown removes it.
        desktop = juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getNonexistentChildFile("qz-online-desktop", "", false);
        ASSERT_TRUE(desktop.createDirectory());
        main->installerDownloadFolder = desktop;
    }
    void TearDown() override
    {
        main.reset();
        sim.stop();
        desktop.deleteRecursively();
    }

    // A connected controller with this id and firmware (text value + 0.005).
    void connect(int productId, float firmware)
    {
        auto* mc = MidiController::getInstance();
        mc->changeSelectedProduct(productId);
        // Against the catalogue's 4.1, 4.005 counts as older, 4.105 as the same and 4.205 as newer
        // in the cases below.
        mc->firmwareVersion = firmware;
        mc->setConnected(true);
        main->connectionState = productId;
    }

    // A valid catalogue entry. Only version and url vary between tests; the other fields stay
    // fixed.
    static FwFileModel catalogueModel(const juce::String& version,
                                      const juce::String& url = "https://fw.example/x.hex")
    {
        FwFileModel m;
        m.version = version;
        m.url = url;
        m.date = "2026-01-02";
        m.product = "zarnmidipro";
        m.changelogs = {"Fix A"};
        m.valid = true;
        return m;
    }

    static AppVersionModel versionModel(const juce::String& version, const juce::String& url)
    {
        AppVersionModel m;
        m.version = version;
        m.url = url;
        m.date = "2026-03-04";
        m.app = "qzmidi";
        m.platform = "linux";
        m.changelogs = {"New look"};
        m.valid = true;
        return m;
    }

    MidiController* mc() { return MidiController::getInstance(); }

    WebServiceSim sim;
    std::unique_ptr<MainComponent> main;
    std::vector<Offer> offers;
    juce::StringArray alerts;
    juce::File desktop;
};
} // namespace

TEST_F(OnlineMainComponentTest, CatalogueResultRules)
{
    struct Case
    {
        const char* name;
        int product;
        float firmware;
        bool connected;
        bool restore;
        bool validModel;
        const char* offerTitle; // "" = no offer
        bool betaAfter;         // of the selected controller
        int selectedAfter;
    } cases[] = {
        {"older firmware is offered the catalogue's", 6, 4.005f, true, false, true,
         "New firmware available (Host core)", false, 6},
        {"newer firmware is beta", 6, 4.205f, true, false, true, "", true, 6},
        {"beta and restore asked offers the catalogue's", 6, 4.205f, true, true, true,
         "New firmware available (Host core)", true, 6},
        {"same version offers nothing", 6, 4.105f, true, false, true, "", false, 6},
        {"device side, same version: back to the main controller", 12, 4.105f, true, false, true, "", false,
         6},
        {"device side, older firmware", 12, 4.005f, true, false, true, "New firmware available (Device core)",
         false, 12},
        {"bootloader answered", 6, 0.0f, false, false, true, "Firmware available (Host core)", false, 6},
        {"no answer: beta cleared, back to the main controller", 12, 4.205f, true, false, false, "", false,
         6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        offers.clear();
        connect(c.product, c.firmware);
        mc()->setConnected(c.connected);
        // Both beta flags start true, so each case shows whether the callback cleared or kept the
        // flag of the side it checked.
        mc()->hostFwIsBeta = mc()->deviceFwIsBeta = true;
        main->restoreOfficialFirmware = c.restore;

        // A default FwFileModel is not valid, which is what the catalogue thread posts when no
        // answer came.
        main->fileDownloadThreadCallBackFwFilesJson(c.validModel ? catalogueModel("4.1") : FwFileModel{});

        // Among these cases only product 12 is above 6, so its device-side beta flag is checked,
        // while product 6 uses the host flag.
        const bool deviceSide = c.product > 6;
        EXPECT_EQ(deviceSide ? mc()->deviceFwIsBeta : mc()->hostFwIsBeta, c.betaAfter);
        EXPECT_EQ(mc()->getSelectedProduct(), c.selectedAfter);
        if (juce::String(c.offerTitle).isEmpty())
        {
            EXPECT_TRUE(offers.empty());
            continue;
        }
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].title, c.offerTitle);
        EXPECT_EQ(offers[0].button1, "No");
        EXPECT_EQ(offers[0].button2, "Yes, upgrade");
        // Showing an offer clears restoreOfficialFirmware, so a restore request is used only once.
        EXPECT_FALSE(main->restoreOfficialFirmware);
    }
}

TEST_F(OnlineMainComponentTest, FirmwareOfferTextAndAnswers)
{
    connect(6, 4.005f);
    main->fileDownloadThreadCallBackFwFilesJson(catalogueModel("4.1", sim.getFirmwareUrl("zarn.hex")));
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].message,
              "A new firmware is available (Version 4.1) for the connected product (Host core)\n"
              "Would you like to upgrade your product (current firmware is V4.0) ?\n\n"
              "Changes log:\n\n- Fix A\n");

    // "Yes, upgrade" fetches the firmware file.
    sim.setFirmwareFile("zarn.hex", juce::String::repeatedString(":00000001FF\n", 8));
    // Answers are button indexes: 0 picks button2, "Yes, upgrade", and 1 picks button1, "No".
    offers[0].answer(0);
    EXPECT_EQ(main->getStatusLabel().getText(), "Downloading firmware file...");
    // The download runs on a thread; the request count on the service shows that it reached the
    // server.
    EXPECT_TRUE(pumpUntil([this] { return sim.getRequestCount("/firmware/zarn.hex") == 1; }));

    // "No" on the device side switches back to the main controller.
    offers.clear();
    // Product 12 with older firmware gets a device-side offer, whose "No" is tested next.
    connect(12, 4.005f);
    main->fileDownloadThreadCallBackFwFilesJson(catalogueModel("4.1"));
    ASSERT_EQ(offers.size(), 1u);
    offers[0].answer(1);
    EXPECT_EQ(mc()->getSelectedProduct(), 6);
}

TEST_F(OnlineMainComponentTest, HostBetaEnablesRestoreButton)
{
    connect(6, 4.205f);
    // 4.205 is newer than the catalogue's 4.1, so the host firmware counts as beta and the restore
    // button is enabled with the Host wording.
    main->fileDownloadThreadCallBackFwFilesJson(catalogueModel("4.1"));
    ASSERT_NE(main->getUpgraderClassPointer(), nullptr);
    EXPECT_EQ(main->getUpgraderClassPointer()->getRestoreButton().getButtonText(),
              "Restore official Host firmware");
    EXPECT_TRUE(main->getUpgraderClassPointer()->getRestoreButton().isEnabled());
}

TEST_F(OnlineMainComponentTest, DeviceSideWithoutNetworkSwitchesBack)
{
    connect(12, 7.005f);
    // The catalogue URL points at an unreachable host. The invalid result it produces must still
    // switch the selection back to 6 without offering anything.
    main->getNewFwFiles(1, 12, juce::String(kUnreachable) + kCataloguePath, 0);
    EXPECT_TRUE(pumpUntil([this] { return mc()->getSelectedProduct() == 6; }));
    EXPECT_TRUE(offers.empty());
}

TEST_F(OnlineMainComponentTest, CatalogueCheckEndToEnd)
{
    sim.setCatalogueVersion(6, "4.1");
    connect(6, 4.005f);
    // Unlike the direct callback calls, this runs the catalogue thread against the service, and
    // the offer arrives once its result is delivered.
    main->getNewFwFiles(1, 6, sim.getBaseUrl() + kCataloguePath, 0);
    ASSERT_TRUE(pumpUntil([this] { return !offers.empty(); }));
    EXPECT_EQ(offers[0].title, "New firmware available (Host core)");
}

TEST_F(OnlineMainComponentTest, AppVersionResults)
{
    const auto url = sim.getInstallerUrl("QzMIDI-Tools-8.7-linux.deb");

    // The label shows 8.6 as the running version. An equal version offers nothing, an older one
    // marks the running app as beta, and only a newer one offers the download.
    main->appDownloadThreadCallBackAppVersionJson(versionModel("8.6", url));
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(main->getVersionLabel().getText(), "Version 8.6");

    main->appDownloadThreadCallBackAppVersionJson(versionModel("8.5", url));
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(main->getVersionLabel().getText(), "Version 8.6 (beta)");

    main->appDownloadThreadCallBackAppVersionJson(versionModel("8.7", url));
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].title, "New application version available");
    EXPECT_EQ(offers[0].message,
              "A new application is available (Version 8.7), would you like to update your app "
              "(current version is V8.6) ?\n\nChanges log:\n\n- New look\n");
    EXPECT_EQ(offers[0].button1, "No");
    EXPECT_EQ(offers[0].button2, "Yes, download new version");
}

TEST_F(OnlineMainComponentTest, InstallerDownload)
{
    juce::MemoryBlock installer;
    // Appends one byte of i at a time, 100000 in all, so the content is varied and is compared
    // whole after the download.
    for (int i = 0; i < 100000; ++i)
        installer.append(&i, 1);
    sim.setInstallerFile("QzMIDI-Tools-8.7-linux.deb", installer);
    const auto stored = desktop.getChildFile("QzMIDI-Tools-8.7-linux.deb");
    // A stale file with the same name already sits in the folder; the download must replace it,
    // not keep it or append to it.
    stored.replaceWithText("an older download");

    main->appDownloadThreadCallBackAppVersionJson(
        versionModel("8.7", sim.getInstallerUrl("QzMIDI-Tools-8.7-linux.deb")));
    ASSERT_EQ(offers.size(), 1u);
    offers[0].answer(0);
    // answer(0) picks "Yes, download new version", and the file is fetched before this line runs.
    EXPECT_EQ(alerts, juce::StringArray("info: File downloaded"));
    juce::MemoryBlock written;
    ASSERT_TRUE(stored.loadFileAsData(written));
    EXPECT_EQ(written, installer);

    // A missing file is an error, and nothing is left behind.
    alerts.clear();
    offers.clear();
    main->appDownloadThreadCallBackAppVersionJson(versionModel("8.7", sim.getInstallerUrl("missing.deb")));
    ASSERT_EQ(offers.size(), 1u);
    offers[0].answer(0);
    EXPECT_EQ(alerts, juce::StringArray("warning: Error while downloading file"));
    // The failed download leaves no partial file in the folder.
    EXPECT_FALSE(desktop.getChildFile("missing.deb").exists());

    // "No" downloads nothing.
    alerts.clear();
    offers.clear();
    main->appDownloadThreadCallBackAppVersionJson(versionModel("8.7", sim.getInstallerUrl("other.deb")));
    offers[0].answer(1);
    EXPECT_TRUE(alerts.isEmpty());
    // Answering "No" sends no request for the installer.
    EXPECT_EQ(sim.getRequestCount("/downloads/other.deb"), 0);
}
