/*
 * Checks the Settings page's option sub-pages against products 1 to 6 and firmware versions, the
 * bit fields each control writes into mc->snvSettings, and the frames sent for each edit. Controls
 * are found by component id. pick and turn change them with synchronous notification, so the
 * listeners have updated the settings word and sent a frame before the next check. Several tests
 * select a current preset first to show that only that preset's word changes.
 */
#include "device/ui/SettingsButton.h"
#include "device/ui/SettingsDumpDevDesc.h"
#include "device/ui/SettingsPowerDown.h"
#include "device/ui/SettingsPresets.h"
#include "device/ui/SettingsSync24.h"
#include "device/ui/SettingsTRSTypes.h"
#include "support/Frames.h"
#include "support/SettingsFixture.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
const juce::String kUpdateTip = "Please update the firmware to the latest version to enable this feature";

class DeviceOptionPagesTest : public SettingsPageTest
{
protected:
    // Uses EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions
    // returning void. A missing id is reported with its name and null is returned.
    template <typename Control = juce::Component> Control* control(juce::Component* page, const char* id)
    {
        auto* c = find<Control>(page, id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static void pick(juce::ComboBox* box, int index)
    {
        box->setSelectedItemIndex(index, juce::sendNotificationSync);
    }
    static void turn(juce::Button* toggle, bool on)
    {
        toggle->setToggleState(on, juce::sendNotificationSync);
    }
};
} // namespace

TEST_F(DeviceOptionPagesTest, SubPagesFollowTheProductsCapabilitiesAndFirmware)
{
    const struct
    {
        int product;
        float fw;
        const char* tabs;
        bool deviceTabEnabled;
    } cases[] = {
        {1, 4.005f, "Presets Button Device", true},
        {2, 2.405f, "Presets Button Device", false}, // the dump needs 2.45
        {3, 4.005f, "Presets Device", true},
        {4, 2.505f, "Presets TRS Types Power Device", true},
        {5, 4.005f, "Presets Device", true},
        {6, 4.005f, "Presets TRS Types Sync-24 Power Device", true},
    };
    // The Device tab is always last. Its enabled state is the only one that varies, and every tab
    // before it must be enabled.
    for (const auto& c : cases)
    {
        showFor(c.product, c.fw);
        auto& tabs = settings->getSubPageTabs();
        EXPECT_EQ(tabs.getTabNames().joinIntoString(" "), c.tabs) << c.product;
        auto* deviceTab = tabs.getTabbedButtonBar().getTabButton(tabs.getNumTabs() - 1);
        ASSERT_NE(deviceTab, nullptr);
        EXPECT_EQ(deviceTab->isEnabled(), c.deviceTabEnabled) << c.product;
        for (int i = 0; i + 1 < tabs.getNumTabs(); ++i)
            EXPECT_TRUE(tabs.getTabbedButtonBar().getTabButton(i)->isEnabled()) << c.product << " " << i;
        EXPECT_EQ(settings->getTrsTypesPage() != nullptr, c.product == 4 || c.product == 6);
        EXPECT_EQ(settings->getPowerDownPage() != nullptr, c.product == 4 || c.product == 6);
        EXPECT_EQ(settings->getSync24Page() != nullptr, c.product == 6);
        EXPECT_EQ(settings->getButtonPage() != nullptr, c.product <= 2);
    }
}

TEST_F(DeviceOptionPagesTest, PresetValuesListFollowsThePresetCount)
{
    const struct
    {
        int product, items;
        const char* last;
    } cases[] = {{6, 117, "116 to 127"}, {1, 125, "124 to 127"}};
    // Each item is a window as wide as the product's preset count: 12 for product 6 ("0 to 11")
    // and 4 for product 1 ("0 to 3"). The windows start at 0 through 128 minus the width, giving
    // 117 and 125 items.
    for (const auto& c : cases)
    {
        showFor(c.product, 4.005f);
        auto* page = settings->getPresetsPage();
        auto* values = control<juce::ComboBox>(page, "comboPresetValues");
        ASSERT_EQ(values->getNumItems(), c.items) << c.product;
        EXPECT_EQ(values->getItemText(0), c.product == 6 ? "0 to 11" : "0 to 3");
        EXPECT_EQ(values->getItemText(c.items - 1), c.last);
        EXPECT_EQ(itemTexts(*control<juce::ComboBox>(page, "comboPresetMessage")).joinIntoString(","),
                  "Note On,Note Off,Ctrl Change,Prog Change");
        auto* channel = control<juce::ComboBox>(page, "comboPresetChannel");
        EXPECT_EQ(channel->getNumItems(), 17);
        EXPECT_EQ(channel->getItemText(16), "Any");
    }
}

TEST_F(DeviceOptionPagesTest, PresetChangeEditsAreWrittenAndAnyChannelKeepsTheChannel)
{
    showFor(6, 4.005f);
    auto* page = settings->getPresetsPage();
    auto* enable = control<juce::Button>(page, "togglePresetChangeEnable");
    auto* channel = control<juce::ComboBox>(page, "comboPresetChannel");
    auto* message = control<juce::ComboBox>(page, "comboPresetMessage");
    EXPECT_TRUE(enable->isEnabled());
    // In the default word 0x4300, bit 0x20 is clear, so only the enable toggle is usable. Turning
    // it on gives 0x4320.
    EXPECT_FALSE(channel->isEnabled()); // default word: changing disabled
    EXPECT_EQ(channel->getText(), "Any");
    EXPECT_EQ(message->getText(), "Prog Change");
    EXPECT_EQ(control<juce::Label>(page, "labelPresetValue")->getText(), "Prog number");

    turn(enable, true);
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x4320u);
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x04, 0x01, 0x00, 0x00, 0x32, 0x08,
                                 0x00, 0x00, 0x42, 0xF7}));
    ASSERT_TRUE(channel->isEnabled());

    pick(channel, 4); // "5"
    // The channel field starts at bit 10: "5" stores 4, giving 0x1000 in place of the "Any" bit
    // 0x4000, so 0x1320.
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x1320u);
    pick(channel, 16); // "Any": bit 14 set, the channel stays 4
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x5320u);
    pick(channel, 2); // "3"
    // Picking a real channel clears the "Any" bit and stores 2 << 10 = 0x800, giving 0x0B20.
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x0B20u);

    pick(message, 0); // Note On
    EXPECT_EQ(control<juce::Label>(page, "labelPresetValue")->getText(), "Note number");
    pick(control<juce::ComboBox>(page, "comboPresetValues"), 100);
    turn(control<juce::Button>(page, "togglePresetForward"), true);
    // Value 100 lands at bit 16 (0x640000), forward at 0x8000, channel 2 at bit 10 and Note On as
    // 9 << 6, with the enable bit 0x20.
    const uint32_t edited = 0x00640000u | 0x8000u | (2u << 10) | (9u << 6) | 0x20u;
    EXPECT_EQ(mc->snvSettings.presetSetting, edited);

    // Unchecking the enable toggle disables the rest and keeps their bits.
    turn(enable, false);
    EXPECT_EQ(mc->snvSettings.presetSetting, edited & ~0x20u);
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_FALSE(message->isEnabled());
    EXPECT_FALSE(control<juce::Button>(page, "togglePresetForward")->isEnabled());
}

