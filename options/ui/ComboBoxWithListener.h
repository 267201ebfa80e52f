#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/LookAndFeelCustom.h"

class Presets;

// The preset bar's name box: a combo box that lists the presets and whose text edits the current
// preset's name. It is its combo box's look and feel, so that it creates the box's text label
// itself (and listens to it) and leaves room for the bar's edit button inside the box.
class ComboBoxWithListener : public juce::Component,
                             public LookAndFeelCustom,
                             public juce::ComboBox::Listener,
                             public juce::Label::Listener,
                             public juce::TextEditor::Listener
{
public:
    explicit ComboBoxWithListener(Presets& owner);
    ~ComboBoxWithListener() override;

    juce::ComboBox& getComboBox() { return comboBox; }
    // The text editor while a name is being typed, else nullptr.
    juce::TextEditor* getNameEditor() const;

    // The name rules; an invalid name's message goes to the bar's error label for two seconds.
    bool checkIfPresetNameIsValid(const juce::String& name);
    static bool isAsciiString(const juce::String& name);

    // Opens the name editor (the edit button).
    void StartEditing();

    // Width kept free at the right end of the text for the edit button, in pixels.
    void setEditButtonRoom(int pixels);

    // ---- Component ------------------------------------------------------------------------------
    void resized() override;

    // ---- Look and feel of the combo box ---------------------------------------------------------
    juce::Label* createComboBoxTextBox(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    // The arrow keeps its usual square at the right end, however narrow the text is.
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;

    // ---- Listeners ------------------------------------------------------------------------------
    // A preset picked from the list switches the device to it; a typed name is committed.
    void comboBoxChanged(juce::ComboBox*) override;
    void labelTextChanged(juce::Label*) override {}
    void editorShown(juce::Label*, juce::TextEditor& editor) override;
    // Save follows the box again (an edit given up with Escape leaves the text as it was).
    void editorHidden(juce::Label*, juce::TextEditor&) override;
    // Every keystroke: an invalid name loses its last character, and Save follows the text.
    void textEditorTextChanged(juce::TextEditor& editor) override;

private:
    Presets& owner;
    juce::ComboBox comboBox{"comboPresetList"};
    int editButtonRoom = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBoxWithListener)
};
