// Faults injected into the simulated product and the simulated web service, end to end through
// the real controller and main component. After each: what the user is shown comes once, the
// settings image holds only whole blocks (old or new, never a misplaced or half-applied one), the
// next exchange works, and the files on disk (firmware file, properties file) are intact.
#include <gtest/gtest.h>

#include <set>

#include "device/core/FactoryDefaults.h"
#include "firmware/core/OnlineThreads.h"
#include "firmware/ui/Upgrader.h"
#include "processors/ui/Filter.h"
#include "support/EndToEndRig.h"
#include "support/HexFixtures.h"
#include "support/ImageCompare.h"
#include "support/SettingsBlocks.h"
#include "support/TempDirectory.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
const juce::String kTimeoutAlert = "I:Sysex Timeout\nNo answer received from the connected device";
const juce::String kUpgradeDone = "Firmware upgrade finished with SUCCESS, please disconnect the device";
const juce::String kRingFull = "Receive buffer full: a message from the device was lost";
const char* const kCataloguePath = "/wy/wy_midi_firmware_v4.json";

juce::String settingsError(int code)
{
    return juce::String::formatted("Error while reading/writing settings errorCode: %Xh", code);
}

juce::String upgradeError(int code)
{
    return juce::String::formatted("Firmware upgrade finished errorCode: %Xh, please disconnect the device",
                                   code);
}

bool linkIdle(MidiController& mc)
{
    return !mc.isWaitingForAnswer() && mc.getNextSettingIndexToReadWrite() == kQueueEmpty;
}