TEST_F(DeviceOptionPagesTest, PresetPageNeedsPresetFirmwareAndAFreeLink)
{
    // 1.005 and 1.105 sit on either side of the firmware that first allows preset changes. UI mode
    // 2 then disables the page again.
    showFor(1, 1.005f);
    auto* page = settings->getPresetsPage();
    EXPECT_FALSE(control<juce::Button>(page, "togglePresetChangeEnable")->isEnabled());
    showFor(1, 1.105f);
    page = settings->getPresetsPage();
    EXPECT_TRUE(control<juce::Button>(page, "togglePresetChangeEnable")->isEnabled());
    settings->enableDisableAllUi(2);
    EXPECT_FALSE(control<juce::Button>(page, "togglePresetChangeEnable")->isEnabled());
}

TEST_F(DeviceOptionPagesTest, ButtonPageSetsBit24)
{
    showFor(2, 4.005f);
    auto* page = settings->getButtonPage();
    auto* panic = control<juce::Button>(page, "toggleButtonPanic");
    auto* change = control<juce::Button>(page, "toggleButtonChangePreset");
    EXPECT_TRUE(change->getToggleState());
    EXPECT_EQ(panic->getTooltip(),
              "Use a short push on the button to send Panic (All Notes OFF to all outputs)");
    turn(panic, true);
    // Panic sets bit 24 on top of 0x4300 and clears the change-preset toggle. Checking
    // change-preset again clears bit 24, so the two toggles exclude each other.
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x01004300u);
    EXPECT_FALSE(change->getToggleState());
    EXPECT_EQ(lastSent()[7], PresetSetting);
    turn(change, true);
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x4300u);

    // Old firmware disables the control and replaces its tooltip with the update hint.
    showFor(2, 1.005f);
    page = settings->getButtonPage();
    EXPECT_FALSE(control<juce::Button>(page, "toggleButtonPanic")->isEnabled());
    EXPECT_EQ(control<juce::Button>(page, "toggleButtonPanic")->getTooltip(), kUpdateTip);
}

