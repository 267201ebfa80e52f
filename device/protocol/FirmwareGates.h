#pragma once

// Firmware versions, and the features each version of the products' firmware brings.
//
// A controller reports its firmware as major.minor; the tool keeps it as that number plus 0.005
// ("3.8" -> 3.805, "3.15" -> 3.155). Every threshold below lies between two releases, so every
// gate is written one way, "at least the threshold", compared in float like the stored value.
//
// This header is the only place where a version is compared with a threshold. A feature that depends
// on the firmware gets one named predicate here, next to the others of its controller, ordered by
// threshold; code elsewhere asks the predicate. What a product has (ports, TRS jacks, power-down)
// comes from the product catalogue, never from a product id or a version.
class FirmwareVersion
{
public:
    constexpr FirmwareVersion() = default;
    // The stored form (major.minor + 0.005); implicit so tests and callers can write 3.805f.
    constexpr FirmwareVersion(float storedValue) : value(storedValue) {}

    // From the reported major.minor read as a number ("3.8" -> 3.8f).
    static constexpr FirmwareVersion fromReported(float majorDotMinor) { return {majorDotMinor + 0.005f}; }

    constexpr float asFloat() const { return value; }
    constexpr bool isKnown() const { return value > 0.0f; }
    constexpr bool atLeast(float threshold) const { return value >= threshold; }

    constexpr bool operator==(const FirmwareVersion&) const = default;

private:
    float value = 0.0f;
};

// One line per gate, so the list reads as a table.
// clang-format off
namespace FirmwareGates
{
// ---- Main controller ------------------------------------------------------------------------
// A version that names a release; below it (0.0, or nothing identified) pages offer every item.
constexpr bool isKnownRelease(FirmwareVersion fw) { return fw.atLeast(0.1f); }
// Versions whose identification gives a usable main firmware (below: "Firmware must be updated").
constexpr bool isSupported(FirmwareVersion fw) { return fw.atLeast(0.55f); }
// The product sends reports to the tool (StartReports / StopReports are understood).
constexpr bool hasReportsToSoftware(FirmwareVersion fw) { return fw.atLeast(0.55f); }
// Filters on output ports too (before: on inputs only).
constexpr bool hasOutputFilters(FirmwareVersion fw) { return fw.atLeast(0.55f); }
// Mappers.
constexpr bool hasMappers(FirmwareVersion fw) { return fw.atLeast(0.55f); }
// The mapper input "Notes transpose".
constexpr bool hasMapperNotesTranspose(FirmwareVersion fw) { return fw.atLeast(0.55f); }
// The device-side USB product name may be written through this main firmware.
constexpr bool allowsUsbProductName(FirmwareVersion fw) { return fw.atLeast(0.1f); }
// The information line is rebuilt after the firmware catalogue check.
constexpr bool hasInformationRefresh(FirmwareVersion fw) { return fw.atLeast(1.0f); }
// Presets: the PresetSetting word and the current preset.
constexpr bool hasPresets(FirmwareVersion fw) { return fw.atLeast(1.05f); }
// Mappers that keep the original message beside the mapped one.
constexpr bool hasMapperKeepOriginal(FirmwareVersion fw) { return fw.atLeast(1.05f); }
// Mappers that transpose the channel by an amount.
constexpr bool hasMapperChannelTranspose(FirmwareVersion fw) { return fw.atLeast(1.05f); }
// The USB descriptor dump.
constexpr bool hasDescriptorDump(FirmwareVersion fw) { return fw.atLeast(2.45f); }
// Mappers that skip a random share of notes.
constexpr bool hasMapperNoteSkip(FirmwareVersion fw) { return fw.atLeast(2.45f); }
// Mappers that compress or expand a value from the input range to the output range.
constexpr bool hasMapperCompressExpand(FirmwareVersion fw) { return fw.atLeast(2.45f); }
// Preset names.
constexpr bool hasPresetNames(FirmwareVersion fw) { return fw.atLeast(2.75f); }
// USB device port records, and the vendor/product id in device reports.
constexpr bool hasUsbDevPorts(FirmwareVersion fw) { return fw.atLeast(2.85f); }
// USB host port reservation.
constexpr bool hasUsbPortReservation(FirmwareVersion fw) { return fw.atLeast(3.05f); }
// Device reports in their second layout (cable counts as bytes, endpoint sizes as bytes).
constexpr bool hasDeviceReportLayout2(FirmwareVersion fw) { return fw.atLeast(3.15f); }
// Reservation values as 16-bit values (before: one 7-bit byte).
constexpr bool hasUsbPortReservationValue16(FirmwareVersion fw) { return fw.atLeast(3.35f); }
// Device reports carry the index among similar devices.
constexpr bool hasSimilarDeviceIndex(FirmwareVersion fw) { return fw.atLeast(3.35f); }
// Mapper input codes in the mapper defaults.
constexpr bool hasMapperInputCodes(FirmwareVersion fw) { return fw.atLeast(3.35f); }
// Mapper message codes are indices of the mapper status table (before: the status byte's high nibble).
constexpr bool hasMapperStatusIndexCodes(FirmwareVersion fw) { return fw.atLeast(3.35f); }
// The mapper output "Filter message" (drops the matching messages).
constexpr bool hasMapperFilterMessage(FirmwareVersion fw) { return fw.atLeast(3.35f); }
// The mapper input "Global channel update".
constexpr bool hasMapperGlobalChannelUpdate(FirmwareVersion fw) { return fw.atLeast(3.35f); }
// The power-down word (and the keep-alive it needs).
constexpr bool hasPowerDown(FirmwareVersion fw) { return fw.atLeast(3.75f); }
// User velocity curves.
constexpr bool hasUserCurves(FirmwareVersion fw) { return fw.atLeast(3.85f); }
// A known main firmware older than the user curves: the curve editor stays closed (an unknown
// version, before identification, is not refused).
constexpr bool refusesUserCurves(FirmwareVersion fw) { return fw.atLeast(0.1f) && !hasUserCurves(fw); }
// Mapper cfg2 words carry the marker 0x5A in their top byte; preset files without it are migrated.
constexpr bool hasMapperCfg2Marker(FirmwareVersion fw) { return fw.atLeast(3.85f); }
// The LFO page's editors (the LFO category itself has no wire format).
constexpr bool hasLfos(FirmwareVersion fw) { return fw.atLeast(4.15f); }
// Default routing of every jack to all host slots (before: jack k to host slot k).
constexpr bool hasRoutingToAllHostSlots(FirmwareVersion fw) { return fw.atLeast(4.25f); }
// Extended mapper count on the products whose catalogue gives one.
constexpr bool hasExtendedMappers(FirmwareVersion fw) { return fw.atLeast(4.45f); }

// ---- Device-side controller ------------------------------------------------------------------
// The USB product name of the device side.
constexpr bool hasUsbProductName(FirmwareVersion deviceFw) { return deviceFw.atLeast(6.95f); }
} // namespace FirmwareGates
// clang-format on
