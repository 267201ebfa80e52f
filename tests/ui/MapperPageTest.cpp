/*
 * Tests the mapper page on the fixture's fake controller and ports. Choosing items in its combo
 * boxes changes the controller's word image for the current preset and mapper at once. A device
 * write is queued only when the edit passes the page's checks, and flushPendingWrites then sends
 * it in place of the page's timer. Tests answer each sent write with deliver before clearing the
 * sent log, and they read back both image words and the frames whose byte 7 is the mapper
 * category. SetUp connects product 2 at 4.005; connect rebuilds the UI, applies defaults and then
 * enables, in that order.
 */
#include "processors/ui/Mapper.h"

#include "processors/core/MapperCodec.h"
#include "processors/ui/MapperObject.h"
#include "support/Frames.h"
#include "support/PageFixture.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// mapperFrames picks out sent frames by this value at byte 7.
constexpr uint8_t kMapperCategory = SettingCategory::Mapper;
// The six words a mapper holds after a reset, compared whole through words().
const std::vector<uint32_t> kResetWords{0x7F007F00, 0x7F007F00, 0x00F00F0F, 0x5A000187, 0, 0};

class MapperPageTest : public PageTest<::Mapper>
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        connect(2, 4.005f); // TavoMIDI Pro: 8 host slots, 2 virtual cables, 1 jack
    }

    void connect(int product, FirmwareVersion fw)
    {
        connectMain(product, fw);
        page->createUiFromSelectedProduct();
        page->initDefault(false, true, false);
        page->enableDisableAllUi(0);
    }

    juce::ComboBox& box(const juce::String& id) { return *find<juce::ComboBox>(id); }
    // The enabled check comes first because a disabled box still takes a programmatic selection,
    // which would hide a wrong enabling rule. sendNotificationSync runs the page's handler before
    // returning.
    void choose(const juce::String& id, int itemIndex)
    {
        ASSERT_TRUE(box(id).isEnabled()) << id;
        box(id).setSelectedItemIndex(itemIndex, juce::sendNotificationSync);
    }
    void checkInput(int inputIndex)
    {
        // Input items carry ID index + 2, which matches the itemID - 2 check in the last test.
        box("comboBoxInputs").setSelectedId(inputIndex + 2, juce::sendNotificationSync);
    }
    std::vector<uint32_t> words(int preset, int mapper) const
    {
        const auto& w = mc->snvSettings.mapper[preset][mapper];
        // Copies the kMapperWords words of one mapper out of the preset's image, so whole mappers
        // compare with ==.
        return {w, w + SnvCapacity::kMapperWords};
    }
    std::vector<Frame> mapperFrames() const
    {
        std::vector<Frame> out;
        for (const auto& f : ports->sent)
            if (f.size() > 7 && f[7] == kMapperCategory)
                out.push_back(f);
        return out;
    }
    juce::String statusText() { return find<juce::TextEditor>("textStatus")->getText(); }
};
} // namespace

TEST_F(MapperPageTest, AnEditThatPassesTheChecksIsOneExactWriteAfterTheTimerAndInvalidStatesAreNeverQueued)
{
    mc->setCurrentPreset(2);
    // Preset 2 is made current before defaults are applied, so the edit lands in slot 2 and the
    // other presets keep the reset words.
    page->initDefault(false, false, false);
    EXPECT_EQ(words(2, 0), kResetWords);

    // Input 0 sets cfg3 to 1, but with no input message yet the page only asks for one and queues
    // nothing.
    checkInput(0); // USB Host In 1: still no input message
    EXPECT_EQ(mc->snvSettings.mapper[2][0][MapperCodec::kCfg3], 1u);
    EXPECT_EQ(statusText(), "\nSelect an input message status to map");
    EXPECT_FALSE(page->isWritePending());

    choose("comboBoxInputMessage", 2); // "Ctrl Change"
    EXPECT_EQ(statusText(), "\nSelect an output message status to map to");
    EXPECT_EQ(mc->snvSettings.mapper[2][0][MapperCodec::kCfg1], 0x00F00F02u); // kept in the image
    EXPECT_FALSE(page->isWritePending());

    const int refreshes = pageHost.refreshes;
    choose("comboBoxOutputMessage", 0); // "Note On"
    // The first edit to pass the checks queues one write and refreshes the host once, but no frame
    // leaves before the flush.
    EXPECT_TRUE(page->isWritePending());
    EXPECT_TRUE(ports->sent.empty());
    EXPECT_EQ(pageHost.refreshes, refreshes + 1);
    page->flushPendingWrites(); // the page's timer, a second later
    EXPECT_EQ(ports->sent,
              (std::vector<Frame>{{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x03, 0x06, 0x00, 0x00,
                                   0x70, 0x0F, 0x40, 0x3F, 0x00, 0x70, 0x0F, 0x40, 0x3F, 0x02, 0x70,
                                   0x01, 0x00, 0x00, 0x07, 0x18, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0xF7}}));
    // The outputs follow their inputs, as the block says.
    for (const char* id : {"toggleFollowValue1", "toggleFollowValue2", "toggleChannelFollow"})
        EXPECT_TRUE(find<juce::Button>(id)->getToggleState()) << id;
    EXPECT_FALSE(find<juce::Button>("toggleInvertValue1")->getToggleState());
    // Only the current preset slot changed.
    for (int preset : {0, 1, 3})
        EXPECT_EQ(words(preset, 0), kResetWords) << preset;
}

