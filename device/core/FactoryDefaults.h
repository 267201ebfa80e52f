#pragma once
#include <juce_core/juce_core.h>
#include <cstdint>

#include "device/core/SnvSettings.h"
#include "device/protocol/FirmwareGates.h"

// The factory defaults of the whole settings image, as the tool sets them and as a product holds
// them after a reset. Pure functions on an SnvSettings; no GUI, no link state.
namespace FactoryDefaults
{
constexpr uint32_t kPresetSetting = 0x4300; // preset 0, Program Change, any channel, no forwarding
constexpr uint32_t kTrsType = 0xFFFFFFFF;   // every TRS output Type A
constexpr uint32_t kSync24 = 0;
constexpr uint32_t kPowerDown = 0;
constexpr uint32_t kFreeKey = 0xFFFFFFFF; // free USB device port record / unreserved slot
constexpr uint32_t kAllCablesEnabled = 0xFFFFFFFF;
constexpr uint16_t kNoCable = 127;
constexpr uint32_t kMapperValueRanges = 0x7F007F00;
constexpr uint32_t kMapperCfg2 = 0x5A000187;

// Four user curves of 32 words; word j holds the points 4j..4j+3, the first in the top byte.
extern const uint32_t (&referenceVelocityCurve)[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords];

// Output velocity of reference curve `curve` (0..3) for input velocity `k` (0..127); 0 when out of range.
uint8_t referenceVelocityPoint(int curve, int k);

// Resets every member of the image for a main product (1..6) and main firmware version. Other product ids get
// the product-independent parts only.
void applyAll(SnvSettings& s, int productId, FirmwareVersion firmwareVersion);

// Default routing of one preset slot, or of all 16 with preset = -1. Routes to output ports from
// 32 on are left out: a routing word has no bit for them.
void applyDefaultRouting(SnvSettings& s, int productId, FirmwareVersion firmwareVersion, int preset);

// The six words of a mapper after a reset.
void mapperDefaultWords(FirmwareVersion firmwareVersion, uint32_t words[SnvCapacity::kMapperWords]);
void applyMapperDefaults(SnvSettings& s, FirmwareVersion firmwareVersion, int preset);
void applyFilterDefaults(SnvSettings& s, int preset);
void applyReferenceCurves(SnvSettings& s);
// "Preset %d" names in the product's preset slots; slots beyond its preset count are not touched.
void applyDefaultPresetNames(SnvSettings& s, int productId);
void freeUsbDevPorts(SnvSettings& s);
void resetPortReservations(SnvSettings& s);

// Packs up to 4 * nWords characters, first character in the top byte of word 0, each as its low
// seven bits; unused bytes are 0.
void packName(const juce::String& name, uint32_t* words, int nWords);
// Inverse of packName: stops at the first byte whose low seven bits are 0.
juce::String unpackName(const uint32_t* words, int nWords);
} // namespace FactoryDefaults