// Everything already posted to the message thread has been handled.
void drain()
{
    bool done = false;
    juce::MessageManager::callAsync([&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
}

SimProductConfig productConfig(int productId)
{
    SimProductConfig c;
    c.productId = productId;
    c.mainFirmware = {4, 5};
    c.deviceFirmware = {7, 0};
    SimUsbDevice keys;
    keys.vendorId = 0x0A1B;
    keys.productId = 0x2C3D;
    keys.name = "KeyStation 49";
    c.devices = {keys};
    return c;
}

// A firmware for the main controller of a product: varied bytes with the product marker.
std::string firmwareHexFor(int productId, size_t size, std::vector<uint8_t>& bytes)
{
    bytes.resize(size);
    uint32_t x = 12345;
    for (auto& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    const auto m = HexFixtures::marker(ProductCatalogue::productByteForId(productId));
    std::copy(m.begin(), m.end(), bytes.begin() + 0x100);
    const auto window = ProductCatalogue::firmwareWindow(productId);
    return HexFixtures::hexText(HexFixtures::splitIntoRecords({{window.start, bytes}}, 16));
}

// One run of the tool against one simulated product, with the properties file in a scratch
// folder holding a key of its own, and every status text and alert recorded.
class Session
{
public:
    explicit Session(int productId = 2, bool withWebService = false)
        : rig(withWebService), product(rig.addProduct(productConfig(productId)))
    {
        before = EndToEndRig::randomStorage(productId, 11);
        EXPECT_TRUE(product.setStorage(before));
    }
    // Upgrade sessions are held through this base.
    virtual ~Session() = default;

    MainComponent& start()
    {
        auto& main = rig.start();
        main.usePropertiesFile(dir.file("tool.qzProperties"));
        main.setPropertyValue("Kept", "a value of the user's");
        main.getProperties()->saveIfNeeded();
        main.statusObserver = [this](const juce::String& text) { statuses.add(text); };
        main.connectionTimerMs = 20;
        return main;
    }

    bool startAndConnect()
    {
        start().timerCallback();
        return rig.waitForFullRead() && pumpUntil([this] { return linkIdle(*rig.mc); });
    }

    int shown(const juce::String& status) const
    {
        int n = 0;
        for (const auto& s : statuses)
            n += s == status ? 1 : 0;
        return n;
    }

    // Once the product has handled command number `command` (counted from the last clear), lets
    // everything it sent be handled; an answer still awaited then is lost, and its time-out is run
    // now rather than waited for.
    void settleAfterCommand(int command)
    {
        ASSERT_TRUE(pumpUntil([&] { return (int)product.getCommands().size() > command; }, 20000));
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(product.waitUntilIdle(5000));
            drain();
        }
        if (rig.mc->isWaitingForAnswer() && rig.mc->isAnswerTimerRunning())
            rig.mc->answerTimerExpired();
        pumpFor(50); // anything shown twice would show now
    }

    // The tool's image against the product's storage for everything a full read covers.
    std::string imageMismatches()
    {
        const auto& m = *SimProductTable::find(product.getConfig().productId);
        const auto c = product.getConfig();
        const auto refs =
            fullReadBlocks(m, c.mainFirmware.value(), c.deviceFirmware.value(), product.getCurrentPreset());
        const auto mismatches = compareBlocks(refs, toolBlocks(rig.mc->snvSettings), productBlocks(product));
        return mismatches.empty() ? std::string() : describeMismatches(mismatches);
    }

    // A whole re-read now brings the product's storage into the image, without any error.
    void expectRereadMatches()
    {
        const int errorsBefore = errorCount();
        rig.mc->readAllWholeSettingsFromConnectedDevice();
        ASSERT_TRUE(pumpUntil([this] { return linkIdle(*rig.mc); }, 20000)) << rig.status();
        EXPECT_EQ(imageMismatches(), "");
        EXPECT_EQ(errorCount(), errorsBefore);
    }

    int errorCount() const
    {
        int n = 0;
        for (const auto& s : statuses)
            n += s.startsWith("Error") || s.contains("errorCode") ? 1 : 0;
        return n;
    }

    void expectPropertiesIntact()
    {
        if (rig.main != nullptr)
            rig.main->getProperties()->saveIfNeeded();
        const auto file = dir.file("tool.qzProperties");
        EXPECT_NE(juce::parseXML(file), nullptr);
        juce::PropertiesFile reread(file, MainComponent::getPropertiesOptions());
        EXPECT_EQ(reread.getValue("Kept"), "a value of the user's");
    }

    Filter& filter() { return *rig.main->getFilterClassPointer(); }

    // Toggles channel 3 of these port directions on the filter page and writes them as the
    // page's timer would.
    void editFilter(std::initializer_list<int> inOutIdx)
    {
        // Every click is in before the write, however slowly the clicks come through.
        const int delay = filter().getWriteDelayMs();
        filter().setWriteDelayMs(3600000);
        clickFilter(inOutIdx);
        filter().setWriteDelayMs(delay);
        filter().flushPendingWrites();
    }

    // The clicks alone: the page waits for its timer to write them.
    void clickFilter(std::initializer_list<int> inOutIdx)
    {
        auto* ports = dynamic_cast<juce::ComboBox*>(filter().findChildWithID("comboBoxInputOutput"));
        auto* channel = dynamic_cast<juce::Button*>(filter().findChildWithID("buttonChannel3"));
        ASSERT_TRUE(ports != nullptr && channel != nullptr);
        for (const int i : inOutIdx)
        {
            // The click comes through the message loop: the next port is chosen once it is in. A
            // button disabled meanwhile (by an exchange or a rebuilt selector the product's own
            // reports caused) drops the click, as it should; then it is made again.
            const uint16_t unclicked = rig.mc->currentFilterChannels(i);
            for (int attempt = 0; attempt < 5 && rig.mc->currentFilterChannels(i) == unclicked; ++attempt)
            {
                ports->setSelectedItemIndex(i, juce::sendNotificationSync);
                ASSERT_TRUE(pumpUntil([&] { return channel->isEnabled(); }, 10000));
                channel->triggerClick();
                drain();
            }
            ASSERT_NE(rig.mc->currentFilterChannels(i), unclicked) << "the click on port " << i;
        }
    }

    TempDirectory dir;
    EndToEndRig rig;
    SimulatedProduct& product;
    SimStorage before;
    juce::StringArray statuses;
};

// Read commands the product received before command number `upTo`, as (category, index).
std::set<std::pair<int, int>> readsBefore(const SimulatedProduct& product, int upTo)
{
    std::set<std::pair<int, int>> reads;
    const auto commands = product.getCommands();
    for (int i = 0; i < upTo && i < (int)commands.size(); ++i)
        if (commands[(size_t)i].type == Read)
            reads.insert({commands[(size_t)i].kind, commands[(size_t)i].index});
    return reads;
}

struct AnswerFault
{
    const char* name;
    SimFault fault;
    int value;
    // Code each exchange ends with; 0 where the fault does not apply to its answers.
    int readCode, writeCode, upgradeCode;
};

// The code a refused answer ends with follows the order of the checks: count and index, then
// where the frame ends, then the checksum. A Write acknowledgement one byte short has its checksum
// where the index should be, and a bootloader status one higher is a failure status of 1.
const AnswerFault kAnswerFaults[] = {
    {"lost answer", SimFault::DropAnswer, -1, 0x76, 0x76, 0x76},
    {"wrong checksum", SimFault::CorruptChecksum, -1, 0x7E, 0x7E, 0x7E},
    {"one byte short", SimFault::ShortenAnswer, -1, 0x7D, 0x7C, 0x7D},
    {"one byte long", SimFault::LengthenAnswer, -1, 0x7D, 0x7D, 0x7D},
    {"wrong count", SimFault::WrongCount, -1, 0x7C, 0x7C, 0x01},
    {"index out of range", SimFault::WrongIndex, -1, 0x7C, 0x7C, 0},
    {"the index of another entry", SimFault::WrongIndex, 3, 0x7C, 0x7C, 0},
};
} // namespace

// A full re-read after the product's storage changed: the refused answer ends the read; what came
// before it is the new storage, the refused block and everything after it still the old one.
TEST(FaultInjection, ARefusedAnswerEndsAReadAndLeavesOnlyWholeBlocks)
{
    constexpr int kFaulted = 25; // a FilterChannels answer, in the middle of the read
    for (const auto& c : kAnswerFaults)
    {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.startAndConnect()) << s.rig.status();
        const auto oldStorage = s.product.getStorage();
        auto newStorage = EndToEndRig::randomStorage(2, 12);
        ASSERT_TRUE(s.product.setStorage(newStorage));
        s.product.clearCommands();
        s.rig.alerts.clear();

        s.product.injectFault(c.fault, c.value, kFaulted);
        s.rig.mc->readAllWholeSettingsFromConnectedDevice();
        s.settleAfterCommand(kFaulted);

        EXPECT_EQ(s.shown(settingsError(c.readCode)), 1);
        EXPECT_EQ(s.errorCount(), 1);
        EXPECT_EQ(s.rig.alerts,
                  c.fault == SimFault::DropAnswer ? juce::StringArray(kTimeoutAlert) : juce::StringArray());
        EXPECT_EQ(s.product.getCommands().size(), (size_t)kFaulted + 1) << "the read goes no further";

        const auto config = s.product.getConfig();
        const auto& model = *SimProductTable::find(2);
        const auto done = readsBefore(s.product, kFaulted);
        ASSERT_EQ(done.size(), (size_t)kFaulted);
        for (const auto& ref :
             fullReadBlocks(model, config.mainFirmware.value(), config.deviceFirmware.value(), 0))
        {
            const bool read = done.count({ref.category, ref.index}) != 0;
            const auto expected =
                productBlocks(read ? newStorage : oldStorage, config.mainFirmware.value())(ref);
            EXPECT_EQ(toolBlock(s.rig.mc->snvSettings, ref), expected)
                << categoryName(ref.category) << " " << ref.index << (read ? " (read)" : " (not read)");
        }

        s.expectRereadMatches();
        EXPECT_EQ(s.rig.alerts.size(), c.fault == SimFault::DropAnswer ? 1 : 0);
        s.expectPropertiesIntact();
    }
}

