/*
 * Drives the controller's parser end to end. Each test delivers or injects SysEx frames built by
 * identification() and answer(), then checks three things: the settings the controller stored, the
 * frame it sent next, and what the fake host recorded. The Parser fixture opens the ports in
 * SetUp, so every test starts with the ports open and nothing sent. Answers that end an exchange
 * are recorded in host.finished and host.finishedCodes with a numeric code. Frames nobody asked
 * for that get refused are recorded only in host.refusedCodes. In a sent frame, byte 6 is the
 * command type, byte 7 the category and byte 9 the entry index.
 */
#include "support/ControllerFixture.h"
#include "support/Frames.h"

using namespace SettingCategory;
using namespace testing_support;

namespace
{
class Parser : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The ports are opened after the base setup, so every test below can send and receive
        // without opening them itself.
        openPorts();
    }
};
} // namespace

TEST_F(Parser, DeviceSideIdentificationStoresVersionsSerialAndWaitsForTheFirmwareCheck)
{
    // Reported id 0x2B selects product 12 here. Version 7, 1 becomes the text "7.1" and the float
    // 7.105, that is major + minor / 10 + 0.005.
    deliver(identification(0x2B, 7, 1, 0x2B));
    pumpFor(20);
    EXPECT_EQ(mc->isConnected(), true);
    EXPECT_EQ(mc->getSelectedProduct(), 12);
    EXPECT_EQ(mc->hostFirmwareText, "7.1");
    EXPECT_FLOAT_EQ(mc->firmwareVersion.asFloat(), 7.105f);
    EXPECT_EQ(mc->deviceFirmwareText, "7.1");
    EXPECT_FLOAT_EQ(mc->deviceFirmwareVersion.asFloat(), 7.105f);
    EXPECT_EQ(mc->serialNumber, "0123456789ABCDEF0000002A");
    EXPECT_EQ(mc->deviceName, "ZarnMIDI-Pro");
    ASSERT_FALSE(host.infos.isEmpty());
    EXPECT_EQ(host.infos[host.infos.size() - 1],
              "ZarnMIDI-Pro\nDevice Firmware: V7.1\nSerial: 0123456789ABCDEF0000002A");
    // A device-side controller asks for one catalogue check, in mode 1 for product 12, and waits
    // instead of starting a read.
    EXPECT_TRUE(host.statuses.contains("Waiting for firmware check..."));
    ASSERT_EQ(host.catalogueChecks.size(), 1u);
    EXPECT_EQ(host.catalogueChecks[0].mode, 1);
    EXPECT_EQ(host.catalogueChecks[0].product, 12);
    EXPECT_TRUE(ports->sent.empty()); // nothing is read from a device-side controller
}

TEST_F(Parser, MainIdentificationStartsTheFullRead)
{
    mc->deviceFirmwareText = "7.1";
    deliver(identification(0x22, 3, 8, 0xFF)); // 0xFF keeps the selected product
    EXPECT_EQ(mc->getSelectedProduct(), 255);
    // With product 2 selected, the matching 0x22 identification counts as a main controller, and
    // its answer sends the first frame of the full read.
    mc->changeSelectedProduct(2);
    deliver(identification(0x22, 3, 8, 0x22));
    EXPECT_FLOAT_EQ(mc->firmwareVersion.asFloat(), 3.805f);
    EXPECT_EQ(mc->deviceFirmwareText, "7.1"); // a main controller does not touch the device-side version
    EXPECT_EQ(host.infos[host.infos.size() - 1],
              "TavoMIDI Pro\nDevice Firmware: V7.1\nHost Firmware: V3.8\nSerial: 0123456789ABCDEF0000002A");
    const auto sent = lastSent();
    // The full read opens with a 12-byte Read request for PresetSetting.
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[6], Read);
    EXPECT_EQ(sent[7], PresetSetting);
}

