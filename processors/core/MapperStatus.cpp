/*
 * Holds the seven mapper status types in editor item order and converts between item indices,
 * status bytes, names and the 4-bit message codes of the mapper words. How many items each box
 * offers depends on firmware gates, and "Notes transpose" is also offered when no release is
 * known. `codeOf` and `indexOf` translate between items and codes in one of two styles, chosen by
 * `hasMapperStatusIndexCodes`. The `...FromCode` functions cut the result to the item count of
 * this firmware's box, so a code the box cannot show gives -1.
 */
#include "processors/core/MapperStatus.h"

namespace MapperStatus
{
namespace
{
struct StatusRow
{
    int status;
    const char* name;
    const char* shortName;
};
// Row order is the editor's item order, which is why index 0 is Note On and index 1 is Note Off.
constexpr StatusRow kTable[kStatusTypes] = {
    {0x90, "Note On", "Note On"},       {0x80, "Note Off", "Note Off"},
    {0xB0, "Ctrl Change", "Ctl Ch."},   {0xC0, "Prog Change", "Prg Ch."},
    {0xE0, "Pitch bend", "Pitch B"},    {0xD0, "Chann Aftertouch", "Chan AT"},
    {0xA0, "Key Aftertouch", "Key AT"},
};

constexpr int kNoneCode = 15;
constexpr int kOldNoneCode = 0;

bool offersNotesTranspose(FirmwareVersion fw)
{
    return FirmwareGates::hasMapperNotesTranspose(fw) || !FirmwareGates::isKnownRelease(fw);
}
} // namespace

int getMapperMidiStatusFromStatusIndex(int index)
{
    if (index >= 0 && index < kStatusTypes)
        return kTable[index].status;
    // Notes transpose (7) reports 0x90; every other index outside the table gives -1.
    return index == kNotesTranspose ? 0x90 : -1;
}

int getMapperStatusIndexFromMidiStatus(int status)
{
    for (int i = 0; i < kStatusTypes; ++i)
        if (kTable[i].status == status)
            return i;
    return -1;
}

juce::String getStatusStringNameFromStatus(int status)
{
    const int i = getMapperStatusIndexFromMidiStatus(status);
    return i >= 0 ? TRANS(kTable[i].name) : TRANS("Undefined");
}

juce::String getStatusShortStringNameFromStatus(int status)
{
    const int i = getMapperStatusIndexFromMidiStatus(status);
    return i >= 0 ? TRANS(kTable[i].shortName) : TRANS("Undef.");
}

int getMidiMessLenght(int status)
{
    if (status < 0x80 || status > 0xFF)
        return 0;
    // 0xC0..0xDF are Program Change and Channel Pressure, the one-data-byte channel messages.
    if (status >= 0xC0 && status <= 0xDF)
        return 1;
    if (status < 0xF0)
        return 2;
    if (status == 0xF1 || status == 0xF3)
        return 1;
    return status == 0xF2 ? 2 : 0;
}

bool hasTwoDataBytes(int index)
{
    return index >= 0 && index < kStatusTypes && getMidiMessLenght(kTable[index].status) == 2;
}

int inputMessageItems(FirmwareVersion fw)
{
    if (!offersNotesTranspose(fw))
        return kStatusTypes;
    // Example: firmware with Notes transpose but without Global channel update gives 8 items,
    // 0..7.
    return FirmwareGates::hasMapperGlobalChannelUpdate(fw) ? kGlobalChannelUpdate + 1 : kNotesTranspose + 1;
}

int outputMessageItems(FirmwareVersion fw)
{
    // Filter message needs "Notes transpose" to be offered, plus either its own gate or no known
    // release.
    const bool filterMessage = offersNotesTranspose(fw) && (FirmwareGates::hasMapperFilterMessage(fw) ||
                                                            !FirmwareGates::isKnownRelease(fw));
    return filterMessage ? kFilterMessage + 1 : kStatusTypes;
}

juce::String inputMessageItemText(int index)
{
    if (index >= 0 && index < kStatusTypes)
        return TRANS(kTable[index].name);
    if (index == kNotesTranspose)
        return TRANS("Notes transpose");
    return index == kGlobalChannelUpdate ? TRANS("Global channel update") : juce::String();
}

juce::String outputMessageItemText(int index)
{
    if (index >= 0 && index < kStatusTypes)
        return TRANS(kTable[index].name);
    return index == kFilterMessage ? TRANS("Filter message") : juce::String();
}

namespace
{
int codeOf(int index, FirmwareVersion fw)
{
    if (index == kNotesTranspose || index == kGlobalChannelUpdate)
        return index; // 7 and 8 in both styles (8 exists only with index codes)
    const bool indexCodes = FirmwareGates::hasMapperStatusIndexCodes(fw);
    // -1, and any other index outside the table, becomes the none code of the active style.
    if (index < 0 || index >= kStatusTypes)
        return indexCodes ? kNoneCode : kOldNoneCode;
    // Example: Ctrl Change (2) is code 2 with index codes; in the older style it is 0xB0 >> 4 =
    // 11.
    return indexCodes ? index : kTable[index].status >> 4;
}

int indexOf(int code, FirmwareVersion fw, int items)
{
    int index = -1;
    if (code == kNotesTranspose)
        index = code;
    else if (FirmwareGates::hasMapperStatusIndexCodes(fw))
        index = code >= 0 && code <= kGlobalChannelUpdate ? code : -1;
    else
        index = getMapperStatusIndexFromMidiStatus(code << 4);
    // Example: code 8 on a box with 8 items gives -1; the index-code none (15) already fails the
    // range check above.
    return index < items ? index : -1;
}
} // namespace

int inputMessageCode(int index, FirmwareVersion fw)
{
    return codeOf(index, fw);
}

int outputMessageCode(int index, FirmwareVersion fw)
{
    // Global channel update has no output code, so it is written as none.
    return index == kGlobalChannelUpdate ? codeOf(-1, fw) : codeOf(index, fw);
}

int inputMessageFromCode(int code, FirmwareVersion fw)
{
    // Only the low nibble of the code is used, so bits above the 4-bit field are ignored.
    return indexOf(code & 0xF, fw, inputMessageItems(fw));
}

int outputMessageFromCode(int code, FirmwareVersion fw)
{
    return indexOf(code & 0xF, fw, outputMessageItems(fw));
}
} // namespace MapperStatus
