/*
 * Tests the simulated product's protocol: identification, reads and writes of stored blocks,
 * factory reset, device reports and host slots, injected faults, port naming and the bootloaders.
 * The fixture shares one virtual port backend between the SimulatedProduct and a Host callback
 * that gathers every incoming SysEx frame under a mutex. start builds the product and connect
 * opens its first port pair; exchange drops old frames, sends, waits until the product is idle and
 * takes what arrived. Tests that unplug the product or restart it into a bootloader call connect
 * again because the product then shows other devices. One test checks SimFactoryDefaults' image
 * directly.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include "BuildConfig.h"
#include "device/protocol/ProtocolTypes.h"
#include "sim/SimFactoryDefaults.h"
#include "sim/SimulatedProduct.h"

using namespace SettingCategory;

// The simulated product seen from a bare port pair: commands are written out as bytes here and
// answers are compared with the byte layouts, never with the tool's own builder or parser.
namespace
{
using Bytes = std::vector<uint8_t>;
// Build-configured manufacturer id, placed at positions 1 to 3 of every frame built here.
constexpr uint8_t kId[3] = {QZ_MANUFACTURER_ID_BYTES};

// A command frame: header, type, kind, the given bytes, checksum of positions 6.., F7.
Bytes command(uint8_t pb, uint8_t type, uint8_t kind, Bytes rest = {})
{
    // Position 4 is 0x0F and position 5 the product byte that picks the controller or bootloader
    // addressed; type and kind follow at 6 and 7, then count, index and payload when given.
    Bytes f = {0xF0, kId[0], kId[1], kId[2], 0x0F, pb, type, kind};
    f.insert(f.end(), rest.begin(), rest.end());
    unsigned sum = 0;
    for (size_t i = 6; i < f.size(); ++i)
        sum += f[i];
    // Masking to seven bits keeps the checksum a valid SysEx data byte; for the router write
    // answer below, 0x43 + 0x00 + 0x01 + 0x03 gives 0x47.
    f.push_back((uint8_t)(sum & 0x7F));
    f.push_back(0xF7);
    return f;
}

// An expected answer: header with product byte pb, then the bytes from position 6 on.
Bytes answer(uint8_t pb, Bytes fromType)
{
    // fromType must already end with the checksum and F7, as every expected answer here does.
    Bytes f = {0xF0, kId[0], kId[1], kId[2], 0x0F, pb};
    f.insert(f.end(), fromType.begin(), fromType.end());
    return f;
}

// Called on the backend's delivery thread, so frames is only touched under the lock.
struct Host : MidiPortCallback
{
    std::mutex lock;
    std::condition_variable cv;
    std::vector<Bytes> frames;

    void portMessageReceived(const juce::String&, const juce::MidiMessage& m) override
    {
        if (!m.isSysEx())
            return;
        // JUCE's getSysExData leaves out F0 and F7, so both are put back to compare whole frames.
        Bytes f = {0xF0};
        f.insert(f.end(), m.getSysExData(), m.getSysExData() + m.getSysExDataSize());
        f.push_back(0xF7);
        {
            std::lock_guard<std::mutex> g(lock);
            frames.push_back(std::move(f));
        }
        cv.notify_all();
    }

    std::vector<Bytes> take()
    {
        std::lock_guard<std::mutex> g(lock);
        // Swapping in an empty vector hands back every frame so far and starts the next batch
        // empty.
        return std::exchange(frames, {});
    }
};

class SimProductTest : public ::testing::Test
{
protected:
    std::shared_ptr<VirtualMidiPortBackend> backend = std::make_shared<VirtualMidiPortBackend>();
    std::unique_ptr<SimulatedProduct> sim;
    Host host;
    // in and out are declared after host and sim, so they are destroyed first and no callback
    // reaches a destroyed Host.
    std::unique_ptr<MidiInputPort> in;
    std::unique_ptr<MidiOutputPort> out;

    void start(SimProductConfig config)
    {
        // The old product is still alive while the new one is built unless the test reset it,
        // which is why the firmware loop below resets sim before each start.
        sim = std::make_unique<SimulatedProduct>(backend, std::move(config));
        connect();
    }

    static SimProductConfig product(int id, SimFirmwareVersion fw)
    {
        SimProductConfig c;
        c.productId = id;
        c.mainFirmware = fw;
        return c;
    }

    // Opens port 1 of whatever the product shows now.
    void connect()
    {
        // Old ports are closed first; after an unplug or a bootloader restart the product shows
        // different devices.
        in.reset();
        out.reset();
        const auto ins = backend->getInputDevices();
        const auto outs = backend->getOutputDevices();
        // Only the input list is checked; the output list is taken to have a first entry as well.
        ASSERT_FALSE(ins.isEmpty());
        in = backend->openInput(ins[0].identifier, &host);
        out = backend->openOutput(outs[0].identifier);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        in->start();
    }

    void send(const Bytes& f)
    {
        // createSysExMessage adds F0 and F7 itself, hence the pointer past F0 and the size without
        // both ends.
        out->sendMessageNow(juce::MidiMessage::createSysExMessage(f.data() + 1, (int)f.size() - 2));
    }

    // Everything the product sent in reply to f.
    std::vector<Bytes> exchange(const Bytes& f)
    {
        // Frames left from earlier steps are dropped so only replies to f come back, and waiting
        // for idle before taking lets the product finish answering.
        host.take();
        send(f);
        EXPECT_TRUE(sim->waitUntilIdle());
        return host.take();
    }

    Bytes single(const Bytes& f)
    {
        auto frames = exchange(f);
        EXPECT_EQ(frames.size(), 1u);
        // Returns an empty frame when nothing came, so the caller's comparison fails instead of
        // reading past an empty vector.
        return frames.empty() ? Bytes{} : frames.front();
    }

    // One input and two output cables: the outputs fill host In slots and the input an Out slot,
    // as ReportsFlowOnlyBetweenStartAndStop sees on product 2 with In slots 0 and 1 and Out slot
    // 8.
    static SimUsbDevice keyStation()
    {
        SimUsbDevice d;
        d.vendorId = 0x1234;
        d.productId = 0x5678;
        d.name = "KeyStation";
        d.cablesIn = 1;
        d.cablesOut = 2;
        d.epSizeIn = 64;
        d.epSizeOut = 32;
        return d;
    }
};

} // namespace

TEST_F(SimProductTest, BothControllersIdentifyThemselvesBehindOnePortPair)
{
    auto config = product(2, {3, 8});
    config.deviceFirmware = {7, 0};
    start(config);
    EXPECT_EQ(backend->getInputDevices()[0].name, "TavoMIDI-Pro MIDI 1");
    EXPECT_EQ(backend->getInputDevices().size(), 2);

    // Product 2 answers on 0x22 and 0x23, both reached through the same first port.
    EXPECT_EQ(single(command(0x22, Query, 0)),
              answer(0x22, {0x41, 0x00, 0x00, 0x08, 0x03, 0x02, 0x02, 0x08, 0x67, 0x0A, 0x0D, 0x09,
                            0x00, 0x6F, 0x1B, 0x2F, 0x4D, 0x0C, 0x53, 0x45, 0x47, 0x07, 0x57, 0xF7}));
    EXPECT_EQ(single(command(0x23, Query, 0)),
              answer(0x23, {0x41, 0x00, 0x00, 0x00, 0x07, 0x03, 0x02, 0x08, 0x67, 0x0A, 0x0D, 0x09,
                            0x00, 0x6F, 0x1B, 0x2F, 0x4D, 0x0C, 0x53, 0x45, 0x47, 0x07, 0x54, 0xF7}));
    // Bytes of no controller of this product get silence; with the two answered queries these five
    // make the seven logged commands, so log[2] is the first silent one, 0x00.
    for (uint8_t other : {0x00, 0x1F, 0x24, 0x2B, 0x7F})
        EXPECT_TRUE(exchange(command(other, Query, 0)).empty()) << (int)other;

    const auto log = sim->getCommands();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_TRUE(log[0].answered);
    EXPECT_EQ(log[1].productByte, 0x23);
    EXPECT_FALSE(log[2].answered);
}

TEST_F(SimProductTest, LumaCoreAnswerOfProductOne)
{
    auto config = product(1, {4, 0});
    config.lumaCoreFitted = true;
    start(config);
    // Checksum trace: 0x41 + 0x01 + 0x00 + 0x01 + 0x00 = 0x43.
    EXPECT_EQ(single(command(0x1F, Query, 1)), answer(0x1F, {0x41, 0x01, 0x00, 0x01, 0x00, 0x43, 0xF7}));
}

TEST_F(SimProductTest, ReadAnswersHaveTheLengthsOfTheCategoryTable)
{
    start(product(6, {4, 5}));
    struct Case
    {
        uint8_t category, count, index, pb;
        size_t length; // whole frame; F7 at length - 1
    };
    // A frame is ten bytes up to the index, the payload, checksum and F7; one router word thus
    // takes 17 - 12 = 5 payload bytes, and six mapper words take 30, giving 42.
    const Case cases[] = {
        {Router, 1, 43, 0x2A, 17},        {FilterChannels, 1, 87, 0x2A, 15},
        {FilterStatus, 1, 87, 0x2A, 17},  {Mapper, 6, 23, 0x2A, 42},
        {PresetSetting, 1, 0, 0x2A, 17},  {TrsType, 1, 0, 0x2A, 17},
        {Sync24, 1, 0, 0x2A, 17},         {PresetNames, 4, 11, 0x2A, 32},
        {UsbDevPorts, 2, 15, 0x2A, 22},   {UsbPortReservation, 2, 47, 0x2A, 20},
        {PowerDown, 1, 0, 0x2A, 17},      {UserCurves, 32, 3, 0x2A, 172},
        {UsbProductName, 6, 0, 0x2B, 42},
    };
    for (const auto& c : cases)
    {
        // Count and index follow the kind; the answer echoes type 0x42, category, count and index
        // at positions 6 to 9.
        const auto f = single(command(c.pb, Read, c.category, {c.count, c.index}));
        ASSERT_EQ(f.size(), c.length) << (int)c.category;
        EXPECT_EQ(f[5], c.pb);
        EXPECT_EQ(f[6], 0x42);
        EXPECT_EQ(f[7], c.category);
        EXPECT_EQ(f[8], c.count);
        EXPECT_EQ(f[9], c.index);
        unsigned sum = 0;
        // The answer's checksum covers position 6 up to just before itself.
        for (size_t i = 6; i < f.size() - 2; ++i)
            sum += f[i];
        EXPECT_EQ(f[f.size() - 2], sum & 0x7F) << (int)c.category;
        EXPECT_EQ(f.back(), 0xF7);
    }

    // Indices past the product's entries, wrong counts, Lfo and the name on the main controller
    // get no answer at all.
    const Bytes silent[] = {
        command(0x2A, Read, Router, {1, 44}),        command(0x2A, Read, Mapper, {6, 24}),
        command(0x2A, Read, PresetNames, {4, 12}),   command(0x2A, Read, UsbPortReservation, {2, 48}),
        command(0x2A, Read, Router, {2, 0}),         command(0x2A, Read, Lfo, {1, 0}),
        command(0x2A, Read, UsbProductName, {6, 0}), command(0x2B, Read, Router, {1, 0}),
    };
    // Indices 44, 24, 12 and 48 are one past the 44 router words, 24 mappers, 12 presets and 48
    // reservations of the product 6 image in DefaultImageExamples; UsbProductName is answered only
    // on 0x2B.
    for (const auto& f : silent)
        EXPECT_TRUE(exchange(f).empty()) << (int)f[7];
}

TEST_F(SimProductTest, ReadAnswersCarryTheStoredBlocks)
{
    start(product(2, {3, 8}));
    // Default routing of product 2 below firmware 4.25: host slot 1 -> ports 9 and 10.
    EXPECT_EQ(single(command(0x22, Read, Router, {1, 0})),
              answer(0x22, {0x42, 0x00, 0x01, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x23, 0xF7}));
    EXPECT_EQ(
        single(command(0x22, Read, UsbPortReservation, {2, 0})),
        answer(0x22, {0x42, 0x09, 0x02, 0x00, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0x03, 0x1F, 0x00, 0x7A, 0xF7}));
}

TEST_F(SimProductTest, ReservationsUseTheOneByteFormUpToFirmware335)
{
    start(product(2, {3, 3}));
    // On this firmware each reservation's value takes one byte instead of three, so two entries
    // give 6 payload bytes against 8 on firmware 3.8 above.
    EXPECT_EQ(single(command(0x22, Read, UsbPortReservation, {2, 0})),
              answer(0x22, {0x42, 0x09, 0x02, 0x00, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x57, 0xF7}));
    // A write in the long form does not fit this firmware and is not acknowledged.
    EXPECT_TRUE(exchange(command(0x22, Write, UsbPortReservation,
                                 {2, 1, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x01, 0x00, 0x00}))
                    .empty());
    // The short form is acknowledged with category, count and index 1; checksum 0x43 + 0x09 + 0x02
    // + 0x01 = 0x4F.
    EXPECT_EQ(single(command(0x22, Write, UsbPortReservation, {2, 1, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x01})),
              answer(0x22, {0x43, 0x09, 0x02, 0x01, 0x4F, 0xF7}));
    const auto s = sim->getStorage();
    EXPECT_EQ(s.reservations[1].vidPid, 0x12345678u);
    EXPECT_EQ(s.reservations[1].value, 1);
}

TEST_F(SimProductTest, AWriteChangesOnlyItsEntryOfTheCurrentPreset)
{
    start(product(5, {4, 5}));
    const SimStorage before = sim->getStorage();

    // Router word 0x12345678 to port 3 of preset 0.
    EXPECT_EQ(single(command(0x28, Write, Router, {1, 3, 0x08, 0x67, 0x0A, 0x0D, 0x09})),
              answer(0x28, {0x43, 0x00, 0x01, 0x03, 0x47, 0xF7}));
    // Comparing whole storages with a copy changed in one place makes any other effect of the
    // write fail the test.
    SimStorage expected = before;
    expected.presets[0].router[3] = 0x12345678;
    EXPECT_TRUE(sim->getStorage() == expected);

    // Switch to preset 2 (PresetSetting 0x4302), then write channel filter 0x8001 to entry 79.
    EXPECT_EQ(single(command(0x28, Write, PresetSetting, {1, 0, 0x02, 0x30, 0x08, 0x00, 0x00})),
              answer(0x28, {0x43, 0x04, 0x01, 0x00, 0x48, 0xF7}));
    EXPECT_EQ(sim->getCurrentPreset(), 2);
    // The reply is not checked here; the storage comparison below covers the write.
    single(command(0x28, Write, FilterChannels, {1, 79, 0x01, 0x00, 0x40}));
    expected.presetWord = 0x4302;
    expected.presets[2].channelFilters[79] = 0x8001;
    EXPECT_TRUE(sim->getStorage() == expected);

    // Reads now answer preset 2's blocks; preset 0 still holds its router word.
    EXPECT_EQ(single(command(0x28, Read, FilterChannels, {1, 79})),
              answer(0x28, {0x42, 0x01, 0x01, 0x4F, 0x01, 0x00, 0x40, 0x54, 0xF7}));
    EXPECT_EQ(sim->getStorage().presets[0].router[3], 0x12345678u);
    // Position 10 is the first payload byte of the PresetSetting word, which shows the current
    // preset, 2.
    EXPECT_EQ(single(command(0x28, Read, PresetSetting, {1, 0}))[10], 0x02);

    // A preset the product does not have leaves the current one.
    single(command(0x28, Write, PresetSetting, {1, 0, 0x09, 0x30, 0x08, 0x00, 0x00}));
    EXPECT_EQ(sim->getCurrentPreset(), 2);
}

TEST_F(SimProductTest, FactoryResetRestoresTheDefaultImage)
{
    start(product(4, {3, 2}));
    auto s = sim->getStorage();
    s.presets[3].router[2] = 7;
    s.usbProductName[0] = 0x41000000;
    s.presetWord = 0x4303;
    ASSERT_TRUE(sim->setStorage(s));
    EXPECT_EQ(sim->getCurrentPreset(), 3);

    // System kind 2 resets and is acknowledged with 0x40 and the kind; the current preset then
    // falls back to 0.
    EXPECT_EQ(single(command(0x26, System, 2)), answer(0x26, {0x40, 0x02, 0x00, 0x42, 0xF7}));
    EXPECT_TRUE(sim->getStorage() == SimFactoryDefaults::image(*SimProductTable::find(4), 3.205f));
    EXPECT_TRUE(sim->getStorage() == sim->getFactoryDefaults());
    EXPECT_EQ(sim->getCurrentPreset(), 0);

    // Storage of another model's shape is refused.
    EXPECT_FALSE(sim->setStorage(SimStorage::shapedFor(*SimProductTable::find(6))));
    EXPECT_TRUE(sim->getStorage() == sim->getFactoryDefaults());
}

TEST(SimFactoryDefaultsTest, DefaultImageExamples)
{
    using namespace SimFactoryDefaults;
    // tavo is product 2, whose router block has 11 words.
    const auto& tavo = *SimProductTable::find(2);
    // Below firmware 4.25: jack <-> virtual cable 1 and host slot 1, spare cable 2 to host slot 1,
    // host slot 1 to cable 2 and the jack, the other slots to the jack.
    EXPECT_EQ(routing(tavo, 4.205f), (std::vector<uint32_t>{0x600, 0x400, 0x400, 0x400, 0x400, 0x400, 0x400,
                                                            0x400, 0x400, 0x001, 0x101}));
    // From 4.25: every host slot to the jack, the jack to virtual cable 1 and every host slot.
    EXPECT_EQ(routing(tavo, 4.305f), (std::vector<uint32_t>{0x400, 0x400, 0x400, 0x400, 0x400, 0x400, 0x400,
                                                            0x400, 0x400, 0x000, 0x1FF}));

    EXPECT_EQ(mapperWords(4.005f),
              (std::array<uint32_t, 6>{0x7F007F00, 0x7F007F00, 0x00F00F0F, 0x5A000187, 0, 0}));
    EXPECT_EQ(mapperWords(3.305f)[2], 0x00000F00u);

    EXPECT_EQ(referenceCurveWords(0)[0], 0x00020406u);
    EXPECT_EQ(referenceCurveWords(0)[31], 0x7F7F7F7Fu);
    EXPECT_EQ(referenceCurvePoint(3, 127), 127);

    const auto s = image(*SimProductTable::find(6), 4.505f);
    EXPECT_EQ(s.presetWord, 0x4300u);
    ASSERT_EQ(s.presets.size(), 12u);
    EXPECT_EQ(s.presets[0].name, (std::array<uint32_t, 4>{0x50726573, 0x65742031, 0, 0})); // "Preset 1"
    EXPECT_EQ(s.presets[9].name[2], 0x30000000u) << "the '0' of \"Preset 10\" tops word 2";
    // Every preset of the product 6 image gets the same block sizes and default values.
    for (const auto& p : s.presets)
    {
        EXPECT_EQ(p.router.size(), 44u);
        EXPECT_EQ(p.statusFilters, std::vector<uint32_t>(88, 0u));
        EXPECT_EQ(p.mappers.size(), 24u);
        EXPECT_EQ(p.trsTypes, 0xFFFFFFFFu);
        EXPECT_EQ(p.sync24, 0u);
        EXPECT_EQ(p.powerDown, 0u);
    }
    ASSERT_EQ(s.reservations.size(), 48u);
    for (const auto& r : s.reservations)
        EXPECT_TRUE(r == (SimReservation{0xFFFFFFFF, 127}));
    for (const auto& r : s.usbPortRecords)
        EXPECT_TRUE(r == (SimUsbPortRecord{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(s.usbProductName, (std::array<uint32_t, 6>{}));
}

TEST_F(SimProductTest, UsbProductNameLivesOnTheDeviceSideController)
{
    start(product(3, {4, 5}));
    // "Mosk" in word 0 (0x4D6F736B), other words 0.
    Bytes payload = {6, 0, 0x0B, 0x36, 0x6E, 0x5B, 0x26};
    for (int i = 0; i < 25; ++i)
        payload.push_back(0);
    // Product 3's device-side controller answers on 0x25; the main controller's 0x24 gets no
    // answer below.
    EXPECT_EQ(single(command(0x25, Write, UsbProductName, payload)),
              answer(0x25, {0x43, 0x0D, 0x06, 0x00, 0x56, 0xF7}));
    EXPECT_EQ(sim->getStorage().usbProductName[0], 0x4D6F736Bu);
    EXPECT_TRUE(exchange(command(0x24, Write, UsbProductName, payload)).empty());
}

TEST_F(SimProductTest, ReportsFlowOnlyBetweenStartAndStop)
{
    start(product(2, {3, 8}));
    sim->plugUsbDevice(keyStation());

    // System kind 6 starts reports; product 2 has 16 host slots, hence the acknowledgement plus 16
    // reports.
    auto frames = exchange(command(0x22, System, 6));
    ASSERT_EQ(frames.size(), 17u); // acknowledgement, then one report per host slot
    EXPECT_EQ(frames[0], answer(0x22, {0x40, 0x06, 0x00, 0x46, 0xF7}));
    for (int i = 0; i < 16; ++i)
    {
        // Each report has kind 2 at position 7 and its slot number at position 9.
        EXPECT_EQ(frames[(size_t)i + 1][7], 2);
        EXPECT_EQ(frames[(size_t)i + 1][9], i);
    }
    // Two output cables on In slots 0 and 1, one input cable on Out slot 8; the rest empty.
    EXPECT_EQ(frames[2].size(), 58u);
    // frames[2] and frames[9] are slots 1 and 8, connected and so 58 bytes, while an empty slot
    // such as frames[4] is 17.
    EXPECT_EQ(frames[9].size(), 58u);
    EXPECT_EQ(frames[4], answer(0x22, {0x41, 0x02, 0x00, 0x03, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0x51, 0xF7}));
    EXPECT_TRUE(sim->isReporting());

    // Kind 7 stops reports without an answer; a device plugged afterwards sends nothing, and the
    // start command was logged once.
    EXPECT_TRUE(exchange(command(0x22, System, 7)).empty());
    EXPECT_FALSE(sim->isReporting());
    sim->plugUsbDevice(keyStation());
    EXPECT_TRUE(sim->waitUntilIdle());
    EXPECT_TRUE(host.take().empty());
    EXPECT_EQ(sim->countCommands(System, 6), 1);
}

TEST_F(SimProductTest, DeviceReportLayoutsFollowTheFirmware)
{
    // The same KeyStation is reported in a layout that grows with the firmware, from 43 bytes
    // after the header at 2.8 to 48 at 3.0 and 52 at 3.8, so each is compared byte for byte.
    const struct
    {
        SimFirmwareVersion fw;
        Bytes fromType;
    } cases[] = {
        {{2, 8}, {0x41, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
                  0x02, 0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x4B, 0x65, 0x79, 0x53, 0x74,
                  0x61, 0x74, 0x69, 0x6F, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x35, 0xF7}},
        {{3, 0},
         {0x41, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x02,
          0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x4B, 0x65, 0x79, 0x53, 0x74, 0x61, 0x74,
          0x69, 0x6F, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x44, 0xF7}},
        {{3, 8}, {0x41, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x0F, 0x0F, 0x0F,
                  0x0F, 0x0F, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                  0x04, 0x00, 0x02, 0x4B, 0x65, 0x79, 0x53, 0x74, 0x61, 0x74, 0x69, 0x6F, 0x6E,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x44, 0xF7}},
    };
    for (const auto& c : cases)
    {
        start(product(2, c.fw));
        // Reports are started before plugging, so only the new device's three slot reports arrive.
        exchange(command(0x22, System, 6));
        sim->plugUsbDevice(keyStation());
        ASSERT_TRUE(sim->waitUntilIdle());
        const auto frames = host.take();
        ASSERT_EQ(frames.size(), 3u) << c.fw.text(); // In slots 0, 1 and Out slot 8
        EXPECT_EQ(frames[0], answer(0x22, c.fromType)) << c.fw.text();
        EXPECT_EQ(frames[2][9], 8);
        // Destroying this product before the next start keeps the backend from showing two
        // products, so connect opens the new one's port.
        sim.reset();
    }
}

TEST_F(SimProductTest, HubsSimilarDevicesAndUnplugging)
{
    start(product(4, {3, 8}));
    // Product 4 answers on 0x26; reports are started so plugging sends slot reports.
    exchange(command(0x26, System, 6));
    auto d = keyStation();
    // No input and three output cables: each unit takes three In slots, the first 0 to 2 and the
    // second 3 to 5.
    d.cablesIn = 0;
    d.cablesOut = 3;
    const int first = sim->plugUsbDevice(d);
    const int second = sim->plugUsbDevice(d);
    auto hubbed = keyStation();
    hubbed.vendorId = 0x0AAA;
    // Longer than 16 characters, to show that slots keep only the first 16.
    hubbed.name = "A name longer than sixteen";
    hubbed.hubId = 2;
    hubbed.hubPort = 3;
    hubbed.hubNbPorts = 7;
    sim->plugUsbDevice(hubbed);

    auto slots = sim->getHostSlots();
    ASSERT_EQ(slots.size(), 32u);
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ(slots[(size_t)s].cableIdx, s);
        EXPECT_EQ(slots[(size_t)s].similarDevIdx, 0);
        EXPECT_EQ(slots[(size_t)s + 3].similarDevIdx, 1);
        EXPECT_EQ(slots[(size_t)s].cnOutUsed, 3);
        EXPECT_EQ(slots[(size_t)s].cnInUsed, 0);
    }
    // The built-in hub of product 4 has id 1 and six ports, one per socket.
    EXPECT_EQ(slots[0].hubId, 1);
    EXPECT_EQ(slots[0].hubNbPorts, 6);
    EXPECT_EQ(slots[0].hubPort, 1);
    EXPECT_EQ(slots[3].hubPort, 2);
    EXPECT_NE(slots[0].devId, slots[3].devId);
    EXPECT_EQ(slots[6].hubId, 2);
    EXPECT_EQ(slots[6].hubPort, 3);
    EXPECT_EQ(slots[6].hubNbPorts, 7);
    EXPECT_EQ(slots[6].name, "A name longer th");
    // vidPid puts the vendor id in the high 16 bits and the product id in the low 16.
    EXPECT_EQ(slots[6].vidPid, 0x0AAA5678u);
    EXPECT_EQ(slots[16].devId, slots[6].devId) << "its input cable on Out slot 1";
    ASSERT_TRUE(sim->waitUntilIdle());
    // Three slots for each identical unit and three for the hubbed one (two outputs, one input)
    // make 9 reports.
    EXPECT_EQ(host.take().size(), 9u);

    // Unplugging empties exactly its slots; a new identical unit takes the freed index 0.
    EXPECT_TRUE(sim->unplugUsbDevice(first));
    ASSERT_TRUE(sim->waitUntilIdle());
    const auto frames = host.take();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].size(), 17u);
    sim->plugUsbDevice(d);
    slots = sim->getHostSlots();
    EXPECT_EQ(slots[0].similarDevIdx, 0);
    // The first handle does not refer to the new unit: unplugging it again fails while the new
    // unit holds index 0.
    EXPECT_FALSE(sim->unplugUsbDevice(first));
    EXPECT_TRUE(sim->unplugUsbDevice(second));
}

TEST_F(SimProductTest, SlotsHonourReservationsAndUsbDevicePortRecords)
{
    auto config = product(2, {3, 8});
    // Zero delay lets the re-enumeration reports arrive within the same exchange as the
    // acknowledgement.
    config.reenumerationDelayMs = 0;
    start(config);
    exchange(command(0x22, System, 6));
    sim->plugUsbDevice(keyStation());
    ASSERT_TRUE(sim->waitUntilIdle());
    host.take();

    // Reserve In slot 5 for cable 1 of the device (value 0x0001), and switch its input cable off
    // (mask with bit 16 cleared). The product enumerates again and reports every slot.
    auto frames = exchange(
        command(0x22, Write, UsbPortReservation, {2, 5, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x01, 0x00, 0x00}));
    // Acknowledgement plus 16 slot reports from re-enumerating; checksum 0x43 + 0x09 + 0x02 + 0x05
    // = 0x53.
    ASSERT_EQ(frames.size(), 17u);
    EXPECT_EQ(frames[0], answer(0x22, {0x43, 0x09, 0x02, 0x05, 0x53, 0xF7}));
    frames = exchange(command(0x22, Write, UsbDevPorts,
                              {2, 0, 0x08, 0x67, 0x0A, 0x0D, 0x09, 0x0F, 0x7F, 0x5F, 0x7F, 0x7F}));
    EXPECT_EQ(frames.size(), 17u);

    const auto slots = sim->getHostSlots();
    // Cable 0 keeps slot 0, cable 1 moves from slot 1 to its reserved slot 5, and with the input
    // cable off Out slot 8 stays empty.
    EXPECT_EQ(slots[0].cableIdx, 0);
    EXPECT_FALSE(slots[1].isConnected());
    EXPECT_EQ(slots[5].cableIdx, 1);
    EXPECT_EQ(slots[5].cnOutUsed, 2);
    EXPECT_EQ(slots[5].cnInUsed, 0);
    EXPECT_FALSE(slots[8].isConnected());
}

TEST_F(SimProductTest, DescriptorDumpOfTheNextAttachedDevice)
{
    start(product(2, {3, 8}));
    // System kind 8 arms the dump; reports were not started, so the next plug sends only the four
    // descriptor frames below.
    EXPECT_EQ(single(command(0x22, System, 8)), answer(0x22, {0x40, 0x08, 0x00, 0x48, 0xF7}));
    auto d = keyStation();
    d.vendorString = "OR";
    d.name = "K";
    d.deviceDescriptor = {0x12, 0x01};
    d.configDescriptor = {0x09, 0x02, 0x40};
    sim->plugUsbDevice(d);
    ASSERT_TRUE(sim->waitUntilIdle());
    const std::vector<Bytes> expected = {
        answer(0x22, {0x41, 0x06, 0x04, 0x00, 0x0F, 0x04, 0x02, 0x05, 0x65, 0xF7}),
        answer(0x22, {0x41, 0x07, 0x02, 0x00, 0x0B, 0x04, 0x59, 0xF7}),
        answer(0x22, {0x41, 0x03, 0x04, 0x00, 0x02, 0x01, 0x01, 0x00, 0x4C, 0xF7}),
        answer(0x22, {0x41, 0x04, 0x06, 0x00, 0x09, 0x00, 0x02, 0x00, 0x00, 0x04, 0x5A, 0xF7}),
    };
    EXPECT_EQ(host.take(), expected);

    // Only the next device; a built configuration descriptor comes in several messages.
    sim->plugUsbDevice(keyStation());
    ASSERT_TRUE(sim->waitUntilIdle());
    EXPECT_TRUE(host.take().empty());
    single(command(0x22, System, 8));
    sim->plugUsbDevice(keyStation());
    ASSERT_TRUE(sim->waitUntilIdle());
    const auto frames = host.take();
    ASSERT_GE(frames.size(), 5u);
    // Kind 3 at position 7 carries the device descriptor and the last frame, kind 4, the
    // configuration one.
    EXPECT_EQ(frames[2][7], 3);
    EXPECT_EQ(frames[2][8], 36) << "18-byte device descriptor";
    EXPECT_EQ(frames.back()[7], 4);
}

TEST_F(SimProductTest, UnsolicitedSettingsResetAndErrorStatus)
{
    start(product(2, {3, 8}));
    // Refused while reports have not been started with System kind 6.
    EXPECT_FALSE(sim->sendErrorStatusReport(5));
    exchange(command(0x22, System, 6));
    auto s = sim->getStorage();
    s.presets[0].router[0] = 0;
    ASSERT_TRUE(sim->setStorage(s));

    // Resetting restores the factory image, so the zeroed router word returns to 0x600, the first
    // default word of product 2 below firmware 4.25.
    EXPECT_TRUE(sim->resetSettingsOnProduct());
    EXPECT_TRUE(sim->sendErrorStatusReport(5));
    ASSERT_TRUE(sim->waitUntilIdle());
    const auto frames = host.take();
    ASSERT_GE(frames.size(), 2u);
    // The settings-reset notice has no payload (checksum 0x41 + 0x09 = 0x4A); the error report
    // carries code 5 (0x41 + 0x0A + 0x05 = 0x50).
    EXPECT_EQ(frames[0], answer(0x22, {0x41, 0x09, 0x4A, 0xF7}));
    EXPECT_EQ(frames[1], answer(0x22, {0x41, 0x0A, 0x05, 0x50, 0xF7}));
    EXPECT_EQ(sim->getStorage().presets[0].router[0], 0x600u);
}

TEST_F(SimProductTest, ActiveSensingIsAcceptedSilently)
{
    start(product(2, {3, 8}));
    host.take();
    // 0xFE is counted but neither logged as a command nor answered.
    out->sendMessageNow(juce::MidiMessage(0xFE));
    ASSERT_TRUE(sim->waitUntilIdle());
    EXPECT_TRUE(host.take().empty());
    EXPECT_EQ(sim->getActiveSensingCount(), 1);
    EXPECT_TRUE(sim->getCommands().empty());
}

TEST_F(SimProductTest, FaultsAlterTheNextAnswerOnly)
{
    start(product(2, {3, 8}));
    const Bytes write = command(0x22, Write, Router, {1, 3, 0x08, 0x67, 0x0A, 0x0D, 0x09});
    const Bytes good = answer(0x22, {0x43, 0x00, 0x01, 0x03, 0x47, 0xF7});
    const struct
    {
        SimFault fault;
        // -1 leaves the altered value to the product, 0x7F for WrongIndex; any other value is
        // used, as index 11 below.
        int value;
        std::vector<Bytes> expected;
    } cases[] = {
        {SimFault::DropAnswer, -1, {}},
        {SimFault::CorruptChecksum, -1, {answer(0x22, {0x43, 0x00, 0x01, 0x03, 0x48, 0xF7})}},
        {SimFault::ShortenAnswer, -1, {answer(0x22, {0x43, 0x00, 0x01, 0x44, 0xF7})}},
        {SimFault::LengthenAnswer, -1, {answer(0x22, {0x43, 0x00, 0x01, 0x03, 0x00, 0x47, 0xF7})}},
        {SimFault::WrongCount, -1, {answer(0x22, {0x43, 0x00, 0x02, 0x03, 0x48, 0xF7})}},
        {SimFault::WrongIndex, -1, {answer(0x22, {0x43, 0x00, 0x01, 0x7F, 0x43, 0xF7})}},
        {SimFault::WrongIndex, 11, {answer(0x22, {0x43, 0x00, 0x01, 0x0B, 0x4F, 0xF7})}},
    };
    // Apart from CorruptChecksum, altered answers carry a checksum of their own bytes: WrongIndex
    // with 0x7F gives 0x43 + 0x01 + 0x7F = 0xC3, masked to 0x43.
    for (const auto& c : cases)
    {
        // A fault applies to one answer only, so the second exchange of the same write must come
        // back intact.
        sim->injectFault(c.fault, c.value);
        EXPECT_EQ(exchange(write), c.expected) << (int)c.fault;
        EXPECT_EQ(exchange(write), std::vector<Bytes>{good}) << (int)c.fault;
    }

    // The product vanishes during the exchange; after replug it shows its devices again and
    // connect opens them before the write is answered.
    sim->injectFault(SimFault::DisappearMidExchange);
    EXPECT_TRUE(exchange(write).empty());
    EXPECT_EQ(sim->getMode(), SimMode::Unplugged);
    EXPECT_TRUE(backend->getInputDevices().isEmpty());
    sim->replug();
    EXPECT_EQ(backend->getInputDevices()[0].name, "TavoMIDI-Pro MIDI 1");
    connect();
    EXPECT_EQ(exchange(write), std::vector<Bytes>{good});
}

TEST_F(SimProductTest, PortNamesByStyleAndCableCount)
{
    auto config = product(6, {4, 5});
    config.portNameStyle = SimPortNameStyle::BracketTag;
    // Four cables give four ports named in the bracket style.
    config.cables = 4;
    start(config);
    EXPECT_EQ(sim->getPortNames(),
              juce::StringArray("[Zarn] MIDI 1", "[Zarn] MIDI 2", "[Zarn] MIDI 3", "[Zarn] MIDI 4"));
    // Commands on another port than the first are not answered.
    auto second = backend->openOutput(backend->getOutputDevices()[1].identifier);
    const auto cmd = command(0x2A, Query, 0);
    // Sent on the second output port, whose commands the product does not answer.
    second->sendMessageNow(juce::MidiMessage::createSysExMessage(cmd.data() + 1, (int)cmd.size() - 2));
    ASSERT_TRUE(sim->waitUntilIdle());
    EXPECT_TRUE(host.take().empty());
}

TEST_F(SimProductTest, BootloaderProgramsTheImageAndRestartsIntoFirmware)
{
    start(product(2, {3, 8}));
    // System kind 1 restarts into the main bootloader without answering; the product then shows
    // one port under the bootloader's name.
    EXPECT_TRUE(exchange(command(0x22, System, 1)).empty());
    EXPECT_EQ(sim->getMode(), SimMode::MainBootloader);
    EXPECT_EQ(backend->getInputDevices().size(), 1);
    EXPECT_EQ(backend->getInputDevices()[0].name, "QzMIDI Upg");
    connect();

    // In the bootloader, queries go to product byte 0x00 and answers carry 0x00, even for firmware
    // commands sent with 0x22.
    EXPECT_EQ(single(command(0x00, Query, 0)),
              answer(0x00, {0x41, 0x00, 0x00, 0x00, 0x01, 0x02, 0x02, 0x08, 0x67, 0x0A, 0x0D, 0x09,
                            0x00, 0x6F, 0x1B, 0x2F, 0x4D, 0x0C, 0x53, 0x45, 0x47, 0x07, 0x4D, 0xF7}));
    EXPECT_EQ(single(command(0x22, Firmware, 0)), answer(0x00, {0x44, 0x00, 0x00, 0x44, 0xF7}));
    EXPECT_EQ(single(command(0x22, Firmware, 1)), answer(0x00, {0x44, 0x01, 0x00, 0x45, 0xF7}));
    // Address 0x3100, then a row of two words: 0x04030201 and 0xFFFFFF05.
    EXPECT_EQ(single(command(0x22, Firmware, 3, {0x00, 0x10, 0x06, 0x00, 0x00})),
              answer(0x00, {0x44, 0x03, 0x00, 0x47, 0xF7}));
    EXPECT_EQ(
        single(command(0x22, Firmware, 4, {2, 0x01, 0x20, 0x60, 0x00, 0x02, 0x05, 0x70, 0x7F, 0x7F, 0x7F})),
        answer(0x00, {0x44, 0x04, 0x00, 0x48, 0xF7}));
    EXPECT_TRUE(exchange(command(0x22, Firmware, 4, {65})).empty()) << "more than 64 words";

    auto image = sim->getProgrammedImage(false);
    std::vector<uint8_t> expected(524288, 0xFF);
    const uint8_t row[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    std::copy(std::begin(row), std::end(row), expected.begin() + 0x100);
    // 0x04030201 lands low byte first at offset 0x100 of the 524288-byte image, and the upper
    // bytes of 0xFFFFFF05 equal the 0xFF fill, so only five bytes differ.
    EXPECT_EQ(image, expected);

    // Firmware kind 6 finishes: the product returns to normal mode, counts one completed upgrade
    // and shows its normal port name again.
    EXPECT_EQ(single(command(0x22, Firmware, 6)), answer(0x00, {0x44, 0x06, 0x00, 0x4A, 0xF7}));
    EXPECT_EQ(sim->getMode(), SimMode::Normal);
    EXPECT_EQ(sim->getCompletedUpgrades(), 1);
    EXPECT_EQ(backend->getInputDevices()[0].name, "TavoMIDI-Pro MIDI 1");
    // The image asked for with true stays all 0xFF.
    EXPECT_EQ(sim->getProgrammedImage(true), std::vector<uint8_t>(524288, 0xFF));
}

// Commands arriving while the worker waits for a later answer grow its queue under it; run under
// AddressSanitizer this caught the worker reading the due time of a task that had been moved.
TEST_F(SimProductTest, CommandsArrivingWhileAnAnswerWaitsAreAllAnswered)
{
    start(product(2, {3, 8}));
    // With answers held for a minute, all 200 commands queue up behind the first until
    // runDelayedActionsNow releases them.
    sim->setAnswerLatencyMs(60000);
    host.take();
    constexpr int kCommands = 200;
    for (int i = 0; i < kCommands; ++i)
        send(command(0x22, Query, 0));
    sim->runDelayedActionsNow();
    ASSERT_TRUE(sim->waitUntilIdle());
    EXPECT_EQ(host.take().size(), (size_t)kCommands);
}

TEST_F(SimProductTest, BootloaderFailuresOnDemand)
{
    auto config = product(2, {3, 8});
    // A minute's restart delay keeps the product absent until runDelayedActionsNow.
    config.restartDelayMs = 60000;
    start(config);
    // true restarts the device-side controller into its bootloader, which shows under its own port
    // name.
    sim->restartIntoBootloader(true);
    EXPECT_TRUE(backend->getInputDevices().isEmpty()) << "gone until the restart delay has passed";
    sim->runDelayedActionsNow();
    ASSERT_TRUE(sim->waitUntilIdle());
    EXPECT_EQ(backend->getInputDevices()[0].name, "VoRERO Upg");
    connect();
    EXPECT_EQ(single(command(0x00, Query, 0))[11], 0x03) << "reports the device-side controller 0x23";

    // Firmware kind 4 now answers with status 3 while kind 1 still succeeds.
    sim->setBootloaderFailure(4, false, 3);
    EXPECT_EQ(single(command(0x23, Firmware, 1)), answer(0x00, {0x44, 0x01, 0x00, 0x45, 0xF7}));
    EXPECT_EQ(single(command(0x23, Firmware, 4, {0})), answer(0x00, {0x44, 0x04, 0x03, 0x4B, 0xF7}));
    // Makes the finish fail: kind 6 is answered as 0x07 and the product stays in the bootloader.
    sim->setBootloaderFailure(-1, true);
    EXPECT_EQ(single(command(0x23, Firmware, 6)), answer(0x00, {0x44, 0x07, 0x00, 0x4B, 0xF7}));
    EXPECT_EQ(sim->getMode(), SimMode::DeviceBootloader) << "a failed finish stays in the bootloader";
    EXPECT_TRUE(exchange(command(0x22, Firmware, 0)).empty()) << "the main controller's byte";
}