// Filter edits written one entry after the other: the refused acknowledgement ends the write.
// The product holds each entry whole (the edit or its old value), and the next edit is written.
TEST(FaultInjection, ARefusedAcknowledgementEndsAWriteAndTheNextEditIsWritten)
{
    constexpr int kFaulted = 2; // the third of five writes
    const std::initializer_list<int> edited = {0, 1, 2, 3, 4};
    for (const auto& c : kAnswerFaults)
    {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.startAndConnect()) << s.rig.status();
        const int preset = s.rig.mc->getCurrentPreset();
        std::vector<uint32_t> oldValues;
        for (const int i : edited)
            oldValues.push_back(s.product.getBlock(FilterChannels, i, preset).at(0));
        s.product.clearCommands();
        s.rig.alerts.clear();

        s.product.injectFault(c.fault, c.value, kFaulted);
        s.editFilter(edited);
        s.settleAfterCommand(kFaulted);

        EXPECT_EQ(s.shown(settingsError(c.writeCode)), 1);
        EXPECT_EQ(s.errorCount(), 1);
        EXPECT_EQ(s.rig.alerts,
                  c.fault == SimFault::DropAnswer ? juce::StringArray(kTimeoutAlert) : juce::StringArray());
        for (const int i : edited)
        {
            SCOPED_TRACE(i);
            const uint32_t held = s.product.getBlock(FilterChannels, i, preset).at(0);
            const uint32_t edit = s.rig.mc->snvSettings.filterChannels[preset][i];
            EXPECT_NE(edit, oldValues[(size_t)i]);
            EXPECT_EQ(held, i <= kFaulted ? edit : oldValues[(size_t)i]);
        }
        EXPECT_TRUE(s.filter().isEnabled());

        // The next edit goes out and is acknowledged.
        s.product.clearCommands();
        s.editFilter({7});
        ASSERT_TRUE(pumpUntil([&] { return linkIdle(*s.rig.mc); }, 10000));
        EXPECT_EQ(s.product.getBlock(FilterChannels, 7, preset).at(0),
                  s.rig.mc->snvSettings.filterChannels[preset][7]);
        EXPECT_EQ(s.errorCount(), 1);
        s.expectRereadMatches();
        s.expectPropertiesIntact();
    }
}

