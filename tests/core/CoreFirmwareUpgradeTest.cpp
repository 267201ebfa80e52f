// The upgrade's command sequence in the device link, driven by written-out bootloader answers,
// and the GUI-free pieces it uses: rows, progress and end texts.
#include "firmware/core/FirmwareUpgradeSteps.h"
#include "support/ControllerFixture.h"
#include "support/Frames.h"

using namespace testing_support;

// ---- Rows, progress and texts -------------------------------------------------------------------

TEST(FirmwareUpgradeSteps, RowsProgressAndTexts)
{
    using namespace FirmwareUpgradeSteps;
    EXPECT_EQ(rowCount(0), 0);
    EXPECT_EQ(rowCount(1), 1);
    EXPECT_EQ(rowCount(256), 1);
    EXPECT_EQ(rowCount(0x1234), 19);
    EXPECT_EQ(rowCount(512000), 2000);

    EXPECT_EQ(rowsBefore(0x3000, 0x3000), 0);
    EXPECT_EQ(rowsBefore(0x4200, 0x3000), 18);

    // 256 x 100 / 4096 = 6.25, rounded down.
    EXPECT_EQ(percentAt(0x3100, 0x3000, 0x1000), 6);
    EXPECT_EQ(programmingText(0x3100, 6), "Programming Flash at address 3100 (6 %)");
    EXPECT_EQ(programmingText(0x3FF00, 99), "Programming Flash at address 3ff00 (99 %)");
    EXPECT_EQ(percentAt(0x3000, 0x3000, 0), 0);

    struct Case
    {
        int code;
        bool connected;
        const char* text;
    };
    const Case cases[] = {
        {0, false, "Firmware upgrade finished with SUCCESS, please disconnect the device"},
        {0, true, "Firmware upgrade finished with SUCCESS, please disconnect the device"},
        {121, true, "Communication error: errorCode: 79h, please disconnect the device"},
        {118, false, "Firmware upgrade finished errorCode: 76h, please disconnect the device"},
        {115, false, "Firmware upgrade finished errorCode: 73h, please disconnect the device"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finishText(c.code, c.connected), c.text) << c.code;
}

TEST(FirmwareUpgradeSteps, LastRowIsPaddedAndRowsStayInsideTheWindowAndImage)
{
    FirmwareImage image;
    image.setWindowForProduct(1); // 0x3000 .. 0x40000
    for (uint32_t i = 0; i < 0x1234; ++i)
        image.fwImage[i] = (uint8_t)i;
    image.fwSize = 0x1234;

    uint32_t words[64];
    ASSERT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x4200, 0x4200, words), 64);
    EXPECT_EQ(words[0], 0x03020100u);  // image bytes 0x1200..0x1203
    EXPECT_EQ(words[12], 0x33323130u); // 0x1230..0x1233, the last whole word of the file
    EXPECT_EQ(words[13], 0xFFFFFFFFu); // beyond the file: the image's 0xFF filling
    EXPECT_EQ(words[63], 0xFFFFFFFFu);

    EXPECT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x4300, 0x4300, words), 0);  // past the image
    EXPECT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x3000, 0x2F00, words), 0);  // below the window
    EXPECT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x3000, 0x40000, words), 0); // at its end

    // A window larger than the image (a bad catalogue entry) never reads past the image.
    image.setWindow(0, 0x100000);
    image.fwSize = 0x80000;
    ASSERT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x7FF00, 0x7FF00, words), 64);
    EXPECT_EQ(words[63], 0xFFFFFFFFu);
    image.fwImage[0x7FFFF] = 0x12;
    ASSERT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x7FF00, 0x7FF00, words), 64);
    EXPECT_EQ(words[63], 0x12FFFFFFu);
    EXPECT_EQ(FirmwareUpgradeSteps::rowWords(image, 0x80000, 0x80000, words), 0);
}

// ---- The command sequence -------------------------------------------------------------------------

namespace
{
class Upgrade : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        openPorts();
        mc->changeSelectedProduct(1); // window 0x3000 .. 0x40000, as the bootloader reported it
        for (uint32_t i = 0; i < 0x300; ++i)
            mc->fwImage[i] = (uint8_t)(i * 3);
        mc->fwSize = 0x300; // three rows
        mc->setFwUpgradeState(0);
    }

    void ack(uint8_t kind, uint8_t status = 0) { deliver(answer(0x1F, Firmware, kind, {status})); }

    // Kind of the last frame sent, -1 for none.
    int lastKind() const { return ports->sent.empty() ? -1 : lastSent()[7]; }

    // Starts the upgrade and acknowledges commands until the one of this kind (with this many
    // rows before it) has been sent.
    void runUntilSent(int kind, int rowsBefore = 0)
    {
        mc->startContinueFwUpgrade();
        mc->runFwPauseNow();
        int rows = 0;
        for (int guard = 0; guard < 20; ++guard)
        {
            const int k = lastKind();
            if (k == kind && (kind != FirmwareKind::ProgramRow || rows == rowsBefore))
                return;
            if (k == FirmwareKind::ProgramRow)
                ++rows;
            ack((uint8_t)k);
            mc->runFwPauseNow();
        }
        FAIL() << "kind " << kind << " never sent";
    }
};
} // namespace

