/*
 * Implements the device chooser by keeping vidPids and similars parallel to the items, with item
 * id = array index + 1. Index 0 is always "Not reserved", and the selection getters subtract 1 to
 * get back to the arrays. clearComboBox resets the list before devices are added. An optional
 * "Clear previous devices" entry is tracked by clearEntryIndex and skipped by searches and
 * getters, so it never reads as a device.
 */
#include "ports/ui/ComboBoxUsbPortReservation.h"

#include "ports/core/UsbPortReservationRules.h"

ComboBoxUsbPortReservation::ComboBoxUsbPortReservation()
{
    setTextWhenNothingSelected(TRANS("Select device"));
    // The chooser starts with the "Not reserved" item already in place.
    clearComboBox();
}

void ComboBoxUsbPortReservation::addEntry(const juce::String& text, uint32_t vidPid, int similar)
{
    vidPids.push_back(vidPid);
    similars.push_back(similar);
    addItem(text, (int)vidPids.size()); // item ids follow the parallel arrays, from 1
}

void ComboBoxUsbPortReservation::clearComboBox()
{
    clear(juce::dontSendNotification);
    vidPids.clear();
    similars.clear();
    // This is reset before addEntry, so the fresh list has no clear entry.
    clearEntryIndex = -1;
    addEntry(TRANS("Not reserved"), kNoDevice, kAnySimilar);
    addSeparator();
}

void ComboBoxUsbPortReservation::addItemWithNameAndVidPidAndSimilarDevIdx(int /*context*/,
                                                                          const juce::String& name,
                                                                          uint32_t vidPid, int similarIdx,
                                                                          int similarCount)
{
    // Devices without a name are never listed.
    if (name.isEmpty())
        return;
    // An "any" request is blocked by any existing item with that vidPid; a specific index is
    // blocked only by an item with the same index. An existing "any" item doesn't block a specific
    // one.
    for (size_t i = 1; i < vidPids.size(); ++i)
        if ((int)i != clearEntryIndex && vidPids[i] == vidPid &&
            (similarIdx == kAnySimilar || similarIdx == similars[i]))
            return;
    addEntry(UsbPortReservationRules::deviceItemText(name, similarIdx, similarCount), vidPid, similarIdx);
}

void ComboBoxUsbPortReservation::addClearListEntry()
{
    addSeparator();
    clearEntryIndex = (int)vidPids.size();
    addEntry(TRANS("Clear previous devices"), kNoDevice, kAnySimilar);
}

int ComboBoxUsbPortReservation::setSelectedUsbDeviceWithVidPidAndSimilarDevIdx(uint32_t vidPid,
                                                                               int similarIdx)
{
    // The match runs the other way here: an "any" item accepts every requested index, and the
    // first match wins.
    for (size_t i = 1; i < vidPids.size(); ++i)
        if ((int)i != clearEntryIndex && vidPids[i] == vidPid &&
            (similars[i] == kAnySimilar || similars[i] == similarIdx))
        {
            // No notification is sent, so setting the selection from code doesn't fire the
            // chooser's listeners.
            setSelectedId((int)i + 1, juce::dontSendNotification);
            return (int)i;
        }
    return -1;
}

int64_t ComboBoxUsbPortReservation::getSelectedUsbVidPidInt() const
{
    const int i = getSelectedId() - 1;
    // Nothing selected (id 0 gives i = -1), "Not reserved" (i = 0) and the clear entry all return
    // -1.
    if (i <= 0 || i >= (int)vidPids.size() || i == clearEntryIndex)
        return -1;
    return vidPids[(size_t)i];
}

int ComboBoxUsbPortReservation::getSelectedSimilarDeviceInt() const
{
    const int i = getSelectedId() - 1;
    if (i <= 0 || i >= (int)similars.size() || i == clearEntryIndex)
        return -1;
    return similars[(size_t)i];
}

juce::String ComboBoxUsbPortReservation::getSelectedUsbVidPidStr() const
{
    const auto v = getSelectedUsbVidPidInt();
    // The decimal text has the same form that rememberedVidPids extracts from property keys.
    return v < 0 ? juce::String() : juce::String(v);
}

bool ComboBoxUsbPortReservation::isClearListEntrySelected() const
{
    return clearEntryIndex >= 0 && getSelectedId() - 1 == clearEntryIndex;
}