TEST_F(Parser, OldFirmwareBlocksReading)
{
    mc->changeSelectedProduct(2);
    // Firmware 0.5 is too old: the identification stops at the alert and status, and no read frame
    // goes out.
    deliver(identification(0x22, 0, 5, 0x22));
    pumpFor(20);
    EXPECT_TRUE(host.statuses.contains("Firmware must be updated"));
    EXPECT_TRUE(
        host.alerts.contains("I:This software version is not compatible with the connected product firmware"
                             "\n\nFirmware must be updated"));
    EXPECT_TRUE(ports->sent.empty());
}

TEST_F(Parser, BootloaderNames)
{
    const struct
    {
        uint8_t reported;
        const char* name;
    } cases[] = {{0x22, "ORV TavoMIDI-Pro Bootloader"},
                 {0x2B, "ORV ZarnMIDI-Pro-DEV Bootloader"},
                 {0x30, "Unknown product ! Please select one in Settings panel"}};
    for (const auto& c : cases)
    {
        // Device id 0x00 marks a bootloader identification. The name comes from the reported
        // product, the controller stays disconnected, and the catalogue check uses mode 0.
        deliver(identification(0x00, 1, 2, c.reported));
        pumpFor(10);
        EXPECT_EQ(mc->isConnected(), false);
        EXPECT_EQ(mc->deviceName, c.name);
        EXPECT_TRUE(host.statuses.contains("Bootloader connected"));
        EXPECT_EQ(host.catalogueChecks.back().mode, 0);
    }
}

TEST_F(Parser, ProductOneAsksForTheLumaCoreBeforeReading)
{
    mc->changeSelectedProduct(1);
    deliver(identification(0x1F, 3, 0, 0x1F));
    // Product 1 does not read straight away: it first sends this query and waits for the answer.
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x1F, 0x01, 0x01, 0x02, 0xF7}));
    // Only the answer to that query sets lumaCorePresent and lets the Read frames start.
    deliver(answer(0x1F, Query, 1, {0x00, 0x01, 0x00}));
    EXPECT_TRUE(mc->lumaCorePresent);
    EXPECT_EQ(lastSent()[6], Read);
}

TEST_F(Parser, RejectedAnswersEndTheExchangeAndChangeNothing)
{
    connectMain(2, 3.305f); // 8 USB + 3 MIDI ports
    mc->snvSettings.router[0][0] = 0x55;

    const struct
    {
        uint8_t type, category;
        Bytes frame;
        int code;
    } cases[] = {
        {Read, Router, answer(0x22, Read, Router, cat({{0x01, 11}, word(1)})),
         124}, // index = USB + MIDI ports
        {Read, Router, answer(0x22, Read, Router, cat({{0x02, 0}, word(1)})), 124}, // wrong count
        {Read, Router, answer(0x22, Read, Router, cat({{0x01, 0}, word(1), {0x00}})),
         125}, // one byte too long
        {Read, UsbPortReservation,
         answer(0x22, Read, UsbPortReservation, cat({{0x02, 0}, word(1), {0, 0, 0}})),
         125}, // 16-bit form at 3.3
        {Write, SettingCategory::Mapper, answer(0x22, Write, SettingCategory::Mapper, {0x06, 16}),
         124}, // product 2 has 16 mappers
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        mc->queueSettingIndex(c.category, 0);
        mc->queueSettingIndex(FilterStatus, 4); // more of the exchange still to come
        // Every case ends the exchange with its code, even though a FilterStatus entry is still
        // queued behind the failing one.
        ASSERT_EQ(mc->sendCommand(c.type, c.category), Result::Ok);
        deliver(c.frame);
        ASSERT_FALSE(host.finished.empty());
        EXPECT_EQ(host.finished.back(), (FakeHost::Ending{c.type, c.category, c.code}));
        // The exchange is over: nothing waits, no time-out reports it again, and with the queues
        // empty the connection timer sees the link idle (an unplug is noticed).
        EXPECT_FALSE(mc->isAnswerTimerRunning());
        EXPECT_FALSE(mc->isWaitingForAnswer());
        EXPECT_EQ(mc->getNextSettingIndexToReadWrite(), kQueueEmpty);
    }
    mc->queueSettingIndex(Router, 0);
    ASSERT_EQ(mc->sendCommand(Read, Router), Result::Ok);
    auto bad = answer(0x22, Read, Router, cat({{0x01, 0}, word(1)}));
    // Corrupting the byte just before the closing 0xF7 yields code 126. The router word set before
    // the loop is left at 0x55.
    bad[bad.size() - 2] ^= 0x01;
    deliver(bad);
    EXPECT_EQ(host.finishedCodes.back(), 126);
    EXPECT_EQ(mc->snvSettings.router[0][0], 0x55u);
    EXPECT_EQ(host.finishedCodes.size(), 6u); // each failure shown once
    EXPECT_TRUE(host.refusedCodes.empty());
}

