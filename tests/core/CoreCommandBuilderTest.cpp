/*
 * Drives the controller's sysex command builder, prepareMidiSysexWithCommandId, and compares the
 * frame it leaves in getOutgoingMessage with written-out bytes. SetUp connects product 2 with main
 * firmware 4.005 and device firmware 7.005, which fixes the product byte 0x22 and decides which
 * firmware-gated categories are allowed. Settings commands take their index from a per-category
 * queue filled by queueSettingIndex, so most tests queue before building. The later tests follow a
 * built frame into the window's started list, the command in flight and answer recognition.
 */
#include "support/ControllerFixture.h"
#include "support/Frames.h"

using namespace SettingCategory;
using testing_support::FakeHost;

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies the whole raw message with F0 and F7 included, so indices match the frame as sent: index
// 5 is the product byte.
Bytes frameOf(const juce::MidiMessage& m)
{
    return Bytes(m.getRawData(), m.getRawData() + m.getRawDataSize());
}

class CommandBuilder : public testing_support::ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        connectMain(2, 4.005f, 7.005f);
    }
    // Builds one command, checks the builder's return code (0 on success) and returns the outgoing
    // frame. When a build is refused, that frame is whatever was built last, which
    // RefusalsAndEmptyQueues relies on.
    Bytes build(uint8_t type, uint8_t kind, int expectedResult = 0, const uint32_t* words = nullptr,
                uint8_t n = 0)
    {
        EXPECT_EQ(mc->prepareMidiSysexWithCommandId(type, kind, words, n), expectedResult);
        return frameOf(mc->getOutgoingMessage());
    }
};
} // namespace

// The checksum is the low seven bits of the sum from the type byte onward: System 2 gives 0+2 = 2,
// and Firmware 6 gives 4+6 = 0x0A.
TEST_F(CommandBuilder, FixedCommandsWithTheirChecksums)
{
    EXPECT_EQ(build(System, 2), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x00, 0x02, 0x02, 0xF7}));
    EXPECT_EQ(build(System, 6), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x00, 0x06, 0x06, 0xF7}));
    EXPECT_EQ(build(Query, 0), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x01, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(build(Query, 1), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x01, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(build(Firmware, 0), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x04, 0x00, 0x04, 0xF7}));
    EXPECT_EQ(build(Firmware, 6), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x04, 0x06, 0x0A, 0xF7}));
}

TEST_F(CommandBuilder, FirmwareAddressAndRowCommands)
{
    const uint32_t address = 0x12345678;
    EXPECT_EQ(build(Firmware, 3, 0, &address, 1),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x04, 0x03, 0x08, 0x67, 0x0A, 0x0D, 0x09,
                     (uint8_t)((4 + 3 + 0x08 + 0x67 + 0x0A + 0x0D + 0x09) & 0x7F), 0xF7}));
    // An empty row: 9 data bytes, the checksum covers type, kind and the count 0.
    const auto empty = build(Firmware, 4, 0, nullptr, 0);
    EXPECT_EQ(empty, (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x04, 0x04, 0x00, 0x08, 0xF7}));
    // The data size leaves out F0 and F7, and each word in a row adds five bytes to these 9.
    EXPECT_EQ(mc->getOutgoingMessage().getSysExDataSize(), 9);

    std::vector<uint32_t> row(64, 0xFFFFFFFF);
    build(Firmware, 4, 0, row.data(), 64);
    // 64 words is the largest row accepted, giving 5 × 64 + 9 = 329 data bytes; 65 words is
    // refused with BuildFailure.
    EXPECT_EQ(mc->getOutgoingMessage().getSysExDataSize(), 5 * 64 + 9);
    build(Firmware, 4, Result::BuildFailure, row.data(), 65);

    // fwAddress is cleared first so that the erase build can be seen to set it.
    mc->fwAddress = 0;
    build(Firmware, 1);
    EXPECT_EQ(mc->fwAddress, 0x3000u); // erase starts at the application start of product 2
}

