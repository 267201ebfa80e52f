/*
 * Moves the simulated product's settings between its in-memory storage and the byte form of
 * setting frames, and keeps the current preset and the stored preset word in step. encodeBlock
 * reads a block's values through SimBlocks and packs each one at the width the category's layout
 * gives; storeBlock walks the same layout to unpack a payload, writes the values back and tells
 * the caller whether attached USB devices must be enumerated again. applyFactoryDefaults and
 * syncPresetSettingWord rewrite bits 0-4 of the preset word from currentPreset.
 * scheduleReenumeration posts a delayed re-enumeration that any later call supersedes.
 */
#include "device/protocol/ProtocolTypes.h"
#include "device/protocol/SysexEncoding.h"
#include "sim/SimBlocks.h"
#include "sim/SimFactoryDefaults.h"
#include "sim/SimProductState.h"

using namespace SettingCategory;

int SimulatedProduct::State::indexLimit(int category) const
{
    // The main firmware version is passed on, so one category can have a different limit under
    // different firmware.
    return SimBlocks::entryCount(*model, category, mainVersion());
}

SimFrames::Frame SimulatedProduct::State::encodeBlock(int category, int index)
{
    SimBlocks::Values values;
    SimFrames::Frame b;
    // When SimBlocks::get fails, the frame goes out empty rather than partly filled.
    if (!SimBlocks::get(storage, category, index, currentPreset, longReservationForm(), values))
        return b;
    if (category == PresetSetting)
    {
        // Bit 31 asks the tool to read everything again; it goes out once.
        values[0] |= rereadFlag ? 0x80000000u : 0u;
        rereadFlag = false;
    }
    const auto widths = SimBlocks::layout(category, longReservationForm());
    // Stops at the shorter of layout and values, so values beyond the layout are never packed.
    for (size_t i = 0; i < widths.size() && i < values.size(); ++i)
    {
        switch (widths[i])
        {
        case SimBlocks::Width::Word:
            SimFrames::appendWord(b, values[i]);
            break;
        case SimBlocks::Width::Int16:
            SimFrames::appendInt16(b, (uint16_t)values[i]);
            break;
        case SimBlocks::Width::Byte7:
            b.push_back((uint8_t)(values[i] & 0x7F));
            break;
        }
    }
    return b;
}

bool SimulatedProduct::State::storeBlock(int category, int index, const uint8_t* payload)
{
    SimBlocks::Values values;
    // The payload must hold every byte the layout asks for: 5 per word, 3 per 16-bit value, 1 per
    // 7-bit byte. For example, a layout of Word, Int16, Byte7 reads 9 bytes.
    for (auto width : SimBlocks::layout(category, longReservationForm()))
    {
        switch (width)
        {
        case SimBlocks::Width::Word:
            values.push_back(SysexEncoding::wordFromBufferNibbles(payload));
            payload += 5;
            break;
        case SimBlocks::Width::Int16:
            values.push_back(SysexEncoding::int16FromBufferNibbles(payload));
            payload += 3;
            break;
        case SimBlocks::Width::Byte7:
            values.push_back(*payload & 0x7Fu);
            payload += 1;
            break;
        }
    }

    if (category == PresetSetting)
    {
        // Bits 0-4 switch the current preset; a preset the product does not have is ignored.
        const int preset = (int)(values[0] & 0x1F);
        if (preset < model->presets)
            currentPreset = preset;
        // Bit 31, the reread request on the way out, is not kept. syncPresetSettingWord then
        // rewrites bits 0-4 from currentPreset, so an ignored preset request leaves the old preset
        // in the word.
        storage.presetWord = values[0] & 0x7FFFFFFFu;
        syncPresetSettingWord();
        // A preset setting never asks for re-enumeration.
        return false;
    }

    // The product enumerates its USB devices again when their port records or reservations change.
    const auto recordsBefore = storage.usbPortRecords;
    const auto reservationsBefore = storage.reservations;
    SimBlocks::put(storage, category, index, currentPreset, longReservationForm(), values);
    return recordsBefore != storage.usbPortRecords || reservationsBefore != storage.reservations;
}

void SimulatedProduct::State::applyFactoryDefaults()
{
    // Replaces the whole storage, port records and reservations included, with the model's
    // defaults for the running main firmware.
    storage = SimFactoryDefaults::image(*model, mainVersion());
    currentPreset = 0;
    syncPresetSettingWord();
}

void SimulatedProduct::State::syncPresetSettingWord()
{
    // Keeps the options above bit 4. For example, word 0x123 with preset 2 becomes 0x102.
    storage.presetWord = (storage.presetWord & ~0x1Fu) | (uint32_t)currentPreset;
}

void SimulatedProduct::State::scheduleReenumeration()
{
    // Each call bumps the generation, so only the newest posted task acts. Older ones see a
    // mismatch and do nothing, as does any task that finds the product out of Normal mode.
    const uint64_t generation = ++reenumerationGeneration;
    owner.post(config.reenumerationDelayMs,
               [generation](State& s)
               {
                   if (s.reenumerationGeneration == generation && s.mode == SimMode::Normal)
                       s.reenumerate(true);
               });
}