namespace
{
// A product in its main controller's bootloader when the tool starts, and a firmware file on disk.
struct UpgradeSession : Session
{
    UpgradeSession() : Session(1)
    {
        hexText = firmwareHexFor(1, 0x800, bytes);
        hexFile = dir.file("firmware.hex");
        hexFile.replaceWithText(juce::String(hexText));
        hexFile.loadFileAsData(fileBytes);
        product.restartIntoBootloader(false);
        product.waitUntilIdle();
        auto& main = start();
        rig.mc->fwStartPauseMs = 0;
        rig.mc->fwErasePauseMs = 0;
        main.timerCallback();
        identified = pumpUntil([&] { return rig.mc->getSelectedProduct() == 1; });
        // The end of an upgrade must not be replaced at once by a rescan.
        main.connectionTimerMs = 600000;
        main.startTimerAutoDetectMidiDevice();
        page().fileSelected(hexFile.getFullPathName());
        product.clearCommands();
    }

    Upgrader& page() { return *rig.main->getUpgraderClassPointer(); }
    void pressStart() { page().buttonClicked(&page().getStartButton()); }

    void expectFileIntact()
    {
        juce::MemoryBlock now;
        EXPECT_TRUE(hexFile.loadFileAsData(now) && now == fileBytes);
        EXPECT_EQ(rig.mc->fwSize, (uint32_t)bytes.size()); // kept: Start can be pressed again
    }

    // Start again programs the whole image.
    void expectRetrySucceeds()
    {
        pressStart();
        ASSERT_TRUE(pumpUntil([&] { return rig.status() == kUpgradeDone; }, 20000)) << rig.status();
        const auto programmed = product.getProgrammedImage(false);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), programmed.begin()));
    }

    std::vector<uint8_t> bytes;
    std::string hexText;
    juce::File hexFile;
    juce::MemoryBlock fileBytes;
    bool identified = false;
};
} // namespace