TEST_F(DeviceOptionPagesTest, TrsOutputsAreNumberedByPort)
{
    showFor(4, 4.005f);
    EXPECT_EQ(itemTexts(*control<juce::ComboBox>(settings->getTrsTypesPage(), "comboTrsOutput")),
              juce::StringArray({"TRS Output 1", "TRS Output 2", "TRS Output 3", "TRS Output 4",
                                 "TRS Output 5", "TRS Output 6"}));
    // Product 4 lists outputs 1 to 6, while product 6 numbers its three from 11.
    showFor(6, 4.005f);
    EXPECT_EQ(itemTexts(*control<juce::ComboBox>(settings->getTrsTypesPage(), "comboTrsOutput")),
              juce::StringArray({"TRS Output 11", "TRS Output 12", "TRS Output 13"}));
}

TEST_F(DeviceOptionPagesTest, TypeBClearsTheOutputsBitOfTheCurrentPresetOnly)
{
    showFor(6, 4.005f);
    mc->setCurrentPreset(2);
    auto* page = settings->getTrsTypesPage();
    auto* output = control<juce::ComboBox>(page, "comboTrsOutput");
    auto* typeB = control<juce::Button>(page, "toggleTrsTypeB");
    EXPECT_FALSE(typeB->isEnabled()); // no output chosen yet
    pick(output, 1);                  // "TRS Output 12": MIDI port 11
    ASSERT_TRUE(typeB->isEnabled());
    EXPECT_TRUE(control<juce::Button>(page, "toggleTrsTypeA")->getToggleState());

    // triggerClick delivers the click asynchronously, hence the pump before checking the word.
    typeB->triggerClick();
    pumpUntil([&] { return !ports->sent.empty(); }, 200);
    // Only preset 2's word loses its bit, and preset 0 keeps all ones.
    EXPECT_EQ(mc->snvSettings.trsType[2], 0xF7FFFFFFu); // bit 27
    EXPECT_EQ(mc->snvSettings.trsType[0], 0xFFFFFFFFu);
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x05, 0x01, 0x00, 0x0F, 0x7F, 0x7F,
                                 0x7F, 0x7B, 0x10, 0xF7}));

    // Another output shows its own bit.
    pick(output, 0);
    EXPECT_TRUE(control<juce::Button>(page, "toggleTrsTypeA")->getToggleState());
}

TEST_F(DeviceOptionPagesTest, Sync24StoresInputAndEnable)
{
    showFor(6, 4.005f);
    mc->setCurrentPreset(1);
    auto* page = settings->getSync24Page();
    auto* input = control<juce::ComboBox>(page, "comboSync24Input");
    auto* enable = control<juce::Button>(page, "toggleSync24Enable");
    EXPECT_EQ(input->getNumItems(), 24 + 20);
    EXPECT_FALSE(input->isEnabled()); // follows the toggle

    turn(enable, true);
    EXPECT_TRUE(input->isEnabled());
    pick(input, 2);
    // Bit 31 is the enable flag over the input index 2, as the value after disabling shows: 2 is
    // kept and only bit 31 goes.
    EXPECT_EQ(mc->snvSettings.sync24[1], 0x80000002u);
    EXPECT_EQ(mc->snvSettings.sync24[0], 0u);
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x06, 0x01, 0x00, 0x02, 0x00, 0x00,
                                 0x00, 0x40, 0x4C, 0xF7}));

    turn(enable, false);
    EXPECT_EQ(mc->snvSettings.sync24[1], 2u);
    EXPECT_FALSE(input->isEnabled());
}

