/*
 * Wraps a juce::ComboBox that lists the presets and lets the current preset's name be typed into
 * it. It is the box's own look and feel, so it creates the text label, trims that label for the
 * edit button and listens to both the label and its editor. Name checks go through
 * PresetNameRules, while error messages, the Save state and committed names go to the owning
 * Presets. comboBoxChanged compares the selected index with the device's current preset to tell a
 * picked preset from a typed name.
 */
#include "options/ui/ComboBoxWithListener.h"

#include "device/core/MidiController.h"
#include "options/core/PresetNameRules.h"
#include "options/ui/Presets.h"

ComboBoxWithListener::ComboBoxWithListener(Presets& presets) : owner(presets)
{
    setComponentID("comboPreset");
    comboBox.setComponentID("comboPresetList");
    // The box asks its look and feel for its text label: from here on that is this object.
    comboBox.setLookAndFeel(this);
    comboBox.setEditableText(true);
    comboBox.addListener(this);
    addAndMakeVisible(comboBox);
}

// The box is a member that outlives this body, so it is detached here and does not keep calling
// back into this object while it is torn down.
ComboBoxWithListener::~ComboBoxWithListener()
{
    comboBox.removeListener(this);
    comboBox.setLookAndFeel(nullptr);
}

// The editor lives inside the box's label child, and it exists only while editing, so this returns
// nullptr at any other time.
juce::TextEditor* ComboBoxWithListener::getNameEditor() const
{
    for (auto* child : comboBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            if (auto* editor = label->getCurrentTextEditor())
                return editor;
    return nullptr;
}

bool ComboBoxWithListener::checkIfPresetNameIsValid(const juce::String& name)
{
    const auto check = PresetNameRules::checkIfPresetNameIsValid(name);
    // Only a non-empty message reaches the error label, so an empty name fails without one.
    if (check.message.isNotEmpty())
        owner.setStatusPresetNameError(TRANS(check.message));
    return check.valid;
}

bool ComboBoxWithListener::isAsciiString(const juce::String& name)
{
    return PresetNameRules::isAsciiString(name);
}

void ComboBoxWithListener::StartEditing()
{
    if (comboBox.isTextEditable() && comboBox.isEnabled())
        comboBox.showEditor();
}

void ComboBoxWithListener::setEditButtonRoom(int pixels)
{
    // Negative widths become 0, and resized runs at once so the label is trimmed right away.
    editButtonRoom = juce::jmax(0, pixels);
    resized();
}

void ComboBoxWithListener::resized()
{
    comboBox.setBounds(getLocalBounds());
    // The box only places its label when its own size changes.
    for (auto* child : comboBox.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            positionComboBoxText(comboBox, *label);
}

juce::Label* ComboBoxWithListener::createComboBoxTextBox(juce::ComboBox&)
{
    auto* label = new juce::Label("labelPresetName", {});
    label->setComponentID("labelPresetName");
    label->addListener(this);
    return label;
}

void ComboBoxWithListener::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    LookAndFeelCustom::positionComboBoxText(box, label);
    // The label loses the edit-button room on its right, capped at half the label's width: a
    // 200-pixel label with 30 set loses 30, and with 150 set it loses only 100.
    label.setBounds(label.getBounds().withTrimmedRight(juce::jmin(editButtonRoom, label.getWidth() / 2)));
}

void ComboBoxWithListener::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                        int, int, juce::ComboBox& box)
{
    // The box measures its arrow from the text's right end, which leaves room for the edit button.
    LookAndFeelCustom::drawComboBox(g, width, height, isButtonDown, width - height, 0, height, height, box);
}

void ComboBoxWithListener::editorShown(juce::Label*, juce::TextEditor& editor)
{
    // The caret goes to the end so that typing appends, and this object listens to the editor from
    // here on so that each keystroke can be trimmed.
    editor.moveCaretToEnd();
    editor.addListener(this);
}

void ComboBoxWithListener::editorHidden(juce::Label*, juce::TextEditor&)
{
    owner.EnableDisableSaveButtonIfPresetChanged(comboBox.getText());
}

void ComboBoxWithListener::textEditorTextChanged(juce::TextEditor& editor)
{
    const auto typed = editor.getText();
    // The text is rewritten only when the rules shortened it, and without notification, so this
    // callback is not re-entered. The check below still sees the untrimmed text, so its error
    // message shows.
    const auto kept = PresetNameRules::textAfterTyping(typed);
    if (kept != typed)
        editor.setText(kept, false);
    checkIfPresetNameIsValid(typed);
    owner.EnableDisableSaveButtonIfPresetChanged(editor.getText());
}

void ComboBoxWithListener::comboBoxChanged(juce::ComboBox*)
{
    auto* mc = MidiController::getInstance();
    const int current = mc->getCurrentPreset();
    const int selected = comboBox.getSelectedItemIndex();

    // An index of -1 means no list item matches the text, i.e. it was typed. That case, like
    // re-picking the current item, is handled below as a name for the current preset.
    if (selected != current && selected != -1)
    {
        // Another preset was picked: the device switches, and the whole image is read again
        // once it has acknowledged.
        mc->setPresetChanged(true);
        owner.updatePresetOfConnectedDevice(selected);
        owner.updatePresetFileNameUi(selected);
        return;
    }

    const auto text = comboBox.getText();
    if (checkIfPresetNameIsValid(text))
    {
        owner.setStatusPresetNameError({});
        owner.showPresetName(current, text);
        owner.updatePresetFileNameUi(current);
        owner.updatePresetFileNameInSnvSettingsAndUpdateDevice(current, text, true);
        return;
    }
    // An empty name falls back to the name stored in the image. Other invalid text stays in the
    // box for further editing.
    if (text.isEmpty())
        owner.setBoxText(current, owner.getPresetNameStrFromSnvSetting(current));
    owner.EnableDisableSaveButtonIfPresetChanged(comboBox.getText());
}