TEST(FaultInjection, ARefusedAnswerEndsAnUpgradeThatCanBeStartedAgain)
{
    constexpr int kFaulted = 6; // START, ERASE, two ADDRESS/ROW pairs, then the third ADDRESS
    for (const auto& c : kAnswerFaults)
    {
        if (c.upgradeCode == 0)
            continue;
        SCOPED_TRACE(c.name);
        UpgradeSession s;
        ASSERT_TRUE(s.identified) << s.rig.status();
        s.rig.alerts.clear();

        s.product.injectFault(c.fault, c.value, kFaulted);
        s.pressStart();
        s.settleAfterCommand(kFaulted);

        EXPECT_EQ(s.shown(upgradeError(c.upgradeCode)), 1);
        EXPECT_EQ(s.errorCount(), 1);
        EXPECT_EQ(s.rig.alerts,
                  c.fault == SimFault::DropAnswer ? juce::StringArray(kTimeoutAlert) : juce::StringArray());
        EXPECT_EQ(s.product.getCommands().size(), (size_t)kFaulted + 1) << "the upgrade goes no further";
        EXPECT_EQ(s.product.getCompletedUpgrades(), 0);
        EXPECT_EQ(s.page().getUpgradeNote(), "Upgrade stopped: it is now safe to disconnect the device");
        s.expectFileIntact();

        s.expectRetrySucceeds();
        EXPECT_EQ(s.errorCount(), 1);
        s.expectPropertiesIntact();
    }
}

// The product vanishes while it is being read, written or programmed: the lost answer is reported
// once, the tool disconnects and resets, and the product plugged in again works.
TEST(FaultInjection, TheProductVanishingMidExchangeIsReportedOnceAndItWorksWhenPluggedInAgain)
{
    enum class Exchange
    {
        Read,
        Write,
        Upgrade
    };
    for (const auto exchange : {Exchange::Read, Exchange::Write, Exchange::Upgrade})
    {
        SCOPED_TRACE((int)exchange);
        std::unique_ptr<Session> owned;
        UpgradeSession* upgrade = nullptr;
        if (exchange == Exchange::Upgrade)
        {
            auto u = std::make_unique<UpgradeSession>();
            upgrade = u.get();
            owned = std::move(u);
            ASSERT_TRUE(upgrade->identified);
        }
        else
        {
            owned = std::make_unique<Session>();
            ASSERT_TRUE(owned->startAndConnect()) << owned->rig.status();
        }
        auto& s = *owned;
        s.product.clearCommands();
        s.rig.alerts.clear();
        const auto storageBefore = s.product.getStorage();

        int faulted = 0;
        switch (exchange)
        {
        case Exchange::Read:
            faulted = 25;
            s.product.injectFault(SimFault::DisappearMidExchange, -1, faulted);
            s.rig.mc->readAllWholeSettingsFromConnectedDevice();
            break;
        case Exchange::Write:
            faulted = 2;
            s.product.injectFault(SimFault::DisappearMidExchange, -1, faulted);
            s.editFilter({0, 1, 2, 3, 4});
            break;
        case Exchange::Upgrade:
            faulted = 6;
            s.product.injectFault(SimFault::DisappearMidExchange, -1, faulted);
            upgrade->pressStart();
            break;
        }
        s.settleAfterCommand(faulted);
        EXPECT_EQ(s.rig.alerts, juce::StringArray(kTimeoutAlert));
        EXPECT_EQ(s.shown(exchange == Exchange::Upgrade ? upgradeError(0x76) : settingsError(0x76)), 1);

        // The connection timer notices the ports are gone.
        s.rig.main->connectionTimerMs = 20;
        s.rig.main->startTimerAutoDetectMidiDevice();
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                return s.rig.info() == "Information: No device connected" &&
                       s.rig.main->connectionState == 0 && !s.rig.main->isDisconnectPending();
            },
            10000));
        pumpFor(50);
        EXPECT_EQ(s.rig.alerts.size(), 1);
        EXPECT_EQ(s.errorCount(), 1);
        EXPECT_FALSE(s.rig.mc->isConnected());
        EXPECT_EQ(s.rig.mc->getNextSettingIndexToReadWrite(), kQueueEmpty);
        if (exchange != Exchange::Upgrade)
        {
            // Nothing of the product is left in the image, half-read or not.
            SnvSettings expected;
            FactoryDefaults::applyAll(expected, ProductCatalogue::kNone, {});
            FactoryDefaults::applyDefaultPresetNames(expected, 2);
            EXPECT_TRUE(sameImage(s.rig.mc->snvSettings, expected));
        }

        s.product.replug();
        if (exchange == Exchange::Upgrade)
        {
            // Start was pressed and the image is still loaded: the bootloader's return resumes
            // the upgrade from the file, which is intact, and it completes.
            ASSERT_TRUE(pumpUntil(
                [&] { return s.product.getCompletedUpgrades() == 1 && s.shown(kUpgradeDone) == 1; }, 20000))
                << s.statuses.joinIntoString("|");
            const auto programmed = s.product.getProgrammedImage(false);
            EXPECT_TRUE(std::equal(upgrade->bytes.begin(), upgrade->bytes.end(), programmed.begin()));
            juce::MemoryBlock now;
            EXPECT_TRUE(upgrade->hexFile.loadFileAsData(now) && now == upgrade->fileBytes);
            EXPECT_EQ(s.product.getStorage().presets, storageBefore.presets);
        }
        else
        {
            ASSERT_TRUE(s.rig.waitForFullRead()) << s.rig.status();
            ASSERT_TRUE(pumpUntil([&] { return linkIdle(*s.rig.mc); }));
            EXPECT_EQ(s.imageMismatches(), "");
            if (exchange == Exchange::Write)
            {
                // The entries acknowledged before the product vanished were stored, the rest not.
                const int preset = s.rig.mc->getCurrentPreset();
                SimBlocks::Values old;
                for (int i = 0; i < 5; ++i)
                {
                    ASSERT_TRUE(SimBlocks::get(storageBefore, FilterChannels, i, preset, true, old));
                    const auto held = s.product.getBlock(FilterChannels, i, preset);
                    if (i < faulted)
                        EXPECT_NE(held, old) << i;
                    else
                        EXPECT_EQ(held, old) << i;
                }
            }
        }
        EXPECT_EQ(s.errorCount(), 1);
        s.expectPropertiesIntact();
    }
}

