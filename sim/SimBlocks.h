#pragma once
#include <cstdint>
#include <vector>

#include "sim/SimStorage.h"

// Settings blocks as the wire carries them: the values of one entry of one category, in block
// order. Read answers encode them, Write commands are decoded into them, and tests compare the
// product with the tool through them.
namespace SimBlocks
{
enum class Width
{
    Word,  // five bytes
    Int16, // three bytes
    Byte7, // one byte
};

using Values = std::vector<uint32_t>;

// The count byte of a category (words in its block); 0 for categories without a block.
int countByte(int category);

// Layout of a category's block. Reservations travel with a 16-bit value only after firmware 3.35.
std::vector<Width> layout(int category, bool longReservationForm);
int encodedLength(int category, bool longReservationForm);

// Entries the model serves for a category with its main firmware; 0 when it serves none.
int entryCount(const SimProductTable::Model& model, int category, float mainFirmwareVersion);
// Whether the category holds one entry per preset.
bool isPerPreset(int category);

// The block of entry `index` as the product answers it while `preset` is current; false when
// the storage has no such entry.
bool get(const SimStorage& s, int category, int index, int preset, bool longReservationForm, Values& out);
// Stores a decoded block; false when the storage has no such entry or the values do not fit.
bool put(SimStorage& s, int category, int index, int preset, bool longReservationForm, const Values& values);
} // namespace SimBlocks
