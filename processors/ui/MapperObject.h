#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

#include "processors/core/MapperChecks.h"
#include "processors/core/MapperRules.h"
#include "processors/core/MapperUiState.h"

// The editor of one mapper, on its tab of the mapper page. It holds no rules and no data of its
// own: its controls are a MapperUiState, MapperCodec writes them into the current preset's block
// and MapperRules says what is enabled; this class only copies between the two.
class MapperObject : public juce::Component, private juce::ComboBox::Listener, private juce::Button::Listener
{
public:
    explicit MapperObject(int mapperIndex);
    ~MapperObject() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    int getMapperIndex() const { return mapperIndex; }
    // Called after an edit that the checks let through (the page queues the mapper).
    std::function<void(int)> onAcceptedEdit;

    void createUiFromSelectedProduct();
    void enableDisableAllUi(bool enabled);
    // Resets the block (current preset slot, or all slots) and shows it.
    void resetMapperStrucToDefault(bool allPresets);
    // Shows the current preset's block.
    void updateUiFromMapperStruct();
    // Writes the controls into the block; returns the checks' code (0: the edit may be written).
    int updateMapperStructFromUi();
    int checkMapperStructAndUi();
    bool isMapperActive() const;
    bool isMapperWithEffect() const;
    void updateUsbHostPortNameAtIdx(int usbIdx);
    void updatePortNameAtIdx(int inOutIdx);

    const MapperUiState& getUiState() const { return shown; }
    const MapperChecks::CheckResult& getLastCheck() const { return lastCheck; }

private:
    struct ValueControls
    {
        juce::ComboBox inMin, inMax, outMin, outMax, userCurve;
        juce::Label inLabel, outLabel, minLabel, maxLabel, curveLabel;
        juce::ToggleButton follow, invert, useOther, compressExpand, curve;
    };

    void comboBoxChanged(juce::ComboBox*) override;
    void buttonClicked(juce::Button*) override;

    void setUpValueControls(ValueControls& v, int n);
    MapperContext context() const;
    MapperUiState readUi() const;
    void showState(const MapperUiState& ui, const MapperRules::ControlStates& states);
    void fillInputList();
    void refreshInputList();
    void fillValueBox(juce::ComboBox& box, int items, std::function<juce::String(int)> text);
    void setOutChannelMode(bool transpose);
    void setNotesTransposeMode(bool on);
    void showCheck(const MapperChecks::CheckResult& r);
    void edited(MapperUiState ui);
    juce::String inputName(int index) const;

    const int mapperIndex;
    bool editorEnabled = false;
    bool outChannelTranspose = false;
    bool notesTransposeBoxes = false;
    MapperUiState shown;
    MapperRules::ControlStates shownStates;
    MapperChecks::CheckResult lastCheck;

    juce::ComboBox inputs;
    juce::ToggleButton disableInputs;
    juce::Label messageTitle, channelTitle, value1Title, value2Title;
    juce::Label inLabel, outLabel, chInLabel, chOutLabel;
    juce::ComboBox inputMessage, outputMessage;
    juce::ComboBox inChannelMin, inChannelMax, outChannel;
    juce::ToggleButton channelFollow, transposeChannel, keepOriginal;
    ValueControls value1, value2;
    juce::ComboBox skip;
    juce::Label skipLabel;
    juce::TextEditor status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MapperObject)
};