// More than 64 frames arrive while the message thread is busy: the frames that found no slot are
// dropped (never written over one not yet parsed), which is said once per burst; an answer among
// the dropped ones is a lost answer. The next exchange works.
TEST(FaultInjection, AFloodOfReportsWhileTheMessageThreadIsBusyIsReportedOncePerBurst)
{
    Session s;
    ASSERT_TRUE(s.startAndConnect()) << s.rig.status();
    ASSERT_TRUE(pumpUntil([&] { return s.rig.mc->isUsbDevAtUsbIdxConnected(0); }));
    const auto slots = s.product.getHostSlots();
    s.rig.alerts.clear();
    const int preset = s.rig.mc->getCurrentPreset();

    s.clickFilter({5});
    s.settle();

    // Nothing runs on the message thread from here until the product has sent everything.
    int sent = 0;
    while (sent <= 80)
        sent += s.product.sendAllSlotReports();
    ASSERT_TRUE(s.product.waitUntilIdle());
    s.filter().flushPendingWrites(); // its acknowledgement finds the ring full
    ASSERT_TRUE(s.product.waitUntilIdle());
    s.settle();

    EXPECT_EQ(s.shown(kRingFull), 1);
    EXPECT_EQ(s.rig.mc->getDroppedFrameCount(), sent + 1 - 64);
    EXPECT_EQ(s.rig.alerts, juce::StringArray(kTimeoutAlert));
    EXPECT_EQ(s.shown(settingsError(0x76)), 1);
    EXPECT_EQ(s.errorCount(), 1);
    // The reports that were kept describe the slots as they are.
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(s.rig.mc->isUsbDevAtUsbIdxConnected((int)i), slots[i].isConnected()) << i;
    // The write had reached the product; the tool holds the same.
    EXPECT_EQ(s.product.getBlock(FilterChannels, 5, preset).at(0),
              s.rig.mc->snvSettings.filterChannels[preset][5]);

    s.editFilter({6});
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*s.rig.mc); }, 10000));
    EXPECT_EQ(s.product.getBlock(FilterChannels, 6, preset).at(0),
              s.rig.mc->snvSettings.filterChannels[preset][6]);
    s.expectRereadMatches();

    // A later burst is said again, once.
    sent = 0;
    while (sent <= 70)
        sent += s.product.sendAllSlotReports();
    ASSERT_TRUE(s.product.waitUntilIdle());
    s.settle();
    EXPECT_EQ(s.shown(kRingFull), 2);
    EXPECT_EQ(s.errorCount(), 1);
    s.expectPropertiesIntact();
}