TEST_F(CommandBuilder, ReadAndWriteTakeTheFirstQueuedEntry)
{
    // Two entries are queued and the build takes index 3, the first one. The count byte 01 comes
    // before it, giving checksum 2+0+1+3 = 6.
    mc->queueSettingIndex(Router, 3);
    mc->queueSettingIndex(Router, 1);
    EXPECT_EQ(build(Read, Router),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x02, 0x00, 0x01, 0x03, 0x06, 0xF7}));

    // The write still takes queued index 3, so building the read did not use up the entry.
    mc->snvSettings.router[0][3] = 0x12345678;
    EXPECT_EQ(build(Write, Router),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x00, 0x01, 0x03, 0x08, 0x67, 0x0A, 0x0D, 0x09,
                     (uint8_t)((3 + 0 + 1 + 3 + 0x08 + 0x67 + 0x0A + 0x0D + 0x09) & 0x7F), 0xF7}));

    // The payload comes from the current preset.
    mc->setCurrentPreset(2);
    // filterChannels is indexed by preset and then by entry. 0xABCD goes out in the three-byte
    // 16-bit form 01 73 55, not as a five-byte word.
    mc->snvSettings.filterChannels[2][3] = 0xABCD;
    mc->queueSettingIndex(FilterChannels, 3);
    EXPECT_EQ(build(Write, FilterChannels),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x22, 0x03, 0x01, 0x01, 0x03, 0x01, 0x73, 0x55,
                     (uint8_t)((3 + 1 + 1 + 3 + 0x01 + 0x73 + 0x55) & 0x7F), 0xF7}));
}

TEST_F(CommandBuilder, DataLengthOfEveryWriteCategory)
{
    // Each write here has index 0. Every read is 10 data bytes, and a one-word category such as
    // Router is 15, one five-byte word more.
    const struct
    {
        uint8_t category;
        int dataLength;
    } cases[] = {{Router, 15},        {FilterChannels, 13}, {FilterStatus, 15}, {Mapper, 40},
                 {PresetSetting, 15}, {TrsType, 15},        {Sync24, 15},       {PresetNames, 30},
                 {UsbDevPorts, 20},   {PowerDown, 15},      {UserCurves, 170},  {UsbProductName, 40}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE((int)c.category);
        mc->queueSettingIndex(c.category, 0);
        ASSERT_EQ(mc->prepareMidiSysexWithCommandId(Write, c.category), 0);
        EXPECT_EQ(mc->getOutgoingMessage().getSysExDataSize(), c.dataLength);
        ASSERT_EQ(mc->prepareMidiSysexWithCommandId(Read, c.category), 0);
        EXPECT_EQ(mc->getOutgoingMessage().getSysExDataSize(), 10);
    }
}

TEST_F(CommandBuilder, ReservationValueFormFollowsFirmware)
{
    mc->snvSettings.usbPortReservation[1] = {0x0A1B2C3D, 0x0105};
    mc->queueSettingIndex(UsbPortReservation, 1);
    mc->firmwareVersion = 3.305f; // "3.3"
    // At 3.3 the value is one byte after the key word, so 10 + 5 + 1 = 16. At 3.4 it takes the
    // three-byte 16-bit form, giving 18.
    const auto oneByte = build(Write, UsbPortReservation);
    EXPECT_EQ(mc->getOutgoingMessage().getSysExDataSize(), 16);
    EXPECT_EQ(oneByte[15], 0x05); // the value's low seven bits
    mc->firmwareVersion = 3.405f;
    build(Write, UsbPortReservation);
    EXPECT_EQ(mc->getOutgoingMessage().getSysExDataSize(), 18);
}

