#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ui/LfoDrawComponent.h"

#include <array>

// The editor of one LFO: its trigger, wave, output message and output ports. The LFO settings have
// no place in the settings image and no wire format, so the editor holds no data and its controls
// change nothing; it is the layout and the texts of the editor.
class LfoObject : public juce::Component,
                  private juce::ComboBox::Listener,
                  private juce::Button::Listener,
                  private juce::Slider::Listener
{
public:
    explicit LfoObject(int lfoIndex);
    ~LfoObject() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    int getLfoIndex() const { return lfoIndex; }

    void createUiFromSelectedProduct() {}
    void enableDisableAllUi(int /*mode*/) {}
    void resetLfoStrucToDefault() {}
    void updateUiFromLfoStruct() {}
    void updateLfoStructFromUi() {}
    int calculateLfoMidiOutMessFromUi() { return 0; }
    int checkLfoStructAndUi() { return 0; }

private:
    void comboBoxChanged(juce::ComboBox*) override {}
    void buttonClicked(juce::Button*) override {}
    void sliderValueChanged(juce::Slider*) override {}

    // A box with its label to the left.
    struct LabelledBox
    {
        juce::Label label;
        juce::ComboBox box;
    };
    void setUpBox(LabelledBox& b, const juce::String& id, const juce::String& text,
                  const juce::String& tooltip);
    struct LabelledSlider
    {
        juce::Label label;
        juce::Slider slider;
    };
    void setUpSlider(LabelledSlider& s, const juce::String& id, const juce::String& text,
                     const juce::String& tooltip, double maximum);
    void setUpToggle(juce::ToggleButton& t, const juce::String& id, const juce::String& text,
                     const juce::String& tooltip);

    int lfoIndex;
    juce::GroupComponent triggerGroup, waveGroup, outputGroup, outsGroup, previewGroup;
    LabelledBox triggerInput, triggerMessage, triggerChannel;
    juce::ToggleButton enableLfo;
    LabelledBox syncMode, waveform;
    LabelledSlider frequency, amplitude, offset;
    LabelledBox outMessage, outChannel, outNumber;
    juce::ToggleButton usbOuts, midiOuts, usbHostOuts, forwardMessage;
    LfoDrawComponent preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LfoObject)
};