TEST_F(DeviceOptionPagesTest, PowerDownDelayAndWake)
{
    showFor(6, 4.005f);
    mc->setCurrentPreset(3);
    auto* page = settings->getPowerDownPage();
    auto* delay = control<juce::ComboBox>(page, "comboPowerDownDelay");
    auto* wake = control<juce::Button>(page, "togglePowerDownWake");
    EXPECT_EQ(itemTexts(*delay).joinIntoString(","), "Disable,15m,30m,1h,1h30m,2h,3h");

    turn(wake, true);
    pick(delay, 4); // "1h30m"
    EXPECT_EQ(mc->snvSettings.powerDown[3], 0x16Au);
    EXPECT_EQ(mc->snvSettings.powerDown[0], 0u);
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x03, 0x0A, 0x01, 0x00, 0x0A, 0x16, 0x00,
                                 0x00, 0x00, 0x2E, 0xF7}));

    // A received 25 minutes is not offered: shown as "Disable", kept until the user edits.
    mc->snvSettings.powerDown[3] = 0x64;
    settings->settingBlockApplied(Read, PowerDown, 0);
    EXPECT_EQ(delay->getText(), "Disable");
    EXPECT_FALSE(wake->getToggleState());
    EXPECT_EQ(mc->snvSettings.powerDown[3], 0x64u);
}

TEST_F(DeviceOptionPagesTest, PowerPageWaitsForFirmware375)
{
    // 3.705 and 3.805 sit on either side of 3.75. Below it, both controls are disabled and carry
    // the update hint.
    showFor(6, 3.705f);
    auto* page = settings->getPowerDownPage();
    EXPECT_FALSE(control<juce::Button>(page, "togglePowerDownWake")->isEnabled());
    EXPECT_FALSE(control<juce::ComboBox>(page, "comboPowerDownDelay")->isEnabled());
    EXPECT_EQ(control<juce::Button>(page, "togglePowerDownWake")->getTooltip(), kUpdateTip);
    EXPECT_EQ(control<juce::ComboBox>(page, "comboPowerDownDelay")->getTooltip(), kUpdateTip);

    showFor(6, 3.805f);
    page = settings->getPowerDownPage();
    EXPECT_TRUE(control<juce::Button>(page, "togglePowerDownWake")->isEnabled());
    EXPECT_TRUE(control<juce::ComboBox>(page, "comboPowerDownDelay")->getTooltip().endsWith("power down)"));
}

TEST_F(DeviceOptionPagesTest, ResetsWriteTheDefaultsOfOneOrAllPresets)
{
    showFor(6, 4.005f);
    for (int p = 0; p < 12; ++p)
    {
        mc->snvSettings.trsType[p] = 0;
        mc->snvSettings.sync24[p] = 0x80000003u;
        mc->snvSettings.powerDown[p] = 0x16A;
    }
    mc->setCurrentPreset(5);
    // Only the current preset 5 is reset. The first argument decides whether a write is sent, so
    // the power-down reset alone sends one frame.
    settings->getTrsTypesPage()->initDefault(false, false);
    settings->getSync24Page()->initDefault(false, false);
    settings->getPowerDownPage()->initDefault(true, false);
    EXPECT_EQ(mc->snvSettings.trsType[5], 0xFFFFFFFFu);
    EXPECT_EQ(mc->snvSettings.trsType[4], 0u);
    EXPECT_EQ(mc->snvSettings.sync24[5], 0u);
    EXPECT_EQ(mc->snvSettings.powerDown[5], 0u);
    EXPECT_EQ(mc->snvSettings.powerDown[6], 0x16Au);
    ASSERT_EQ(ports->sent.size(), 1u);
    EXPECT_EQ(lastSent()[7], PowerDown);

    // The second argument resets all twelve presets.
    settings->initDefault(false, true);
    for (int p = 0; p < 12; ++p)
    {
        EXPECT_EQ(mc->snvSettings.trsType[p], 0xFFFFFFFFu);
        EXPECT_EQ(mc->snvSettings.sync24[p], 0u);
        EXPECT_EQ(mc->snvSettings.powerDown[p], 0u);
    }

    // Without a product, or while its firmware is replaced, the words stay in the image.
    const auto sentBefore = ports->sent.size();
    // A firmware upgrade in progress, or no connection, suppresses the write even when one is
    // asked for.
    mc->setFwUpgradeState(1);
    settings->initDefault(true, false);
    mc->setFwUpgradeState(0);
    mc->setConnected(false);
    settings->initDefault(true, false);
    EXPECT_EQ(ports->sent.size(), sentBefore);
}