// Error statuses the product reports on its own, also in the middle of a read: each known one
// is one box with its text, an unknown one is ignored, and the read goes on undisturbed.
TEST(FaultInjection, ErrorStatusReportsShowTheirBoxOnceAndDoNotDisturbARead)
{
    Session s;
    ASSERT_TRUE(s.startAndConnect()) << s.rig.status();
    s.rig.alerts.clear();
    s.product.clearCommands();
    const auto newStorage = EndToEndRig::randomStorage(2, 13);
    ASSERT_TRUE(s.product.setStorage(newStorage));
    s.rig.mc->readAllWholeSettingsFromConnectedDevice();
    ASSERT_TRUE(pumpUntil([&] { return s.product.getCommands().size() > 20; }));
    ASSERT_TRUE(s.product.sendErrorStatusReport(2));
    ASSERT_TRUE(s.product.sendErrorStatusReport(11)); // no such status
    ASSERT_TRUE(s.product.sendErrorStatusReport(7));
    ASSERT_TRUE(pumpUntil([&] { return linkIdle(*s.rig.mc); }, 20000));
    s.settle();

    EXPECT_EQ(
        s.rig.alerts,
        juce::StringArray({"I:A memory alloction occured while connecting a new device\n\nPlease report "
                           "this information to ORV support",
                           "I:The connected device cannot be recognized\n\nYou can try to connect it "
                           "through a USB hub to see if this helps"}));
    EXPECT_EQ(s.errorCount(), 0);
    EXPECT_EQ(s.imageMismatches(), "");
    s.expectPropertiesIntact();
}

// ---- The web service ----------------------------------------------------------------------------

// The catalogue check after each identification meets a web service that stalls, redirects for
// ever, fails, answers garbage or a body without end. Each check ends within its bounds and nothing
// is offered or shown; the device-side controller then hands over to the main one, which is read
// as without a network (a garbage answer, a captive portal's page, must not leave it waiting).
TEST(FaultInjection, AFaultyWebServiceIsShownNothingAndEndsWithinItsBounds)
{
    struct Case
    {
        const char* name;
        WebServiceSim::Fault fault;
    } const cases[] = {
        {"stalls mid-answer", WebServiceSim::Fault::StallMidAnswer},
        {"answers too slowly", WebServiceSim::Fault::Slow},
        {"redirects in a loop", WebServiceSim::Fault::RedirectLoop},
        {"fails", WebServiceSim::Fault::ServerError},
        {"answers garbage", WebServiceSim::Fault::Garbage},
        {"answers a huge body", WebServiceSim::Fault::HugeBody},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Session s(6, true);
        s.rig.web.setSlowDelayMs(60000);
        s.rig.web.setFault(c.fault);
        auto& main = s.start();
        main.onlineLimits.totalTimeoutMs = 500;
        main.timerCallback();
        ASSERT_TRUE(s.rig.waitForFullRead(30000)) << s.rig.status();
        EXPECT_EQ(s.rig.mc->getSelectedProduct(), 6);
        EXPECT_EQ(s.imageMismatches(), "");
        EXPECT_TRUE(s.rig.offers.isEmpty());
        EXPECT_TRUE(s.rig.alerts.isEmpty()) << s.rig.alerts.joinIntoString("|");
        EXPECT_EQ(s.errorCount(), 0);
        EXPECT_FALSE(s.rig.mc->hostFwIsBeta);
        // Each check asked once, following at most the client's redirects.
        EXPECT_LE(s.rig.web.getRequestCount(kCataloguePath), 2 * (main.onlineLimits.maxRedirects + 1));
        if (c.fault == WebServiceSim::Fault::HugeBody)
        {
            // The client stops at its cap instead of holding the whole body (given the time to
            // reach it on a slow, sanitized build).
            auto limits = main.onlineLimits;
            limits.totalTimeoutMs = 120000;
            juce::MemoryBlock body;
            const auto r =
                BoundedHttp::getToMemory(s.rig.web.getBaseUrl() + kCataloguePath, limits, nullptr, body);
            EXPECT_EQ(r.outcome, BoundedHttp::Outcome::TooLarge);
            EXPECT_LE((juce::int64)body.getSize(), limits.maxBytes);
            EXPECT_GT(s.rig.web.getHugeBytesSent(), limits.maxBytes);
        }
        s.rig.web.releaseStalls();
        s.expectPropertiesIntact();
    }
}

