/*
 * Tests how Settings turns MIDI port names into product ids and fills its product, input and
 * output combo boxes from the fixture's fake ports. Each fixture test builds a fresh Settings,
 * sets port names through ports, then calls scanMidiDevices, which returns the chosen product id
 * and sets the controller's in and out identifiers. Picks in the product box are made between
 * scans to check whether they are kept. The manual-mode test drives the page through buttonClicked
 * and comboBoxChanged, which the test calls itself because its toggle and combo changes are made
 * without notifications.
 */
#include <gtest/gtest.h>

#include "device/ui/Settings.h"
#include "support/ControllerFixture.h"

namespace
{
// Collects every item's text in index order, so a whole list can be compared with one StringArray.
juce::StringArray itemTexts(const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add(box.getItemText(i));
    return texts;
}

class DiscoveryTest : public testing_support::ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Built after the base set-up, which provides the controller and fake ports that the scans
        // read.
        settings = std::make_unique<Settings>(nullptr);
    }
    void TearDown() override
    {
        // Released before the base tear-down, the reverse of the set-up order.
        settings.reset();
        ControllerTest::TearDown();
    }

    std::unique_ptr<Settings> settings;
};
} // namespace

TEST(PortClassification, NamesGiveProductIds)
{
    const struct
    {
        const char* name;
        int expected;
    } cases[] = {
        {"TavoMIDI-Pro MIDI 1", 8},
        {"TavoMIDI-Pro MIDI 2", 255},
        {"TavoMIDI-Pro", 8},
        {"TavoMIDI-Pro MIDI 16", 255},
        {"TavoMIDI-Pro MIDI 10", 255},
        {"RilkMIDI-WC MIDI 1", 7},
        {"PelvMIDI-Pro MIDI 1", 10},
        {"ZarnMIDI-Pro MIDI 1", 12},
        {"[Zarn] MIDI 1", 12},
        {"[Tavo] MIDI 3", 255},
        {"QzMIDI Upg", 13},
        {"VoRERO Upg MIDI 1", 13},
        {"TavoMIDI-Pro QzMIDI Upg MIDI 2", 13},
        {"MoskMIDI-Pro MIDI 1", 255}, // main products are learnt from the device, not the name
        {"tavomidi-pro MIDI 1", 255}, // case-sensitive
        {"Midi Through Port-0", 255},
        {"", 255},
    };
    // Each name maps to one id, and 255 marks a name that yields none. The port number must match
    // exactly: "MIDI 1" and the bare name give 8, but "MIDI 10" and "MIDI 16" give 255. An upgrade
    // name inside a longer name still gives 13.
    for (const auto& c : cases)
        EXPECT_EQ(Settings::detectConnectedDeviceType(c.name), c.expected) << c.name;
}

TEST_F(DiscoveryTest, TwoProductsAreNumberedAndTheChoiceIsKept)
{
    // Port 0 and the second Tavo port name no product, so only positions 1 and 3 become entries;
    // the Zarn port at position 3 is still listed as #2.
    ports->setBoth({"Midi Through", "TavoMIDI-Pro MIDI 1", "TavoMIDI-Pro MIDI 2", "ZarnMIDI-Pro MIDI 1"});

    // With nothing picked yet the first entry wins, so the scan returns 8 and both identifiers
    // point at position 1.
    EXPECT_EQ(settings->scanMidiDevices(), 8);
    EXPECT_EQ(itemTexts(settings->getProductComboBox()),
              juce::StringArray({"#1 ORV TavoMIDI-Pro", "#2 ORV ZarnMIDI-Pro"}));
    EXPECT_EQ(itemTexts(settings->getMidiInComboBox()),
              juce::StringArray({"TavoMIDI-Pro MIDI 1", "ZarnMIDI-Pro MIDI 1"}));
    EXPECT_EQ(MidiController::getInstance()->midiInIdentifier, "in-1");
    EXPECT_EQ(MidiController::getInstance()->midiOutIdentifier, "out-1");

    // The user picks the second product: later scans stay with it.
    settings->getProductComboBox().setSelectedItemIndex(1, juce::dontSendNotification);
    // Scanned twice to show the pick survives more than one scan. The combo indexes are 1 while
    // the identifier is in-3, because the lists hold only the two recognised ports.
    EXPECT_EQ(settings->scanMidiDevices(), 12);
    EXPECT_EQ(settings->scanMidiDevices(), 12);
    EXPECT_EQ(settings->getProductComboBox().getText(), "#2 ORV ZarnMIDI-Pro");
    EXPECT_EQ(settings->getMidiInSelectedIdx(), 1);
    EXPECT_EQ(settings->getMidiOutSelectedIdx(), 1);
    EXPECT_EQ(MidiController::getInstance()->midiInIdentifier, "in-3");
}

TEST_F(DiscoveryTest, BootloaderIsChosenFirst)
{
    ports->setBoth({"TavoMIDI-Pro MIDI 1", "QzMIDI Upg"});
    settings->scanMidiDevices();
    settings->getProductComboBox().setSelectedItemIndex(0, juce::dontSendNotification);

    // Even with the Tavo entry picked, the upgrade port is chosen: the scan returns 13 and the out
    // identifier moves to position 1.
    EXPECT_EQ(settings->scanMidiDevices(), 13);
    EXPECT_EQ(settings->getProductComboBox().getText(), "#2 ORV QzMIDI Upg");
    EXPECT_EQ(MidiController::getInstance()->midiOutIdentifier, "out-1");
}