TEST_F(Parser, RefusedFramesNobodyAskedForLeaveTheExchangeInFlightAlone)
{
    connectMain(2, 3.305f);
    mc->queueSettingIndex(Router, 0);
    mc->queueSettingIndex(Router, 1);
    ASSERT_EQ(mc->sendCommand(Read, Router), Result::Ok);

    // Three frames nobody asked for arrive while the Router read is in flight: a Read answer for
    // another category, an empty Query 5, and a Query 2 for host slot 16, one past product 2's
    // slots 0 to 15.
    deliver(answer(0x22, Read, Lfo, {0x01, 0x00}));
    deliver(answer(0x22, Query, 5, {}));
    deliver(answer(0x22, Query, 2, cat({{0x00, 16}, word(0xFFFFFFFF)}))); // 2 x 8 host slots
    // Unsolicited frames only add refused codes (127 twice, then 124 for the index). The Router
    // read keeps its timer and both queued entries.
    EXPECT_EQ(host.refusedCodes, (std::vector<int>{127, 127, 124}));
    EXPECT_TRUE(host.finished.empty());
    EXPECT_TRUE(mc->isAnswerTimerRunning());
    EXPECT_EQ(mc->getQueuedEntries(Router), (std::vector<uint8_t>{0, 1}));

    deliver(answer(0x22, Read, Router, cat({{0x01, 0}, word(9)})));
    // The awaited answer is still accepted after the refusals, stored, and followed by the next
    // queued entry.
    EXPECT_EQ(mc->snvSettings.router[0][0], 9u);
    EXPECT_EQ(lastSent()[9], 1); // the read goes on with the next entry
}

TEST_F(Parser, RouterIndexBoundShowsOnTheStatusLineThroughTheHost)
{
    connectMain(2, 3.305f);
    mc->queueSettingIndex(Router, 10);
    ASSERT_EQ(mc->sendCommand(Read, Router), Result::Ok);
    deliver(answer(0x22, Read, Router, cat({{0x01, 11}, word(1)})));
    ASSERT_FALSE(host.finishedCodes.empty());
    // Code 124 is formatted as upper-case hex, 7C.
    EXPECT_EQ(juce::String::toHexString(host.finishedCodes.back()).toUpperCase(), "7C");
}

TEST_F(Parser, ReadAnswersFillTheCurrentPresetAndChainToTheNextEntry)
{
    connectMain(6, 4.005f);
    mc->setCurrentPreset(3);
    mc->queueSettingIndex(Router, 43);
    mc->queueSettingIndex(FilterStatus, 87);
    // prepareMidiSysexWithCommandId returns 0 when the frame is built; the send that follows
    // starts the exchange with a time-out.
    ASSERT_EQ(mc->prepareMidiSysexWithCommandId(Read, Router), 0);
    mc->sendMidiDataWithTimeOutAsync(4.0f);

    // Answers are stored in the current preset, 3, and preset 0 stays untouched. The next queued
    // entry, FilterStatus 87, is requested at once.
    deliver(answer(0x2A, Read, Router, cat({{0x01, 43}, word(0xDEADBEEF)})));
    EXPECT_EQ(mc->snvSettings.router[3][43], 0xDEADBEEFu);
    EXPECT_EQ(mc->snvSettings.router[0][43], 0u);
    auto next = lastSent();
    EXPECT_EQ(next[7], FilterStatus);
    EXPECT_EQ(next[9], 87);

    deliver(answer(0x2A, Read, FilterStatus, cat({{0x01, 87}, word(0x1234)})));
    EXPECT_EQ(mc->snvSettings.filterStatus[3][87], 0x1234u);
    EXPECT_EQ(mc->snvSettings.filterStatus[4][0], 0u); // the highest direction stays inside its preset
    // The read is complete: the product is asked to start reporting, once.
    EXPECT_EQ(lastSent(), (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, 0x2A, 0x00, 0x06, 0x06, 0xF7}));
    EXPECT_TRUE(mc->areReportsStarted());
}