TEST_F(CommandBuilder, UsbProductNameIsAddressedToTheDeviceSideController)
{
    mc->queueSettingIndex(UsbProductName, 0);
    const auto frame = build(Write, UsbProductName);
    // 0x23 is the product byte the catalogue lists for id 8, not the 0x22 of the connected product
    // 2.
    EXPECT_EQ(frame[5], 0x23);
}

TEST_F(CommandBuilder, RefusalsAndEmptyQueues)
{
    const auto before = frameOf(mc->getOutgoingMessage());
    // Lfo has no read or write, and category 14, type 5 and the listed System, Query and Firmware
    // kinds are refused as well.
    build(Read, Lfo, Result::NoSuchCommand);
    build(Write, Lfo, Result::NoSuchCommand);
    build(Read, 14, Result::NoSuchCommand);
    build(System, 3, Result::NoSuchCommand);
    build(Query, 2, Result::NoSuchCommand);
    build(Firmware, 2, Result::NoSuchCommand);
    build(Firmware, 5, Result::NoSuchCommand);
    build(Firmware, 8, Result::NoSuchCommand);
    build(5, 0, Result::NoSuchCommand);
    EXPECT_EQ(frameOf(mc->getOutgoingMessage()), before); // nothing new was built

    // With an empty queue, these categories have nothing to send.
    for (uint8_t c : {Router, FilterChannels, FilterStatus, Mapper, PresetNames, UsbDevPorts,
                      UsbPortReservation, UserCurves, UsbProductName})
        build(Write, c, Result::NothingToSend);
    for (uint8_t c : {PresetSetting, TrsType, Sync24, PowerDown})
        build(Write, c); // always index 0, no queue needed

    mc->queueSettingIndex(Router, 0);
    // A queued entry is still refused while disconnected, and again while upgrade state 2 is set.
    mc->setConnected(false);
    build(Read, Router, Result::NothingToSend);
    mc->setConnected(true);
    mc->setFwUpgradeState(2);
    build(Read, Router, Result::NothingToSend);
}

TEST_F(CommandBuilder, FirmwareGatesAtTheirThresholds)
{
    // Each gate refuses with 115 just below its threshold. Preset names need main firmware 2.75,
    // user curves need 3.85, and the USB name needs both main 0.1 and device 6.95.
    const struct
    {
        uint8_t category;
        float main, device;
        int expected;
    } cases[] = {
        {PresetNames, 2.75f, 7.0f, 0},       {PresetNames, 2.745f, 7.0f, 115},
        {UserCurves, 3.85f, 7.0f, 0},        {UserCurves, 3.845f, 7.0f, 115},
        {UsbProductName, 0.1f, 6.95f, 0},    {UsbProductName, 0.1f, 6.945f, 115},
        {UsbProductName, 0.095f, 7.0f, 115},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String((int)c.category) + " " + juce::String(c.main) + " " +
                     juce::String(c.device));
        // Clears the queues so that each case starts with a single queued entry.
        mc->resetListOfSettingsAndInputsToReadWrite();
        mc->firmwareVersion = c.main;
        mc->deviceFirmwareVersion = c.device;
        mc->queueSettingIndex(c.category, 0);
        EXPECT_EQ(mc->prepareMidiSysexWithCommandId(Read, c.category), c.expected);
    }
    mc->firmwareVersion = 4.005f;
    mc->deviceFirmwareVersion = 7.005f;
    mc->changeSelectedProduct(8); // only a main product has a USB name to address
    mc->queueSettingIndex(UsbProductName, 0);
    EXPECT_EQ(mc->prepareMidiSysexWithCommandId(Write, UsbProductName), Result::NothingToSend);
}

TEST_F(CommandBuilder, EntriesTheProductCannotHoldAreDropped)
{
    mc->queueSettingIndex(Router, 200); // product 2 has 11 ports
    mc->queueSettingIndex(Router, 4);
    const auto frame = build(Read, Router);
    // frame[9] is the index byte. 200 exceeds product 2's 3 MIDI plus 8 USB ports from the
    // catalogue, so it is dropped and 4 is built; 4 then stays queued.
    EXPECT_EQ(frame[9], 4);
    EXPECT_EQ(mc->getNextInputIndexToReadWriteForSetting(Router), 4);
}