TEST_F(DiscoveryTest, PortsOfDifferentProductsAreNeverPaired)
{
    // Entry 1 pairs a TavoMIDI input with a ZarnMIDI output; only entry 2 is one product.
    ports->setSides({"TavoMIDI-Pro MIDI 1", "RilkMIDI-WC MIDI 1"},
                    {"ZarnMIDI-Pro MIDI 1", "RilkMIDI-WC MIDI 1"});
    // Only entry 2 is kept, and the identifiers are in-1 and out-1 because it sits at position 1
    // on both sides.
    EXPECT_EQ(settings->scanMidiDevices(), 7);
    EXPECT_EQ(itemTexts(settings->getProductComboBox()), juce::StringArray({"#2 ORV RilkMIDI-WC"}));
    EXPECT_EQ(MidiController::getInstance()->midiInIdentifier, "in-1");
    EXPECT_EQ(MidiController::getInstance()->midiOutIdentifier, "out-1");

    ports->setSides({"TavoMIDI-Pro MIDI 1"}, {"ZarnMIDI-Pro MIDI 1"});
    // When no entry has one product on both sides, the scan returns 255, empties the product list
    // and clears the input identifier.
    EXPECT_EQ(settings->scanMidiDevices(), 255);
    EXPECT_EQ(settings->getProductComboBox().getNumItems(), 0);
    EXPECT_EQ(MidiController::getInstance()->midiInIdentifier, "");
}

TEST_F(DiscoveryTest, OnlyTheFirstEightPortsAreRecorded)
{
    juce::StringArray names;
    for (int i = 0; i < 10; ++i)
        names.add("[Tavo] MIDI 1");
    ports->setBoth(names);

    // Ten recognised ports yield only eight entries in each of the three lists, numbered up to #8.
    EXPECT_EQ(settings->scanMidiDevices(), 8);
    EXPECT_EQ(settings->getMidiInComboBox().getNumItems(), 8);
    EXPECT_EQ(settings->getMidiOutComboBox().getNumItems(), 8);
    EXPECT_EQ(settings->getProductComboBox().getNumItems(), 8);
    EXPECT_EQ(settings->getProductComboBox().getItemText(7), "#8 ORV TavoMIDI-Pro");
}

TEST_F(DiscoveryTest, ManualModeOffersTheThreeProductsAndListsEveryPort)
{
    ports->setBoth({"Midi Through", "", "TavoMIDI-Pro MIDI 2"});
    settings->getAutoDetectToggle().setToggleState(false, juce::dontSendNotification);
    // Called by hand because the toggle was changed without notification; switching auto-detect
    // off fills the product box with fixed choices.
    settings->buttonClicked(&settings->getAutoDetectToggle());

    auto& products = settings->getProductComboBox();
    ASSERT_EQ(products.getNumItems(), 3);
    EXPECT_EQ(products.getItemId(0), 8);
    EXPECT_EQ(products.getItemId(1), 7);
    EXPECT_EQ(products.getItemId(2), 10);
    EXPECT_EQ(itemTexts(products),
              juce::StringArray({"ORV TavoMIDI Pro", "ORV RilkMIDI WC", "ORV PelvMIDI Pro"}));

    // Every port is listed, an unnamed one too, so list positions stay those of the entries.
    EXPECT_EQ(settings->getMidiInComboBox().getNumItems(), 3);
    // Position 2 keeps its port's text because the empty name at position 1 is listed rather than
    // skipped.
    EXPECT_EQ(settings->getMidiInStringAtIdx(2), "TavoMIDI-Pro MIDI 2");
    // Before a product is chosen by hand the scan gives 255 and the connect button stays disabled.
    EXPECT_EQ(settings->scanMidiDevices(), 255);
    EXPECT_FALSE(settings->getConnectButton().isEnabled());

    products.setSelectedId(7, juce::dontSendNotification);
    // Choosing id 7 sets the controller's stop-reports-on-disconnect flag, and the next scan
    // returns 7.
    settings->comboBoxChanged(&products);
    EXPECT_TRUE(MidiController::getInstance()->isStopReportsOnDisconnect());
    EXPECT_EQ(settings->scanMidiDevices(), 7);

    settings->getMidiInComboBox().setSelectedItemIndex(2, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getMidiInComboBox());
    EXPECT_EQ(MidiController::getInstance()->midiInIdentifier, "in-2");
    // Connect needs both sides chosen: it stays disabled after the input alone and is enabled once
    // the output is chosen too.
    EXPECT_FALSE(settings->getConnectButton().isEnabled());
    settings->getMidiOutComboBox().setSelectedItemIndex(2, juce::dontSendNotification);
    settings->comboBoxChanged(&settings->getMidiOutComboBox());
    EXPECT_TRUE(settings->getConnectButton().isEnabled());
}
