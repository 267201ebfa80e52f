// The host port reservation rules: the checks and their messages, what a line stores, "Auto
// reserve", "Reset all" and the remembered devices.
#include "ports/core/UsbPortReservationRules.h"
#include "support/ControllerFixture.h"

#include <cstring>

using namespace testing_support;
using namespace UsbPortReservationRules;

namespace
{
// Two distinct device keys; 0x0A1B2C3D also shows below how a key is split into its vendor and
// product halves.
constexpr uint32_t kKeys = 0x0A1B2C3D, kPads = 0x11112222;

// Every reservation slot starts free before each test, so only the slots a test writes hold a
// device.
class ReservationRules : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        for (auto& e : mc->snvSettings.usbPortReservation)
            e = {kNoDevice, kNoCable};
    }
    // Fills connected-device record usbIdx as one cable of a device; devId is 1 + similar, so each
    // similar index gets its own id, and strncpy pads the rest of the 16 bytes with zeros.
    void plug(int usbIdx, uint32_t vidPid, uint8_t cable, uint8_t similar)
    {
        auto& r = mc->connectedUsbDevInfos[usbIdx];
        r.devId = 1 + similar;
        r.vidPid = vidPid;
        r.cableIdx = cable;
        r.similarDevIdx = similar;
        std::strncpy(r.name, "Keys", 16);
    }
};
} // namespace

TEST_F(ReservationRules, ChecksNameTheFirstFailureOfAColumn)
{
    // Lines are {key, similar index, cable}; only the newer firmware stores the similar index, so
    // two keyboards on the same cable differ there and clash on the older one.
    const FirmwareVersion newer = 3.355f, older = 3.305f;
    struct Case
    {
        std::vector<Line> lines;
        bool input;
        FirmwareVersion fw;
        juce::String message;
    } cases[] = {
        {{{kKeys, 0, 0}, {kKeys, 1, 0}}, true, newer, ""}, // two identical keyboards, same cable
        {{{kKeys, 0, 0}, {kKeys, 1, 0}}, true, older, "Input ports 2 and 1 have same reservation"},
        {{{kKeys, 255, 0}, {}, {kKeys, 255, 0}}, false, older, "Outputs ports 3 and 1 have same reservation"},
        {{{kKeys, 0, 0}, {kKeys, 0, 1}, {kPads, 0, 0}}, true, older, ""},
        {{{}, {kKeys, 0, -1}, {kKeys, 0, 2}, {kKeys, 0, 2}},
         true,
         newer,
         "Select a Cable number for reserved input port 2"}, // a missing cable is reported first
        {{{kKeys, 0, -1}}, false, newer, "Select a Cable number for reserved output port 1"},
        {{{}, {}, {}}, true, newer, ""}, // nothing reserved: no conflict among the empty lines
    };
    // Among the lines shown, a missing cable (-1) is reported before a clash, and empty lines
    // never clash with each other.
    for (const auto& c : cases)
        EXPECT_EQ(checkReservedPorts(c.lines, c.input, c.fw), c.message) << c.message;
}