TEST_F(Parser, PresetSettingWithBit31ReReadsTheWholeImage)
{
    connectMain(2, 3.305f);
    mc->queueSettingIndex(PresetSetting, 0);
    ASSERT_EQ(mc->prepareMidiSysexWithCommandId(Read, PresetSetting), 0);
    // Bit 31 of the answered word triggers the restart. The stored value has that bit cleared
    // (0x80004300 gives 0x4300), and the current preset stays 0.
    deliver(answer(0x22, Read, PresetSetting, cat({{0x01, 0x00}, word(0x80004300)})));
    EXPECT_EQ(mc->snvSettings.presetSetting, 0x4300u);
    EXPECT_EQ(mc->getCurrentPreset(), 0);
    EXPECT_FALSE(mc->isPresetChanged());
    const auto sent = lastSent();
    EXPECT_EQ(sent[6], Read);
    EXPECT_EQ(sent[7], PresetSetting); // the whole read starts again
    // The restart also puts the Router input index back to 0.
    EXPECT_EQ(mc->getNextInputIndexToReadWriteForSetting(Router), 0);

    // A preset number the product cannot have is refused.
    deliver(answer(0x22, Read, PresetSetting, cat({{0x01, 0x00}, word(0x0000001F)})));
    EXPECT_EQ(host.finishedCodes.back(), 124);
    EXPECT_EQ(mc->getCurrentPreset(), 0);
}

TEST_F(Parser, DescriptorTextsAndBytes)
{
    connectMain(6, 4.005f);
    // n = 5 nibble bytes: "AB" and a half pair giving 'C' (0x43 would need a high nibble: 0x03 alone).
    deliver(answer(0x2A, Query, 6, {0x05, 0x00, 0x01, 0x04, 0x02, 0x04, 0x03}));
    // Each character takes two bytes, low nibble first: 0x01, 0x04 give 0x41 'A'. The odd fifth
    // byte 0x03 gives character 0x03 on its own.
    EXPECT_EQ(host.dump, "\nVendor String: AB\x03\n");
    host.dump = {};
    Bytes body{0x18, 0x00};
    for (int i = 0; i < 12; ++i)
    {
        body.push_back((uint8_t)(i & 0x0F));
        body.push_back(0x01);
    }
    // 0x18 announces 24 nibble bytes, which decode to 12 values 0x10 to 0x1B. The dump breaks
    // after the tenth value, 0x19, and opens the configuration section after the twelfth.
    deliver(answer(0x2A, Query, 3, body));
    EXPECT_TRUE(host.dump.startsWith("\n\nDevice descriptor:\n\n0x10, 0x11, "));
    EXPECT_TRUE(host.dump.contains("0x19, \n0x1A, 0x1B, \n\nConfiguration descriptor:\n\n"));
}