TEST_F(MapperPageTest, AnInvertedRangeStaysInTheImageButIsSentOnlyOnceFixed)
{
    checkInput(9); // USB-C Virtual In 2
    choose("comboBoxInputMessage", 0);
    choose("comboBoxOutputMessage", 1);
    page->flushPendingWrites();
    // Each flushed write is acknowledged before the log is cleared, so later counts see only new
    // frames.
    deliver(writeAck(0x22, kMapperCategory, 6, 0));
    ports->sent.clear();

    choose("comboBoxInValue1Max", 20);
    page->flushPendingWrites();
    deliver(writeAck(0x22, kMapperCategory, 6, 0));
    ports->sent.clear();

    choose("comboBoxInValue1Min", 100); // above the maximum
    EXPECT_EQ(statusText(), "\nInput value 1 Min is higher than input value 1 Max");
    // Min 100 above Max 20 is still stored, with the two item indices 20 and 100 in the upper
    // half-word, but it blocks the write.
    EXPECT_EQ(mc->snvSettings.mapper[0][0][MapperCodec::kInVal1Val2] >> 16, 0x1464u);
    EXPECT_FALSE(page->isWritePending());

    // Max 120 restores the order, so exactly one mapper frame goes out and the stored pair becomes
    // 120 and 100.
    choose("comboBoxInValue1Max", 120);
    EXPECT_TRUE(page->isWritePending());
    page->flushPendingWrites();
    ASSERT_EQ(mapperFrames().size(), 1u);
    EXPECT_EQ(mc->snvSettings.mapper[0][0][MapperCodec::kInVal1Val2] >> 16, 0x7864u);
}

TEST_F(MapperPageTest, PelvMidiProHas24TabsFromFirmware445)
{
    // Product 2 from SetUp has 16 tabs.
    EXPECT_EQ(page->getNumMapperTabs(), 16); // TavoMIDI Pro
    const struct
    {
        float fw;
        int tabs;
    } cases[] = {{4.405f, 16}, {4.505f, 24}, {4.405f, 16}};
    for (const auto& c : cases)
    {
        connect(4, c.fw);
        EXPECT_EQ(page->getNumMapperTabs(), c.tabs) << c.fw;
        EXPECT_EQ(page->getRefToTabbedButtonBar().getTabNames()[c.tabs - 1], juce::String(c.tabs));
    }
}

TEST_F(MapperPageTest, ResetSelectedMapperResetsAndWritesTheCurrentTabOnly)
{
    connect(2, 3.805f); // no user curves: the mapper reset is all that is written
    // Tabs 0 and 1 are both edited. The two writes go out in one flush and each is acknowledged
    // with its own index.
    for (int m : {0, 1})
    {
        page->getRefToTabbedButtonBar().setCurrentTabIndex(m);
        checkInput(3);
        choose("comboBoxInputMessage", 0);
        choose("comboBoxOutputMessage", 1);
    }
    page->flushPendingWrites();
    deliver(writeAck(0x22, kMapperCategory, 6, 0));
    deliver(writeAck(0x22, kMapperCategory, 6, 1));
    const auto edited = words(0, 0);
    ports->sent.clear();

    // Only mapper 1 returns to the reset words, and its single frame carries index 1 at byte 9.
    // Mapper 0 keeps its edit, so only tab 1 keeps its marker.
    click("buttonResetSelectedMapper"); // tab 2 ("2") is the current one
    EXPECT_EQ(words(0, 1), kResetWords);
    EXPECT_EQ(words(0, 0), edited);
    ASSERT_EQ(mapperFrames().size(), 1u);
    EXPECT_EQ(mapperFrames()[0][9], 1); // index byte
    EXPECT_FALSE(page->isActiveMapperTab(*page->getRefToTabbedButtonBar().getTabButton(1)));
    EXPECT_TRUE(page->isActiveMapperTab(*page->getRefToTabbedButtonBar().getTabButton(0)));
}

