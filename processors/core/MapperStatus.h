#pragma once
#include <juce_core/juce_core.h>

#include "device/protocol/FirmwareGates.h"

// The mapper's message types: the product's status index table (index 0 is Note On, not Note
// Off), their names, and the message items of the mapper editor. Shared by the mapper, its checks
// and the summary; MidiController's functions of the same names forward here.
namespace MapperStatus
{
constexpr int kStatusTypes = 7; // indices 0..6: Note On .. Key Aftertouch
// Items after the seven message types.
constexpr int kNotesTranspose = 7;      // input
constexpr int kGlobalChannelUpdate = 8; // input
constexpr int kFilterMessage = 7;       // output: the matching messages are dropped
constexpr int kNone = -1;               // no item selected

// Status byte of index 0..6, 0x90 for index 7, -1 for any other index.
int getMapperMidiStatusFromStatusIndex(int index);
// Index 0..6 of exactly this status byte, else -1.
int getMapperStatusIndexFromMidiStatus(int status);
// "Ctrl Change" / "Ctl Ch." for the status bytes of the table, "Undefined" / "Undef." otherwise.
juce::String getStatusStringNameFromStatus(int status);
juce::String getStatusShortStringNameFromStatus(int status);
// Data bytes of a message: 1 for 0xC0..0xDF, 2 for other channel messages, 1 for 0xF1 and 0xF3,
// 2 for 0xF2, 0 for other system bytes and for anything that is no status byte.
int getMidiMessLenght(int status);
// Whether the message type of editor item 0..6 carries two data bytes (false for other items).
bool hasTwoDataBytes(int index);

// Items of the editor's message boxes: the seven types, then "Notes transpose" (from its firmware,
// or when no release is known) and "Global channel update"; the output box's eighth item is
// "Filter message" where "Notes transpose" is offered and the firmware has it (or none is known).
int inputMessageItems(FirmwareVersion fw);
int outputMessageItems(FirmwareVersion fw);
juce::String inputMessageItemText(int index);
juce::String outputMessageItemText(int index);

// The 4-bit message code of the mapper words. From the firmware with status index codes the code
// is the item index (15 = none); before, the high nibble of the status byte (0 = none). Code 7 is
// "Notes transpose" (input) or "Filter message" (output) either way, 8 "Global channel update".
int inputMessageCode(int index, FirmwareVersion fw);
int outputMessageCode(int index, FirmwareVersion fw);
// Inverse: the item index of a code, or -1 when the code names no item of this firmware's box.
int inputMessageFromCode(int code, FirmwareVersion fw);
int outputMessageFromCode(int code, FirmwareVersion fw);
} // namespace MapperStatus