TEST_F(Parser, DeviceReportLayoutsAndBounds)
{
    connectMain(6, 3.405f);
    // The 46-byte report used at firmware 3.4: a leading word, groups of small fields, a 16-byte
    // zero-padded name and a final word. Each field is checked below.
    Bytes d = cat({word(7),
                   {0x03, 0x00, 0x01, 0x00, 0x04, 0x00},
                   {0x02, 0x00, 0x01, 0x00},
                   {0x02, 0x00, 0x01, 0x00},
                   {0x01, 0x01},
                   {0x00, 0x04, 0x00, 0x04}});
    const char* name = "KeyStation";
    for (int i = 0; i < 16; ++i)
        d.push_back(i < 10 ? (uint8_t)name[i] : 0);
    d = cat({d, word(0x0A1B2C3D)});
    ASSERT_EQ(d.size(), 46u);
    // The header {0x00, 5} addresses host slot 5 of connectedUsbDevInfos.
    deliver(answer(0x2A, Query, 2, cat({{0x00, 5}, d})));
    const auto& r = mc->connectedUsbDevInfos[5];
    EXPECT_EQ(r.devId, 7);
    EXPECT_EQ(r.hubPort, 3);
    EXPECT_EQ(r.hubId, 1);
    EXPECT_EQ(r.hubNbPorts, 4);
    EXPECT_EQ(r.cnInUsed, 2);
    EXPECT_EQ(r.cnOutUsed, 1);
    EXPECT_EQ(r.cnInReal, 2);
    EXPECT_EQ(r.cnOutReal, 1);
    EXPECT_EQ(r.cableIdx, 1);
    EXPECT_EQ(r.similarDevIdx, 1);
    EXPECT_EQ(r.epSizeIn, 0x40);
    EXPECT_EQ(r.epSizeOut, 0x40);
    EXPECT_STREQ(r.name, "KeyStation");
    EXPECT_EQ(r.vidPid, 0x0A1B2C3Du);

    deliver(answer(0x2A, Query, 2, cat({{0x00, 5}, word(0xFFFFFFFF)}))); // the slot empties
    EXPECT_FALSE(mc->isUsbDevAtUsbIdxConnected(5));

    deliver(answer(0x2A, Query, 2, cat({{0x00, 48}, word(0xFFFFFFFF)}))); // 2 x 24 host slots
    EXPECT_EQ(host.refusedCodes.back(), 124);
    deliver(answer(0x2A, Query, 2, cat({{0x00, 5}, Bytes(41, 0)}))); // the 2.85 length at 3.4
    EXPECT_EQ(host.refusedCodes.back(), 125);
}

TEST_F(Parser, ForeignFramesNeverReachTheParser)
{
    connectMain(2, 3.305f);
    mc->queueSettingIndex(Router, 0);
    mc->snvSettings.router[0][0] = 0;
    const auto good = answer(0x22, Read, Router, cat({{0x01, 0}, word(9)}));
    auto otherMaker = good;
    // Each copy of the good answer changes one thing: the input it comes from, the maker byte, the
    // type byte (now without its answer bit), or the product byte (set to 0xFF). None of them
    // stores a value or yields any code.
    otherMaker[2] = 0x22;
    auto noAnswerBit = good;
    noAnswerBit[6] = Read;
    auto productFF = good;
    productFF[5] = 0xFF;
    ports->inject(good, "another-input");
    ports->inject(otherMaker);
    ports->inject(noAnswerBit);
    ports->inject(productFF);
    pumpFor(30);
    EXPECT_EQ(mc->snvSettings.router[0][0], 0u);
    EXPECT_TRUE(host.finishedCodes.empty());
    EXPECT_TRUE(host.refusedCodes.empty());
    deliver(good);
    // Only the unmodified frame on the controller's own input gets parsed.
    EXPECT_EQ(mc->snvSettings.router[0][0], 9u);
}

TEST_F(Parser, AFullReceiveRingDropsNewFramesInsteadOfOverwriting)
{
    connectMain(6, 4.005f);
    for (int i = 0; i < 44; ++i)
        mc->queueSettingIndex(Router, (uint8_t)i);
    // 65 answers arrive before the message thread runs: the 65th finds no free slot.
    for (int i = 0; i < 65; ++i)
        ports->inject(answer(0x2A, Read, Router, cat({{0x01, (uint8_t)(i % 44)}, word((uint32_t)i + 1)})));
    EXPECT_EQ(mc->getDroppedFrameCount(), 1);
    pumpFor(100);
    // Router entry 0 receives frames 0 and 44 (i % 44 == 0). Frame 44 carries 44 + 1 = 45 and
    // comes last; the dropped frame 64 was for entry 20.
    EXPECT_EQ(mc->snvSettings.router[0][0], 45u); // slot 0 kept the 45th frame
    // The loss is also reported on the status line once the frames are handled.
    EXPECT_TRUE(host.statuses.contains("Receive buffer full: a message from the device was lost"));
}

