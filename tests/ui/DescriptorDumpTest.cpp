/*
 * Checks the Settings page's descriptor-dump sub-page for product 6. Start writes a header and
 * sends a query, parsed answers are appended through the host, and copying needs collected
 * content. A DumpForwardingHost stands in for the main window and passes dump text and copy-button
 * state to the page. Slot reports are added only while mc->descriptorDumpActive is set, while
 * vendor and descriptor texts are always added.
 */
#include "device/ui/SettingsDumpDevDesc.h"
#include "support/Frames.h"
#include "support/SettingsFixture.h"

using namespace testing_support;

namespace
{
// The window's part of the dump: what the parser reports goes to the Settings page's "Device"
// sub-page, as the main component passes it on.
class DumpForwardingHost : public FakeHost
{
public:
    // Drops text while no Settings page is attached, which is the case until show() has built one
    // and stored it.
    void appendDescriptorDumpText(const juce::String& text) override
    {
        if (auto* page = settings != nullptr ? settings->getDumpDevDescPage() : nullptr)
            page->appendTextFromSysexToDevDescriptorsDump(text);
    }
    void enableDescriptorDumpCopy(bool enabled) override
    {
        if (auto* page = settings != nullptr ? settings->getDumpDevDescPage() : nullptr)
            page->enableDisableCopyClipboard(enabled);
    }
    Settings* settings = nullptr;
};

class DescriptorDumpTest : public SettingsPageTest
{
protected:
    // The host is attached before showFor builds the page, and deviceFirmwareText is set
    // afterwards. Its value appears in the header as "V7.0", and the fw argument appears as the
    // host firmware, 3.805 giving "V3.8".
    void show(float fw)
    {
        mc->setMainComponent(&dumpHost);
        showFor(6, fw);
        mc->deviceFirmwareText = "7.0";
        dumpHost.settings = settings.get();
        page = settings->getDumpDevDescPage();
        ASSERT_NE(page, nullptr);
    }

    void start()
    {
        ASSERT_TRUE(page->getStartButton().isEnabled());
        const auto sentBefore = ports->sent.size();
        page->getStartButton().triggerClick();
        // The click's work may not be finished on return, so this waits up to 500 ms for a new
        // outgoing frame. It does not assert, leaving the failure to the caller's checks.
        pumpUntil([&] { return ports->sent.size() > sentBefore; }, 500);
    }

    // What the product sends for an empty host slot.
    static Bytes emptySlot(uint8_t usbIdx)
    {
        return answer(0x2A, Query, 2, cat({{0x00, usbIdx}, word(0xFFFFFFFF)}));
    }

    // A vendor string "AB".
    static Bytes vendorAB() { return answer(0x2A, Query, 6, {0x04, 0x00, 0x01, 0x04, 0x02, 0x04}); }

    // A device descriptor of twelve bytes 0x10 .. 0x1B.
    static Bytes deviceDescriptor()
    {
        // Each descriptor byte is sent as a pair (i & 0x0F, 0x01), so i = 11 gives 0x0B, 0x01 for
        // 0x1B, and twelve pairs cover 0x10 to 0x1B.
        Bytes body{0x18, 0x00};
        for (int i = 0; i < 12; ++i)
        {
            body.push_back((uint8_t)(i & 0x0F));
            body.push_back(0x01);
        }
        return answer(0x2A, Query, 3, body);
    }

    DumpForwardingHost dumpHost;
    SettingsDumpDevDesc* page = nullptr;
};

const char* const kHeader = "Software: 8.6\n\n"
                            "Product: ZarnMIDI Pro\n\n"
                            "Firmware (Device): V7.0\n"
                            "Firmware (Host): V3.8\n\n"
                            "Waiting data from device...\n";
} // namespace

TEST_F(DescriptorDumpTest, StartWritesTheHeaderAndAsksTheProduct)
{
    show(3.805f);
    start();
    EXPECT_EQ(page->getDumpText(), kHeader);
    EXPECT_TRUE(mc->descriptorDumpActive);
    // Copying is not offered until the product has answered.
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x00, 0x08, 0x08, 0xF7}));
    EXPECT_FALSE(page->getCopyButton().isEnabled());

    // A second start begins again with a fresh header.
    page->appendTextFromSysexToDevDescriptorsDump("\nIdx 3 -> No device connected");
    // A restart clears the earlier output instead of appending to it.
    start();
    EXPECT_EQ(page->getDumpText(), kHeader);
}

TEST_F(DescriptorDumpTest, TheDumpNeedsFirmware245)
{
    // 2.405 falls below the 2.45 threshold and 2.505 above it, so the two calls sit on either
    // side.
    show(2.405f);
    EXPECT_FALSE(page->getStartButton().isEnabled());
    show(2.505f);
    EXPECT_TRUE(page->getStartButton().isEnabled());
    // UI mode 2 disables the start button even on sufficient firmware.
    settings->enableDisableAllUi(2);
    EXPECT_FALSE(page->getStartButton().isEnabled());
}

TEST_F(DescriptorDumpTest, SlotLinesOnlyWhileCollectingTextsAlways)
{
    show(3.805f);
    start();
    deliver(emptySlot(3));
    deliver(vendorAB());
    deliver(deviceDescriptor());
    // The device descriptor makes the dump worth copying. The bytes are written ten to a line, so
    // twelve bytes take two lines.
    EXPECT_TRUE(page->getCopyButton().isEnabled());
    const juce::String collected = juce::String(kHeader) + "\nIdx 3 -> No device connected" +
                                   "\nVendor String: AB\n" +
                                   "\n\nDevice descriptor:\n\n"
                                   "0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, \n"
                                   "0x1A, 0x1B, \n\nConfiguration descriptor:\n\n";
    EXPECT_EQ(page->getDumpText(), collected);

    // Collection over (3 s after the device descriptor): slot reports add nothing, texts still do.
    mc->descriptorDumpActive = false;
    // With collection over, this slot report adds nothing, while the vendor string is still
    // appended.
    deliver(emptySlot(4));
    deliver(vendorAB());
    EXPECT_EQ(page->getDumpText(), collected + "\nVendor String: AB\n");

    // An empty text appends nothing, not even a line break.
    page->appendTextFromSysexToDevDescriptorsDump({});
    EXPECT_EQ(page->getDumpText(), collected + "\nVendor String: AB\n");
}

TEST_F(DescriptorDumpTest, DisconnectionClearsTheDump)
{
    show(4.005f);
    start();
    // The dump text goes with the device.
    settings->deviceDisconnected();
    EXPECT_EQ(page->getDumpText(), "");
}

TEST_F(DescriptorDumpTest, CopyPutsTheWholeDumpOnTheClipboardAndSaysWhereToSendIt)
{
    show(4.005f);
    start();
    deliver(deviceDescriptor());
    ASSERT_TRUE(page->getCopyButton().isEnabled());
    // The clipboard is filled with other text first, so equality afterwards proves the copy
    // replaced it.
    juce::SystemClipboard::copyTextToClipboard("something else");
    page->getCopyButton().triggerClick();
    pumpUntil([&] { return !dumpHost.alerts.isEmpty(); }, 500);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), page->getDumpText());
    ASSERT_EQ(dumpHost.alerts.size(), 1);
    EXPECT_EQ(dumpHost.alerts[0],
              "I:Please paste clipboard into an email and send it to " + MidiController::getSupportEmail() +
                  "\n\nWe will check if we can find a way to make your device recognized");
}