// The offered firmware file cannot be fetched: the status line says so once (instead of
// "Downloading firmware file..." for ever), nothing is programmed, and the product stays connected
// and usable.
TEST(FaultInjection, AFirmwareFileThatCannotBeFetchedProgramsNothing)
{
    const juce::String failed = "Error while downloading firmware file";
    const juce::String unparsable =
        "Error while parsing firmware file : Error 2: Fw Hex line does not start with ':'";
    const struct
    {
        const char* name;
        WebServiceSim::Fault fault;
        juce::String shown;
    } cases[] = {
        {"stalls mid-answer", WebServiceSim::Fault::StallMidAnswer, failed},
        {"redirects in a loop", WebServiceSim::Fault::RedirectLoop, failed},
        {"answers a huge body", WebServiceSim::Fault::HugeBody, failed},
        {"answers garbage", WebServiceSim::Fault::Garbage, unparsable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Session s(6, true);
        std::vector<uint8_t> bytes;
        s.rig.web.setCatalogueVersion(12, "7.0");
        s.rig.web.setCatalogueVersion(6, "4.6");
        s.rig.web.setFirmwareFile(WebServiceSim::firmwareFileNameFor(6, "4.6"),
                                  juce::String(firmwareHexFor(6, 0x1000, bytes)));
        auto& main = s.start();
        main.onlineLimits.totalTimeoutMs = 500;
        std::function<void(int)> accept;
        main.optionBoxInterceptor =
            [&](juce::String title, juce::String, juce::String, juce::String, std::function<void(int)> answer)
        {
            s.rig.offers.add(title);
            accept = std::move(answer);
        };
        main.timerCallback();
        ASSERT_TRUE(s.rig.waitForFullRead(30000)) << s.rig.status();
        ASSERT_TRUE(pumpUntil([&] { return accept != nullptr; }));
        ASSERT_EQ(s.rig.offers, juce::StringArray("New firmware available (Host core)"));

        s.rig.web.setFault(c.fault);
        accept(0); // "Yes, upgrade"
        auto* thread = main.getFirmwareDownloadThread();
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !thread->isThreadRunning(); }, 10000));
        s.settle();
        EXPECT_EQ(s.shown(c.shown), 1) << s.statuses.joinIntoString("|");
        EXPECT_EQ(s.errorCount(), 1);
        EXPECT_EQ(s.product.getCompletedUpgrades(), 0);
        EXPECT_EQ(s.product.countCommands(System, SystemKind::RestartBootloader), 0);
        EXPECT_EQ(s.rig.mc->fwSize, 0u);
        EXPECT_EQ(s.rig.offers.size(), 1);
        EXPECT_TRUE(s.rig.alerts.isEmpty()) << s.rig.alerts.joinIntoString("|");
        EXPECT_TRUE(s.rig.mc->isConnected());
        s.rig.web.releaseStalls();
        s.expectRereadMatches();
        s.expectPropertiesIntact();
    }
}
