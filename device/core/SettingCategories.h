#pragma once
#include <cstdint>
#include <span>

#include "device/core/SnvSettings.h"
#include "device/protocol/FirmwareGates.h"
#include "device/protocol/ProductCatalogue.h"

// What the rules of the category table depend on: the selected product and both firmware versions.
struct LinkContext
{
    int productId = ProductCatalogue::kNone;
    FirmwareVersion mainFirmware, deviceFirmware;

    // Catalogue record of a selected main product (1..6), else nullptr.
    const ProductCatalogue::MainProductInfo* product() const
    {
        return ProductCatalogue::mainProduct(productId);
    }
    int usbPorts() const; // host slots per direction
    int ports() const;    // host slots + non-USB ports, per direction
    int mappers() const;  // for this product and main firmware
    int presets() const;
    int userCurves() const;
};

// One row per settings category (the kind byte of Read and Write). What differs between the
// categories lives here and nowhere else: the command builder, the answer parser, the full read,
// the resets to defaults and the pages' lock rules all read it. The queue row of a category is its
// number.
struct SettingCategoryInfo
{
    uint8_t category;
    const char* name;
    uint8_t wordCount;          // count byte of Read and Write
    int capacity;               // entries the image holds
    bool perPreset = false;     // held per preset slot; transfers address the current preset
    bool fromQueue = false;     // entry index from the queue row; else always 0, built without checks
    bool leadsFullRead = false; // read first after connection: it tells the current preset
    bool deviceSide = false;    // held by the device-side controller: addressed with its product byte
    // Entries the selected product has, before any gate.
    int (*entries)(const LinkContext&);
    // Whether the category can be transferred at all (firmware, product).
    bool (*gate)(const LinkContext&);
    // Whether the full read after connection reads it.
    bool (*inFullRead)(const LinkContext&);
    // Bytes of one encoded block in a Write and in a Read answer.
    int (*blockLength)(FirmwareVersion mainFirmware);
    // Place in the image: one block of entry `index` (of preset slot `preset` when per preset).
    void (*encode)(const SnvSettings&, int preset, int index, FirmwareVersion mainFirmware, uint8_t* out);
    void (*decode)(SnvSettings&, int preset, int index, FirmwareVersion mainFirmware, const uint8_t* in);
    // Factory defaults of the category; preset -1 resets every slot of a per-preset category.
    void (*reset)(SnvSettings&, const LinkContext&, int preset);

    // Entries that may be transferred for this product and firmware (every valid index is below
    // it): 0 when the gate is closed, never more than the image holds.
    int indexLimit(const LinkContext& c) const;
};

namespace SettingCategories
{
// Row of a settings category; nullptr for Lfo (refused) and kinds that are no settings category.
const SettingCategoryInfo* find(int category);
// Every row, in category order.
std::span<const SettingCategoryInfo> all();
// Every category of the image to its defaults; preset -1 = every slot, else that slot only.
void resetAll(SnvSettings& s, const LinkContext& c, int preset);
} // namespace SettingCategories
