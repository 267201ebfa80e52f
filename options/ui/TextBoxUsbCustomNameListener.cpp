/*
 * Wraps a single-line text editor that the owning Settings page places in its USB name row, acting
 * as the editor's look-and-feel and listener and detaching both in the destructor. Each edit is
 * checked with UsbNameWords. A failing non-empty text loses its last character, and the reason
 * goes to the page's status label. The page then recomputes its Apply and Reset buttons from the
 * resulting text. The Settings pointer may be null, in which case checks still run but nothing on
 * the page is touched.
 */
#include "options/ui/TextBoxUsbCustomNameListener.h"

#include "device/ui/Settings.h"
#include "options/core/PresetNameRules.h"
#include "options/core/UsbNameWords.h"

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
    // The text follows the box's height and sits in its middle.
    const float fontHeight = juce::jlimit(12.0f, 22.0f, (float)getHeight() * 0.6f);
    editor.setFont(juce::Font(fontHeight));
    editor.applyFontToAllText(juce::Font(fontHeight));
    // The font is 0.6 of the box height, kept within 12..22, and the top indent centres it. For
    // example, a height of 30 gives font 18 and a top indent of round((30 - 18) * 0.5) - 1 = 5.
    editor.setIndents(4, juce::jmax(0, juce::roundToInt(((float)getHeight() - fontHeight) * 0.5f) - 1));
}

bool TextBoxUsbCustomNameListener::isAsciiString(const juce::String& name)
{
    return PresetNameRules::isAsciiString(name);
}

bool TextBoxUsbCustomNameListener::checkIfUsbNameIsValid(const juce::String& name)
{
    const auto check = UsbNameWords::checkIfUsbNameIsValid(name);
    // Only a non-empty message reaches the status label, and only when a page is attached; the
    // validity result is returned either way.
    if (check.message.isNotEmpty() && settings != nullptr)
        settings->setStatusUsbNameError(TRANS(check.message), juce::Colour(Settings::kUsbNameErrorColour));
    return check.valid;
}

void TextBoxUsbCustomNameListener::textEditorTextChanged(juce::TextEditor& changed)
{
    const auto text = changed.getText();
    // Removes the last character of the text; false sends no change message, so this handler is
    // not run again for the shortened text.
    if (!checkIfUsbNameIsValid(text) && text.isNotEmpty())
        changed.setText(text.dropLastCharacters(1), false);
    // Button states follow the text as it stands after any removal.
    if (settings != nullptr)
        settings->EnableDisableSaveButtonUsbNameIfChanged(changed.getText());
}
