#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/PageProtocol.h"

class RouterListCommon;

// The rename editor of one port, shown in a call-out box. Renames are stored per product serial
// number under the port's default name, so a device's name follows its cable to any slot.
class MidiInOutRenameObject : public juce::Component, public juce::Button::Listener
{
public:
    MidiInOutRenameObject(RouterListCommon* parent, int inOutIdx, PageHost* context);
    // Stores the text when it changed, however the box was closed.
    ~MidiInOutRenameObject() override;

    juce::String buildKeyStringFromInOutIdx(int inOutIdx) const;
    void initFromInOutIdx(int inOutIdx);
    juce::String getPropertyPortRenameForInOutIdx(const juce::String& key) const;
    // Stores text under key for the connected product and refreshes the pages that show the name;
    // an empty text or a product without serial number stores nothing.
    bool setPropertyPortRenameForInOutIdx(int inOutIdx, const juce::String& key, const juce::String& text);
    void resetButtonClicked();
    void resetAllButtonClicked();

    juce::TextEditor& getEditor() { return editor; }
    void resized() override;
    void paint(juce::Graphics&) override;
    void buttonClicked(juce::Button*) override;

private:
    // Pages that show port names: told after a rename.
    void refreshPortNameOnPages(int inOutIdx);

    RouterListCommon* parent;
    int inOutIdx;
    PageHost* context;
    juce::String key, initialText;
    juce::Label title;
    juce::TextEditor editor;
    juce::TextButton buttonReset, buttonResetAll, buttonClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiInOutRenameObject)
};
