/*
 * Drives the real settings pages against a simulated product 6 through the end-to-end rig,
 * starting with preset index 1 current. Each test changes controls found by their component IDs,
 * lets the change reach the product and come back, and then reads the product's storage. For
 * preset options it checks that the word of preset 1 changed while preset 0 still holds its
 * factory word. For the USB name it checks the stored words, the alert shown and the last command
 * the product received.
 */
#include <gtest/gtest.h>

#include "device/ui/Settings.h"
#include "device/ui/SettingsPowerDown.h"
#include "device/ui/SettingsPresets.h"
#include "device/ui/SettingsSync24.h"
#include "device/ui/SettingsTRSTypes.h"
#include "options/ui/TextBoxUsbCustomNameListener.h"
#include "support/EndToEndRig.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Depth-first search by component ID; a component whose ID matches but whose type differs gives
// null at once without searching its children, and the tests use the result without a null check.
template <typename Control> Control* findIn(juce::Component* parent, const juce::String& id)
{
    if (parent == nullptr)
        return nullptr;
    if (parent->getComponentID() == id)
        return dynamic_cast<Control*>(parent);
    for (auto* child : parent->getChildren())
        if (auto* found = findIn<Control>(child, id))
            return found;
    return nullptr;
}

// Idle means no answer is awaited and no setting index is left to read or write.
bool linkIdle(MidiController& mc)
{
    return !mc.isWaitingForAnswer() && mc.getNextSettingIndexToReadWrite() == kQueueEmpty;
}

class DeviceOptionsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimProductConfig config;
        config.productId = 6;
        config.mainFirmware = {4, 0};
        config.deviceFirmware = {7, 0};
        product = &rig.addProduct(config);
        // "Preset 2" is current when the tool connects.
        factory = product->getFactoryDefaults();
        factory.presetWord = 0x4301;
        ASSERT_TRUE(product->setStorage(factory));
        // With the factory preset word set and preset 1 current, the full read must report preset
        // 1 before any edit starts.
        product->setCurrentPreset(1);
        rig.start();
        ASSERT_TRUE(rig.connectDirectly(12, product->getPortNames()[0]));
        ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
        ASSERT_EQ(rig.mc->getCurrentPreset(), 1);
        settings = rig.main->getSettingsClassPointer();
        ASSERT_NE(settings, nullptr);
    }

    // Lets the edit reach the product and its acknowledgement come back.
    void settle()
    {
        // Waits up to 5000 for the tool's queue to drain, then for the product, then pumps 20 more
        // so the acknowledgement is handled.
        ASSERT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 5000));
        ASSERT_TRUE(product->waitUntilIdle());
        pumpFor(20);
    }

    // The option word of a preset, and the factory word of the other preset.
    void expectWord(int category, uint32_t current)
    {
        // Preset 1 must hold exactly one word equal to current; preset 0 is compared with the
        // factory word of the same category.
        ASSERT_EQ(product->getBlock(category, 0, 1).size(), 1u) << category;
        EXPECT_EQ(product->getBlock(category, 0, 1)[0], current) << category;
        EXPECT_EQ(product->getBlock(category, 0, 0),
                  std::vector<uint32_t>{factory.presets[0].*member(category)})
            << category;
    }

    static uint32_t SimPresetStore::*member(int category)
    {
        // Any category other than TrsType or Sync24 maps to the power-down word.
        return category == TrsType  ? &SimPresetStore::trsTypes
               : category == Sync24 ? &SimPresetStore::sync24
                                    : &SimPresetStore::powerDown;
    }

    EndToEndRig rig{false};
    SimulatedProduct* product = nullptr;
    SimStorage factory;
    Settings* settings = nullptr;
};
} // namespace

TEST_F(DeviceOptionsEndToEnd, OptionEditsLandInTheProductsCurrentPreset)
{
    auto* trs = settings->getTrsTypesPage();
    findIn<juce::ComboBox>(trs, "comboTrsOutput")->setSelectedItemIndex(1, juce::sendNotificationSync);
    findIn<juce::Button>(trs, "toggleTrsTypeB")->setToggleState(true, juce::sendNotificationSync);
    settle();
    expectWord(TrsType, 0xF7FFFFFFu);

    auto* sync = settings->getSync24Page();
    findIn<juce::Button>(sync, "toggleSync24Enable")->setToggleState(true, juce::sendNotificationSync);
    // Each edit is settled before the next one on the same page, so every change reaches the
    // product in turn.
    settle();
    findIn<juce::ComboBox>(sync, "comboSync24Input")->setSelectedItemIndex(2, juce::sendNotificationSync);
    settle();
    expectWord(Sync24, 0x80000002u);

    auto* power = settings->getPowerDownPage();
    findIn<juce::Button>(power, "togglePowerDownWake")->setToggleState(true, juce::sendNotificationSync);
    settle();
    findIn<juce::ComboBox>(power, "comboPowerDownDelay")->setSelectedItemIndex(4, juce::sendNotificationSync);
    settle();
    expectWord(PowerDown, 0x16Au);

    auto* presets = settings->getPresetsPage();
    findIn<juce::Button>(presets, "togglePresetChangeEnable")
        ->setToggleState(true, juce::sendNotificationSync);
    settle();
    findIn<juce::ComboBox>(presets, "comboPresetChannel")
        ->setSelectedItemIndex(4, juce::sendNotificationSync);
    settle();
    // After the preset-change options are written, the product still reports preset index 1 as
    // current.
    EXPECT_EQ(product->getStorage().presetWord, 0x1321u); // preset 2 stays current
    EXPECT_EQ(product->getCurrentPreset(), 1);
    // Any alert raised during the edits fails the test and is printed joined by bars.
    EXPECT_TRUE(rig.alerts.isEmpty()) << rig.alerts.joinIntoString("|");
}

TEST_F(DeviceOptionsEndToEnd, TheUsbNameLandsInTheDeviceSideController)
{
    auto& editor = settings->getUsbNameEditor().getEditor();
    ASSERT_TRUE(editor.isEnabled());
    editor.setText("Stage Left", true);
    // Pumping lets the text change enable the apply button before it is checked.
    pumpFor(20);
    ASSERT_TRUE(settings->getUsbNameApplyButton().isEnabled());
    settings->getUsbNameApplyButton().triggerClick();
    // Applying raises an alert; the test waits up to 2000 for it before letting the write settle.
    ASSERT_TRUE(pumpUntil([&] { return !rig.alerts.isEmpty(); }, 2000));
    settle();
    // The name is stored four characters to a word, first character in the top byte, with zero
    // bytes after its end.
    const auto stored = product->getStorage().usbProductName;
    EXPECT_EQ(stored[0], 0x53746167u); // "Stag"
    EXPECT_EQ(stored[1], 0x65204C65u); // "e Le"
    EXPECT_EQ(stored[2], 0x66740000u); // "ft"
    EXPECT_EQ(rig.alerts[0],
              "I:Please disconnect and reconnected the device after you changed USB product name");
    const auto commands = product->getCommands();
    // The last command the product received must be a write of the USB product name.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().type, Write);
    EXPECT_EQ(commands.back().kind, UsbProductName);
    EXPECT_EQ(commands.back().productByte, 0x2B); // the device-side controller of product 6
}
