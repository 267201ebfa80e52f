#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/LookAndFeelCustom.h"

class Settings;

// The one-line editor of the USB product name on the Settings page. It checks the name while the
// user types, takes back a character that breaks the rules, and lets the page set its buttons.
class TextBoxUsbCustomNameListener : public juce::Component,
                                     public LookAndFeelCustom,
                                     public juce::TextEditor::Listener
{
public:
    explicit TextBoxUsbCustomNameListener(Settings* parent);
    ~TextBoxUsbCustomNameListener() override;

    void resized() override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor&) override {}

    // Valid: not empty, at most 24 characters, only the characters a product name may hold. An
    // invalid, non-empty name shows why on the page's status label.
    bool checkIfUsbNameIsValid(const juce::String& name);
    static bool isAsciiString(const juce::String& name);

    juce::TextEditor& getEditor() { return editor; }
    juce::String getText() const { return editor.getText(); }

private:
    Settings* settings;
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextBoxUsbCustomNameListener)
};