TEST_F(Upgrade, StartAndErasePauseBeforeTheyAreSentAndEraseWaitsTwelveSeconds)
{
    mc->startContinueFwUpgrade();
    EXPECT_TRUE(ports->sent.empty()); // the bootloader settles first
    EXPECT_TRUE(mc->isFwPausePending());
    EXPECT_FALSE(mc->isWaitingForAnswer());
    mc->runFwPauseNow();
    ASSERT_EQ(lastKind(), FirmwareKind::Start);
    EXPECT_TRUE(mc->isWaitingForAnswer());

    ack(FirmwareKind::Start);
    EXPECT_EQ(ports->sent.size(), 1u); // ERASE waits for its own pause
    EXPECT_TRUE(mc->isFwPausePending());
    mc->runFwPauseNow();
    EXPECT_EQ(lastSent(), (Frame{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x1F, 0x04, 0x01, 0x05, 0xF7}));
    EXPECT_EQ(mc->fwAddress, 0x3000u);
}

TEST_F(Upgrade, ThreeRowsGoOutAsAddressRowPairsThenFinish)
{
    mc->fwStartPauseMs = 0;
    mc->fwErasePauseMs = 0;
    runUntilSent(FirmwareKind::Finish);
    std::vector<int> kinds;
    std::vector<uint32_t> addresses;
    for (const auto& f : ports->sent)
    {
        kinds.push_back(f[7]);
        if (f[7] == FirmwareKind::SetAddress)
            addresses.push_back(SysexEncoding::wordFromBufferNibbles(f.data() + 8));
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 3, 4, 3, 4, 3, 4, 6}));
    EXPECT_EQ(addresses, (std::vector<uint32_t>{0x3000, 0x3100, 0x3200}));
    // The second row carries image bytes 0x100.. as words.
    const auto& row = ports->sent[5];
    EXPECT_EQ(row[8], 64);
    EXPECT_EQ(SysexEncoding::wordFromBufferNibbles(row.data() + 9),
              (uint32_t)(uint8_t)(0x100 * 3) | (uint32_t)(uint8_t)(0x101 * 3) << 8 |
                  (uint32_t)(uint8_t)(0x102 * 3) << 16 | (uint32_t)(uint8_t)(0x103 * 3) << 24);

    ack(FirmwareKind::Finish);
    EXPECT_EQ(host.fwFinishedCodes, (std::vector<int>{0}));
    EXPECT_FALSE(mc->isWaitingForAnswer());
}

TEST_F(Upgrade, NoAnswerAtAnyStepEndsTheUpgrade)
{
    struct Case
    {
        int kind;
        int rowsBefore;
    };
    for (const auto c : {Case{FirmwareKind::Erase, 0}, Case{FirmwareKind::SetAddress, 0},
                         Case{FirmwareKind::ProgramRow, 1}, Case{FirmwareKind::Finish, 0}})
    {
        SCOPED_TRACE(c.kind);
        host.fwFinishedCodes.clear();
        mc->setFwUpgradeState(0);
        runUntilSent(c.kind, c.rowsBefore);
        ASSERT_TRUE(mc->isAnswerTimerRunning());
        mc->answerTimerExpired();
        EXPECT_EQ(host.fwFinishedCodes, (std::vector<int>{Result::Timeout}));
        EXPECT_FALSE(mc->isWaitingForAnswer());
    }

    // The start command is still a plain exchange: its time-out is a settings error.
    host.fwFinishedCodes.clear();
    mc->setFwUpgradeState(0);
    mc->startContinueFwUpgrade();
    mc->runFwPauseNow();
    ASSERT_EQ(lastKind(), FirmwareKind::Start);
    mc->answerTimerExpired();
    EXPECT_TRUE(host.fwFinishedCodes.empty());
    ASSERT_FALSE(host.finished.empty());
    EXPECT_EQ(host.finished.back().result, Result::Timeout);
}

TEST_F(Upgrade, BootloaderStatusesEndTheUpgradeWithTheirCode)
{
    struct Case
    {
        int atKind;
        uint8_t answerKind;
        uint8_t status;
        int code;
    };
    const Case cases[] = {
        {FirmwareKind::ProgramRow, FirmwareKind::Failure, 0, Result::FirmwareUpgradeFailed}, // kind 7
        {FirmwareKind::ProgramRow, FirmwareKind::ProgramRow, 115, 115}, // a status the tool has no name for
        {FirmwareKind::Erase, FirmwareKind::Erase, 115, 115},
        {FirmwareKind::SetAddress, FirmwareKind::SetAddress, 0x42, 0x42},
        {FirmwareKind::SetAddress, 2, 0, Result::NoSuchCommand}, // an answer kind without a handler
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.atKind) + "/" + juce::String(c.status));
        host.fwFinishedCodes.clear();
        mc->setFwUpgradeState(0);
        mc->fwStartPauseMs = 0;
        mc->fwErasePauseMs = 0;
        runUntilSent(c.atKind);
        const auto sentBefore = ports->sent.size();
        ack(c.answerKind, c.status);
        EXPECT_EQ(host.fwFinishedCodes, (std::vector<int>{c.code}));
        EXPECT_FALSE(mc->isWaitingForAnswer());
        EXPECT_FALSE(mc->isFwPausePending());
        EXPECT_EQ(ports->sent.size(), sentBefore); // nothing more goes out
    }
}

TEST_F(Upgrade, ADisconnectionDuringAPauseSendsNothing)
{
    mc->startContinueFwUpgrade();
    ASSERT_TRUE(mc->isFwPausePending());
    mc->resetMidiBuffers();
    EXPECT_FALSE(mc->isFwPausePending());
    mc->runFwPauseNow();
    EXPECT_TRUE(ports->sent.empty());
}
