/*
 * Checks each firmware feature gate against reported versions: closed at the last release before
 * its threshold, open at the next release and at 15.15, and closed for a version that was never
 * identified. Versions are built the way the identification answer reports them, by reading
 * "major.minor" text as a float and passing it to FirmwareVersion::fromReported, so the tests
 * carry the same rounding margin as real answers.
 */
#include <gtest/gtest.h>

#include "device/protocol/FirmwareGates.h"

#include <juce_core/juce_core.h>

namespace
{
// A version as the identification answer gives it: the text "major.minor" read as a number.
FirmwareVersion reported(const char* text)
{
    return FirmwareVersion::fromReported(juce::String(text).getFloatValue());
}
} // namespace

TEST(FirmwareGates, EachGateOpensAtTheFirstReleaseAboveItsThreshold)
{
    using namespace FirmwareGates;
    const struct
    {
        // Each case names a gate and two neighbouring releases, and the gate must switch between
        // them.
        bool (*gate)(FirmwareVersion);
        const char* lastClosed;
        const char* firstOpen;
    } cases[] = {
        {isSupported, "0.5", "0.6"},
        {hasReportsToSoftware, "0.5", "0.6"},
        {hasOutputFilters, "0.5", "0.6"},
        {hasMappers, "0.5", "0.6"},
        {hasMapperNotesTranspose, "0.5", "0.6"},
        {isKnownRelease, "0.0", "0.1"},
        {allowsUsbProductName, "0.0", "0.1"},
        {hasInformationRefresh, "0.9", "1.0"},
        {hasPresets, "1.0", "1.1"},
        {hasMapperKeepOriginal, "1.0", "1.1"},
        {hasMapperChannelTranspose, "1.0", "1.1"},
        {hasDescriptorDump, "2.4", "2.5"},
        {hasMapperNoteSkip, "2.4", "2.5"},
        {hasMapperCompressExpand, "2.4", "2.5"},
        {hasPresetNames, "2.7", "2.8"},
        {hasUsbDevPorts, "2.8", "2.9"},
        {hasUsbPortReservation, "3.0", "3.1"},
        {hasDeviceReportLayout2, "3.1", "3.2"},
        {hasUsbPortReservationValue16, "3.3", "3.4"},
        {hasSimilarDeviceIndex, "3.3", "3.4"},
        {hasMapperInputCodes, "3.3", "3.4"},
        {hasMapperStatusIndexCodes, "3.3", "3.4"},
        {hasMapperFilterMessage, "3.3", "3.4"},
        {hasMapperGlobalChannelUpdate, "3.3", "3.4"},
        {hasPowerDown, "3.7", "3.8"},
        {hasUserCurves, "3.8", "3.9"},
        {hasMapperCfg2Marker, "3.8", "3.9"},
        {hasRoutingToAllHostSlots, "4.2", "4.3"},
        {hasExtendedMappers, "4.4", "4.5"},
        {hasUsbProductName, "6.9", "7.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.lastClosed) + " / " + c.firstOpen);
        EXPECT_FALSE(c.gate(reported(c.lastClosed)));
        EXPECT_TRUE(c.gate(reported(c.firstOpen)));
        // 15.15 lies above every threshold in the table, so every gate must be open there.
        EXPECT_TRUE(c.gate(reported("15.15")));
        // A default-constructed version is unknown and must close every gate, including the ones
        // that open at 0.1.
        EXPECT_FALSE(c.gate({})); // nothing identified yet
    }
}

TEST(FirmwareGates, ReportedVersionsKeepTheirRoundingMargin)
{
    // The stored value sits 0.005 above the reported one, so "3.8" is held as 3.805.
    EXPECT_FLOAT_EQ(reported("3.8").asFloat(), 3.805f);
    // A minor number above 9 reads as two decimals, as the product's own text does.
    EXPECT_FLOAT_EQ(reported("3.15").asFloat(), 3.155f);
    EXPECT_FALSE(FirmwareVersion().isKnown());
    // "0.0" is a known version even though isKnownRelease and allowsUsbProductName stay closed at
    // it, so knowing a version and passing a gate are separate questions.
    EXPECT_TRUE(reported("0.0").isKnown());
}
