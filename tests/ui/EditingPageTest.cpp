#include "device/ui/EditingPage.h"
#include "support/Frames.h"
#include "support/PageFixture.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// A page as the editing pages are written: two toggles that edit the current preset's filter
// blocks of port direction 0, and a reset button that stays usable while an exchange runs.
class ExamplePage : public EditingPage
{
public:
    explicit ExamplePage(PageHost* host) : EditingPage(host, {FilterChannels, FilterStatus}, 1000)
    {
        setComponentID("ExamplePage");
        statusBit.setComponentID("toggleStatusBit0");
        statusBit.onClick = [this]
        {
            auto& word = link().currentFilterStatus(0);
            word = statusBit.getToggleState() ? (word | 1u) : (word & ~1u);
            settingEdited(FilterStatus, 0);
        };
        channelBit.setComponentID("toggleChannelBit1");
        channelBit.onClick = [this]
        {
            auto& value = link().currentFilterChannels(0);
            value = channelBit.getToggleState() ? (uint16_t)(value | 2u) : (uint16_t)(value & ~2u);
            settingEdited(FilterChannels, 0);
        };
        reset.setComponentID("buttonResetPage");
        reset.onClick = [this] { initDefault(true, false); };
        for (auto* c : std::initializer_list<juce::Component*>{&statusBit, &channelBit, &reset})
            addAndMakeVisible(*c);
        addEditingControl(statusBit);
        addEditingControl(channelBit);
        addEditingControl(reset, true);
    }

    void updateUiFromImage() override
    {
        statusBit.setToggleState((link().currentFilterStatus(0) & 1u) != 0, juce::dontSendNotification);
        channelBit.setToggleState((link().currentFilterChannels(0) & 2u) != 0, juce::dontSendNotification);
        ++redraws;
    }

    juce::ToggleButton statusBit, channelBit;
    juce::TextButton reset;
    int redraws = 0;
};

class EditingPageTest : public PageTest<ExamplePage>
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        connectMain(2, 4.005f); // TavoMIDI Pro: 11 ports, 22 port directions
        page->enableDisableAllUi(0);
    }
};

const Bytes kWriteChannels0 = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x01,
                               0x01, 0x00, 0x02, 0x00, 0x00, 0x07, 0xF7};
const Bytes kWriteStatus0 = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x02, 0x01,
                             0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0xF7};
} // namespace

TEST_F(EditingPageTest, ABurstOfEditsIsWrittenOnceAfterTheDelay)
{
    mc->setCurrentPreset(3);
    click("toggleStatusBit0");
    click("toggleChannelBit1");
    click("toggleStatusBit0");
    click("toggleStatusBit0");
    EXPECT_EQ(mc->snvSettings.filterStatus[3][0], 1u); // edited in the current preset's block
    EXPECT_EQ(mc->snvSettings.filterChannels[3][0], 2u);
    EXPECT_TRUE(ports->sent.empty()); // nothing goes out before the page's timer fires
    EXPECT_TRUE(page->isWritePending());
    EXPECT_EQ(page->getWriteDelayMs(), 1000);

    page->flushPendingWrites();
    EXPECT_EQ(ports->sent, (std::vector<Frame>{kWriteChannels0}));
    deliver(writeAck(0x22, FilterChannels, 1, 0));
    EXPECT_EQ(lastSent(), kWriteStatus0); // the burst's entries, once each, in category order
    deliver(writeAck(0x22, FilterStatus, 1, 0));
    EXPECT_EQ(ports->sent.size(), 2u);
    EXPECT_EQ(host.finished, (std::vector<FakeHost::Ending>{{Write, FilterStatus, 0}}));
    EXPECT_FALSE(page->isWritePending());
}

TEST_F(EditingPageTest, AnEditDuringARunningReadWaitsForItInsteadOfInterleaving)
{
    mc->queueSettingIndex(Router, 0);
    ASSERT_EQ(mc->sendCommand(Read, Router), Result::Ok);
    click("toggleStatusBit0");
    page->flushPendingWrites(); // the read still waits for its answer: the timer is armed again
    EXPECT_EQ(ports->sent.size(), 1u);
    EXPECT_TRUE(page->isWritePending());

    // The read ends without fetching the edited entry (the product's old value would undo the
    // edit); the first read of the connection then starts the reports.
    deliver(answer(0x22, Read, Router, cat({{0x01, 0x00}, word(0)})));
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x00, 0x06, 0x06, 0xF7}));
    EXPECT_EQ(mc->snvSettings.filterStatus[0][0], 1u);
    page->flushPendingWrites();
    EXPECT_EQ(ports->sent.size(), 2u);

    deliver(answer(0x22, System, SystemKind::StartReports, {0x00}));
    page->flushPendingWrites();
    EXPECT_EQ(lastSent(), kWriteStatus0);
}

TEST_F(EditingPageTest, WholeBlocksAndTheResetUseThePagesCategories)
{
    EXPECT_EQ(page->readWholeBlocks("Reading filter settings..."), Result::Ok);
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x02, 0x01, 0x01, 0x00, 0x04, 0xF7}));
    EXPECT_TRUE(pumpUntil([&] { return host.statuses.contains("Reading filter settings..."); }));
    EXPECT_EQ(mc->getQueuedEntries(FilterChannels).size(), 22u);
    EXPECT_EQ(mc->getQueuedEntries(FilterStatus).size(), 22u);
    mc->cancelSysexExchange();
    mc->resetListOfSettingsAndInputsToReadWrite();

    // The reset button resets the current preset's filters from the defaults and writes them.
    mc->setCurrentPreset(1);
    mc->snvSettings.filterStatus[1][5] = 0xAB;
    mc->snvSettings.filterStatus[2][5] = 0xCD;
    page->enableDisableAllUi(2); // usable while an exchange runs
    click("buttonResetPage");
    EXPECT_EQ(mc->snvSettings.filterStatus[1][5], 0u);
    EXPECT_EQ(mc->snvSettings.filterStatus[2][5], 0xCDu);
    EXPECT_EQ(page->redraws, 1);
    EXPECT_EQ(pageHost.refreshes, 1);
    EXPECT_EQ(lastSent()[6], Write);
    EXPECT_EQ(lastSent()[7], FilterChannels);
}

TEST_F(EditingPageTest, ControlsFollowTheMode)
{
    const struct
    {
        int mode;
        bool editing, reset;
    } cases[] = {{0, true, true}, {2, false, true}, {1, false, false}};
    for (const auto& c : cases)
    {
        page->enableDisableAllUi(c.mode);
        EXPECT_EQ(page->getUiMode(), c.mode);
        EXPECT_EQ(find("toggleStatusBit0")->isEnabled(), c.editing) << c.mode;
        EXPECT_EQ(find("toggleChannelBit1")->isEnabled(), c.editing) << c.mode;
        EXPECT_EQ(find("buttonResetPage")->isEnabled(), c.reset) << c.mode;
    }
}