TEST_F(Parser, TimeOutIsReportedOnceAndTheNextReadStartsClean)
{
    connectMain(2, 3.305f);
    mc->readAllWholeSettingsFromConnectedDevice();
    EXPECT_TRUE(mc->isAnswerTimerRunning());
    mc->answerTimerExpired();
    mc->answerTimerExpired(); // a second expiry finds nothing waiting
    pumpFor(20);
    // The time-out gives exactly one alert and one finished code, 118, and it empties the queue.
    EXPECT_EQ(host.alerts.size(), 1);
    EXPECT_EQ(host.alerts[0], "I:Sysex Timeout\nNo answer received from the connected device");
    EXPECT_EQ(host.finishedCodes, std::vector<int>{118});
    EXPECT_EQ(mc->getNextSettingIndexToReadWrite(), kQueueEmpty);

    // After the time-out, a new full read starts over from PresetSetting with the Router index at
    // 0.
    mc->readAllWholeSettingsFromConnectedDevice();
    const auto sent = lastSent();
    EXPECT_EQ(sent[7], PresetSetting);
    EXPECT_EQ(mc->getNextInputIndexToReadWriteForSetting(Router), 0);
}

TEST_F(Parser, AReportArrivingWhileAnAnswerIsAwaitedKeepsTheTimeOutArmed)
{
    connectMain(6, 4.005f);
    mc->queueSettingIndex(Router, 0);
    ASSERT_EQ(mc->prepareMidiSysexWithCommandId(Read, Router), 0);
    mc->sendMidiDataWithTimeOutAsync(4.0f);

    deliver(answer(0x2A, Query, 2, cat({{0x00, 3}, word(0xFFFFFFFF)}))); // an empty host slot
    pumpFor(20);
    // A Query 2 report for a host slot is handled without ending the pending Router read or
    // stopping its timer.
    EXPECT_TRUE(mc->isAnswerTimerRunning());
    EXPECT_TRUE(mc->isWaitingForAnswer());

    deliver(answer(0x2A, Read, Router, cat({{0x01, 0}, word(5)})));
    EXPECT_EQ(lastSent()[7], SystemKind::StartReports); // the read went on to its end
    EXPECT_EQ(mc->snvSettings.router[0][0], 5u);
}

TEST_F(Parser, CommandsSentWhileParsingKeepTheirTimeOut)
{
    // The identification answer starts the full read from inside the parser.
    mc->changeSelectedProduct(2);
    mc->getConnectedDeviceTypeAndSerial();
    // This answer starts the full read from inside the parser, and that read must still arm the
    // answer timer.
    deliver(identification(0x22, 4, 1, 0x22));
    EXPECT_EQ(lastSent()[7], PresetSetting);
    EXPECT_TRUE(mc->isAnswerTimerRunning());
    EXPECT_TRUE(mc->isWaitingForAnswer());

    // A firmware step's answer sends the next step from inside the parser too.
    mc->cancelSysexExchange();
    mc->fwSize = 1024;
    mc->fwStartPauseMs = 0; // no settling pauses before START and ERASE here
    mc->fwErasePauseMs = 0;
    mc->setFwUpgradeState(0);
    mc->startContinueFwUpgrade();
    // The answer to START makes the parser send ERASE, again with the timer armed.
    deliver(answer(0x00, Firmware, FirmwareKind::Start, {0x00}));
    EXPECT_EQ(lastSent()[7], FirmwareKind::Erase);
    EXPECT_TRUE(mc->isAnswerTimerRunning());
    mc->setFwUpgradeState(0);
    mc->fwSize = 0;
}