TEST_F(ReservationRules, ALineStoresKeyCableAndSimilarIndex)
{
    struct Case
    {
        Line line;
        FirmwareVersion fw;
        uint32_t key;
        uint16_t value;
    } cases[] = {
        {{kKeys, 2, 3}, 3.355f, kKeys, 0x0203}, {{kKeys, 2, 3}, 3.305f, kKeys, 3},
        {{kKeys, 255, 3}, 3.355f, kKeys, 3},    {{kKeys, 0, -1}, 3.355f, kKeys, 127},
        {{}, 3.355f, kNoDevice, 127},
    };
    for (const auto& c : cases)
    {
        // Both outputs start at 0, so the expected values show that entryFromLine writes each of
        // them.
        uint32_t key = 0;
        uint16_t value = 0;
        entryFromLine(c.line, c.fw, key, value);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ReservationRules, AutoReserveTakesTheCurrentSlotsAndFreesTheEmptyOnes)
{
    for (FirmwareVersion fw : {FirmwareVersion(4.505f), FirmwareVersion(3.305f)})
    {
        for (auto& e : mc->snvSettings.usbPortReservation)
            e = {kNoDevice, kNoCable};
        mc->resetConnectedUsbDevInfos();
        connectMain(6, fw);
        const int nbUsb = mc->getNbInsOutsMaxUsbOfConnectedDevice();
        // The similar index 1 lands in the high byte only where the firmware stores it: 0x100,
        // else 0.
        const uint16_t similar = FirmwareGates::hasSimilarDeviceIndex(fw) ? 0x100 : 0;
        for (uint8_t cable = 0; cable < 3; ++cable)
            plug(cable, kKeys, cable, 1); // three cables of the second such keyboard on In slots 1 to 3
        // Slot 7 and slot nbUsb, the first Out slot, are reserved but have no device now;
        // autoReserve frees them and lists them after slots 0 to 2.
        mc->snvSettings.usbPortReservation[7] = {kPads, 0}; // a slot left empty now
        mc->snvSettings.usbPortReservation[nbUsb] = {kPads, 0};
        EXPECT_EQ(autoReserve(*mc), (std::vector<int>{0, 1, 2, 7, nbUsb}));
        for (int s = 0; s < 3; ++s)
        {
            EXPECT_EQ(mc->snvSettings.usbPortReservation[s].word, kKeys);
            EXPECT_EQ(mc->snvSettings.usbPortReservation[s].value, similar + s);
        }
        EXPECT_EQ(mc->snvSettings.usbPortReservation[7].word, kNoDevice);
        EXPECT_EQ(mc->snvSettings.usbPortReservation[7].value, kNoCable);
        EXPECT_TRUE(autoReserve(*mc).empty()); // nothing new the second time
        // resetAll lists only the slots that still hold a reservation.
        EXPECT_EQ(resetAll(*mc), (std::vector<int>{0, 1, 2}));
    }
}

TEST_F(ReservationRules, RememberedDevicesNeedAllThreeMarkers)
{
    EXPECT_EQ(rememberedDeviceKey(0xFA1B2C3D), "VidPid::4196084797");
    const auto value = rememberedDeviceValue("Keys::One", 4, 2);
    // The name keeps its own "::" and is followed by the cable counts in a fixed order; parsing
    // fails when any marker is absent or the counts come in the other order.
    EXPECT_EQ(value, "Name::Keys::One::CnInNb::4::CnOutNb::2");
    const auto d = parseRememberedDevice(value);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->name, "Keys::One");
    EXPECT_EQ(d->cnIn, 4);
    EXPECT_EQ(d->cnOut, 2);
    for (const char* broken : {"Keys::CnInNb::4::CnOutNb::2", "Name::Keys::CnInNb::4",
                               "Name::Keys::CnOutNb::2", "Name::Keys::CnOutNb::2::CnInNb::4", ""})
        EXPECT_FALSE(parseRememberedDevice(broken).has_value()) << broken;

    // Only entries starting with VidPid:: and having a number after it are kept, as the decimal
    // text.
    EXPECT_EQ(rememberedVidPids({"VidPid::12", "SER::Keys-1", "VidPid::", "VidPid::4196084797"}),
              juce::StringArray({"12", "4196084797"}));
    // The upper 16 bits 0x0A1B print as A1B without leading zero, the lower as 2C3D.
    EXPECT_EQ(unknownDeviceText(kKeys), "VID:A1B PID:2C3D");
    // Index 1 among 2 shows as (2); index 0, a count of 1 or index 255 give the bare name.
    EXPECT_EQ(deviceItemText("Keys", 1, 2), "Keys(2)");
    EXPECT_EQ(deviceItemText("Keys", 0, 2), "Keys");
    EXPECT_EQ(deviceItemText("Keys", 1, 1), "Keys");
    EXPECT_EQ(deviceItemText("Keys", 255, 3), "Keys");
}