TEST_F(MapperPageTest, TheTabMarkerFollowsTheInputsOfTheCurrentPreset)
{
    auto& bar = page->getRefToTabbedButtonBar();
    // Straight after the defaults, no tab shows the active marker.
    for (int t = 0; t < bar.getNumTabs(); ++t)
        EXPECT_FALSE(page->isActiveMapperTab(*bar.getTabButton(t))) << t;
    bar.setCurrentTabIndex(5);
    checkInput(10); // MIDI In 1: cfg4 bit 16 + 2
    EXPECT_EQ(mc->snvSettings.mapper[0][5][MapperCodec::kCfg4], 1u << 18);
    EXPECT_TRUE(page->isActiveMapperTab(*bar.getTabButton(5)));
    EXPECT_FALSE(page->isActiveMapperTab(*bar.getTabButton(4)));

    // "Disable inputs" clears both input words.
    find<juce::Button>("toggleDisableInputs")->triggerClick();
    // triggerClick delivers the click asynchronously, so the message loop is pumped before the
    // words are read.
    pumpFor(5);
    EXPECT_EQ(mc->snvSettings.mapper[0][5][MapperCodec::kCfg4], 0u);
    EXPECT_FALSE(page->isActiveMapperTab(*bar.getTabButton(5)));
    EXPECT_TRUE(find<juce::Button>("toggleDisableInputs")->getToggleState());
    EXPECT_EQ(find<juce::Button>("toggleDisableInputs")->findColour(juce::ToggleButton::textColourId),
              juce::Colours::red);

    // Another preset with an active mapper 2 shows its marker after the preset word is read.
    mc->snvSettings.mapper[3][2][MapperCodec::kCfg3] = 0x4;
    mc->setCurrentPreset(3);
    page->settingBlockApplied(Read, PresetSetting, 0);
    EXPECT_TRUE(page->isActiveMapperTab(*bar.getTabButton(2)));
}

TEST_F(MapperPageTest, MidiSideInputsWithoutABitAreListedButNotSelectable)
{
    connect(6, 4.505f); // ZarnMIDI Pro: 24 host slots, 8 virtual cables, 12 jacks
    // Input 39 is the last input with a bit; it sets bit 31 of cfg4.
    const int lastWithBit = 24 + 15;
    checkInput(lastWithBit);
    EXPECT_EQ(mc->snvSettings.mapper[0][0][MapperCodec::kCfg4], 0x80000000u);

    // Inputs 40 to 43 change neither word, so the selection of input 39 stays as it was.
    for (int input = lastWithBit + 1; input < 44; ++input)
    {
        checkInput(input);
        EXPECT_EQ(mc->snvSettings.mapper[0][0][MapperCodec::kCfg4], 0x80000000u) << input;
        EXPECT_EQ(mc->snvSettings.mapper[0][0][MapperCodec::kCfg3], 0u) << input;
    }
    // Unselectable items are custom components that carry a tooltip. There must be four, all with
    // IDs past the last input that has a bit.
    int notSelectable = 0;
    juce::PopupMenu::MenuItemIterator it(*box("comboBoxInputs").getRootMenu());
    while (it.next())
        if (auto* custom = dynamic_cast<juce::SettableTooltipClient*>(it.getItem().customComponent.get()))
        {
            ++notSelectable;
            EXPECT_TRUE(custom->getTooltip().contains("cannot use this input")) << custom->getTooltip();
            EXPECT_GE(it.getItem().itemID - 2, lastWithBit + 1);
        }
    EXPECT_EQ(notSelectable, 4);
    EXPECT_EQ(box("comboBoxInputs").getTextWhenNothingSelected(), "1 selected input");
    EXPECT_EQ(box("comboBoxInputs").getSelectedId(), 0);
}
