#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A device chooser of the reservation panel: beside each item, the device's vidPid and its
// similar-device index (255: any of the identical devices). Item 0 is "Not reserved".
class ComboBoxUsbPortReservation : public juce::ComboBox
{
public:
    static constexpr uint32_t kNoDevice = 0xFFFFFFFFu;
    static constexpr int kAnySimilar = 255;

    ComboBoxUsbPortReservation();

    void clearComboBox();
    void addItemWithNameAndVidPidAndSimilarDevIdx(int context, const juce::String& name, uint32_t vidPid,
                                                  int similarIdx, int similarCount);
    void addClearListEntry();
    int setSelectedUsbDeviceWithVidPidAndSimilarDevIdx(uint32_t vidPid, int similarIdx);
    int64_t getSelectedUsbVidPidInt() const;
    int getSelectedSimilarDeviceInt() const;
    juce::String getSelectedUsbVidPidStr() const;
    bool isClearListEntrySelected() const;
    int getNumDeviceItems() const { return (int)vidPids.size(); }

private:
    void addEntry(const juce::String& text, uint32_t vidPid, int similar);

    std::vector<uint32_t> vidPids;
    std::vector<int> similars;
    int clearEntryIndex = -1;
};
