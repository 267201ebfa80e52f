#include "options/ui/TextBoxUsbCustomNameListener.h"

#include "device/ui/Settings.h"
#include "options/core/PresetNameRules.h"
#include "options/core/UsbProductName.h"

TextBoxUsbCustomNameListener::TextBoxUsbCustomNameListener(Settings* parent) : settings(parent)
{
    setComponentID("textBoxUsbName");
    editor.setComponentID("editorUsbName");
    editor.setMultiLine(false);
    editor.setReturnKeyStartsNewLine(false);
    editor.setReadOnly(false);
    editor.setScrollbarsShown(false);
    editor.setCaretVisible(true);
    editor.setPopupMenuEnabled(false);
    editor.setLookAndFeel(this);
    editor.addListener(this);
    addAndMakeVisible(editor);
}

TextBoxUsbCustomNameListener::~TextBoxUsbCustomNameListener()
{
    editor.removeListener(this);
    editor.setLookAndFeel(nullptr);
}

void TextBoxUsbCustomNameListener::resized()
{
    editor.setBounds(getLocalBounds());
}

bool TextBoxUsbCustomNameListener::isAsciiString(const juce::String& name)
{
    return PresetNameRules::isAsciiString(name);
}

bool TextBoxUsbCustomNameListener::checkIfUsbNameIsValid(const juce::String& name)
{
    const auto check = UsbProductName::checkIfUsbNameIsValid(name);
    if (check.message.isNotEmpty() && settings != nullptr)
        settings->setStatusUsbNameError(TRANS(check.message), juce::Colour(Settings::kUsbNameErrorColour));
    return check.valid;
}

void TextBoxUsbCustomNameListener::textEditorTextChanged(juce::TextEditor& changed)
{
    const auto text = changed.getText();
    if (!checkIfUsbNameIsValid(text) && text.isNotEmpty())
        changed.setText(text.dropLastCharacters(1), false);
    if (settings != nullptr)
        settings->EnableDisableSaveButtonUsbNameIfChanged(changed.getText());
}
