// The attached-device report document: keys in order, "%x" forms, one object per vidPid.
#include <gtest/gtest.h>

#include "firmware/core/DeviceReport.h"

namespace
{
// Builds a report input for product 6 with fixed versions, serial, product text and one connected
// host In slot, so only the records differ between cases.
DeviceReportInput zarnWith(std::vector<DeviceReportRecord> records)
{
    DeviceReportInput in;
    in.productId = 6;
    in.swVersion = "8.6";
    in.fwVerDev = "7.0";
    in.fwVerHost = "4.5";
    in.serial = "111111112222222233333333";
    in.product = "ZarnMIDI Pro";
    in.hostInSlotsConnected = 1;
    in.records = std::move(records);
    return in;
}

// The fields are in the order the document shows them: name, vidPid, hub id, number of ins and
// number of outs.
const DeviceReportRecord keyStation{"KeyStation", 0x0A1B2C3D, 0xFF, 2, 1};
// A value-initialised record, which the cases use as a slot with no device.
const DeviceReportRecord empty{};
} // namespace

TEST(DeviceReportDocument, KeysInOrderAndHexForms)
{
    juce::Array<uint32_t> newVidPids;
    // No vidPids have been reported yet, so the record's vidPid comes back in newVidPids as well
    // as in the document.
    const auto text = DeviceReport::buildDocument(zarnWith({keyStation}), {}, newVidPids);
    // JUCE's multi-line JSON layout, whose lines end in CR LF.
    EXPECT_EQ(text.replace("\r\n", "\n"), "{\n"
                                          "  \"SwVer\": \"8.6\",\n"
                                          "  \"FwVerDev\": \"7.0\",\n"
                                          "  \"FwVerHost\": \"4.5\",\n"
                                          "  \"Serial\": \"111111112222222233333333\",\n"
                                          "  \"Product\": \"ZarnMIDI Pro\",\n"
                                          "  \"Devices\": [\n"
                                          "    {\n"
                                          "      \"Type\": \"Midi\",\n"
                                          "      \"Name\": \"KeyStation\",\n"
                                          "      \"VidPid\": \"a1b2c3d\",\n"
                                          "      \"HubId\": \"ff\",\n"
                                          "      \"NbIns\": \"2\",\n"
                                          "      \"NbOuts\": \"1\"\n"
                                          "    }\n"
                                          "  ],\n"
                                          "  \"Platform\": \"Linux\"\n"
                                          "}");
    EXPECT_EQ(newVidPids, juce::Array<uint32_t>({0x0A1B2C3Du}));
}

TEST(DeviceReportDocument, OneObjectPerNewUsableVidPid)
{
    const DeviceReportRecord other{"Pads", 0x12340001, 0x02, 1, 1};
    const DeviceReportRecord zero{"Zero", 0, 0xFF, 1, 1};
    struct Case
    {
        const char* what;
        std::vector<DeviceReportRecord> records;
        juce::Array<uint32_t> reported;
        juce::Array<uint32_t> expected;
    };
    // Repeated vidPids give one object, in order of first appearance. Records without a usable
    // vidPid, such as the zero one, give none, and vidPids already in the reported list are left
    // out; in each case the Devices array has as many objects as newVidPids.
    const Case cases[] = {
        // Two cables on In slots 0 and 1 and Out slots 0 and 1 of one device.
        {"one device on four slots",
         {keyStation, keyStation, empty, keyStation, keyStation},
         {},
         {0x0A1B2C3D}},
        {"two devices of one model", {keyStation, other, keyStation}, {}, {0x0A1B2C3D, 0x12340001}},
        {"no usable vidPid", {empty, zero, empty}, {}, {}},
        {"already accepted", {keyStation, other}, {0x0A1B2C3D}, {0x12340001}},
        {"everything accepted", {keyStation, other}, {0x12340001, 0x0A1B2C3D}, {}},
    };
    for (const auto& c : cases)
    {
        juce::Array<uint32_t> newVidPids;
        const auto parsed =
            juce::JSON::parse(DeviceReport::buildDocument(zarnWith(c.records), c.reported, newVidPids));
        EXPECT_EQ(newVidPids, c.expected) << c.what;
        // The document is parsed back so that the check counts objects and does not match text.
        const auto* devices = parsed["Devices"].getArray();
        ASSERT_NE(devices, nullptr) << c.what;
        EXPECT_EQ(devices->size(), c.expected.size()) << c.what;
    }
}

TEST(DeviceReportDocument, WhoMayBeReportedAndDeviceNames)
{
    auto in = zarnWith({keyStation});
    // Ids 13 and 255 are refused, and at least one connected host slot is needed: with In at 0, an
    // Out count of 2 is enough.
    EXPECT_TRUE(DeviceReport::isReportable(in));
    in.productId = 13;
    EXPECT_FALSE(DeviceReport::isReportable(in)); // a bootloader
    in.productId = 255;
    EXPECT_FALSE(DeviceReport::isReportable(in)); // no product
    in.productId = 6;
    in.hostInSlotsConnected = 0;
    EXPECT_FALSE(DeviceReport::isReportable(in)); // no host slot connected
    in.hostOutSlotsConnected = 2;
    EXPECT_TRUE(DeviceReport::isReportable(in));

    const char full[17] = "0123456789ABCDEF"; // 16 characters, the terminator is the 17th byte
    // A name that fills all 16 bytes is kept whole, with no terminator needed within the given
    // length.
    EXPECT_EQ(DeviceReport::nameFromDevice(full, 16), "0123456789ABCDEF");
    const char odd[8] = {'K', 'e', 'y', (char)0xE9, '\n', 0, 'x', 0};
    // 0xE9 and the newline each become '?', and the name ends at the first zero byte, so the
    // trailing 'x' is dropped.
    EXPECT_EQ(DeviceReport::nameFromDevice(odd, sizeof(odd)), "Key??");
}