TEST_F(CommandBuilder, ReportsEachBuiltEntryToTheWindow)
{
    mc->queueSettingIndex(Router, 5);
    build(Read, Router);
    mc->queueSettingIndex(UsbDevPorts, 3);
    build(Read, UsbDevPorts);
    build(Write, UsbDevPorts);
    build(Write, TrsType);
    build(Read, UserCurves, Result::NothingToSend); // nothing built, nothing reported
    build(System, SystemKind::StartReports);        // only settings entries are reported
    // host.started gets one entry per successful settings build, given as type, category and
    // index, and TrsType's write is recorded with index 0.
    EXPECT_EQ(host.started,
              (std::vector<FakeHost::Entry>{
                  {Read, Router, 5}, {Read, UsbDevPorts, 3}, {Write, UsbDevPorts, 3}, {Write, TrsType, 0}}));
}

TEST_F(CommandBuilder, OnlyASentFrameBecomesTheCommandInFlight)
{
    openPorts();
    // 0xFF is the value before any frame has been sent.
    EXPECT_EQ(mc->getLastCommandType(), 0xFF);
    build(Query, 1);
    EXPECT_EQ(mc->getLastCommandType(), 0xFF); // built, not sent
    // Sending the built frame, with a time-out of 4.0, is what makes it the command in flight.
    mc->sendMidiDataWithTimeOutAsync(4.0f);
    EXPECT_EQ(mc->getLastCommandType(), Query);
    EXPECT_EQ(mc->getLastCommandKind(), 1);

    // A write waits for its acknowledgement; a build that fails meanwhile changes nothing, so the
    // acknowledgement is still taken as the answer: it ends the write and disarms the time-out.
    mc->queueSettingIndex(Router, 0);
    ASSERT_EQ(mc->sendCommand(Write, Router), Result::Ok);
    // 3.805 is below the 3.85 user-curve gate, so this write build is refused.
    mc->firmwareVersion = 3.805f;
    mc->queueSettingIndex(UserCurves, 0);
    build(Write, UserCurves, Result::NothingToSend);
    build(Read, Lfo, Result::NoSuchCommand);
    EXPECT_EQ(mc->getLastCommandType(), Write);
    EXPECT_EQ(mc->getLastCommandKind(), Router);
    mc->clearQueueRow(UserCurves);
    // The acknowledgement carries product byte 0x22 and category Router, matching the write in
    // flight.
    deliver(testing_support::writeAck(0x22, Router, 1, 0));
    EXPECT_FALSE(mc->isAnswerTimerRunning());
    EXPECT_FALSE(mc->isWaitingForAnswer());
    EXPECT_EQ(host.finished, (std::vector<FakeHost::Ending>{{Write, Router, 0}}));
}

TEST_F(CommandBuilder, RecognisesAnswerFrames)
{
    // Type byte 0x42 is Read with the 0x40 answer bit set, and the check returns the frame's
    // product byte, here 0x2A.
    const uint8_t answer[] = {0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x42, 0x00, 0x00, 0xF7};
    EXPECT_EQ(mc->checkIfOrvSysex(answer, sizeof(answer)), 0x2A);
    uint8_t command[sizeof(answer)];
    std::memcpy(command, answer, sizeof(answer));
    // Without the answer bit the frame is a command and not an answer, so the check gives -1.
    command[6] = 0x02;
    EXPECT_EQ(mc->checkIfOrvSysex(command, sizeof(command)), -1);
    command[6] = 0x42;
    // A wrong maker-id byte also gives -1.
    command[2] = 0x22;
    EXPECT_EQ(mc->checkIfOrvSysex(command, sizeof(command)), -1);
}
