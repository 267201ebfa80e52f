#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/SettingsSubPage.h"

class Settings;

// "Device" sub-page: asks the product for a report on a USB device it does not recognise and
// collects the answers in a text area that the user can copy for support.
class SettingsDumpDevDesc : public juce::Component, public juce::Button::Listener, public SettingsSubPage
{
public:
    explicit SettingsDumpDevDesc(Settings* settings);
    ~SettingsDumpDevDesc() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    void startReportingDevDescriptorsDump();
    void appendTextFromSysexToDevDescriptorsDump(const juce::String& text);
    void clearAllTextFromSysexToDevDescriptorsDump();
    void enableDisableCopyClipboard(bool enabled);
    void copyDumpToClipboard();

    void initDefault(bool writeToDevice);
    void enableDisableAllUi(int mode) override;
    void resetToDefaults(bool writeToDevice, bool) override { initDefault(writeToDevice); }

    juce::String getDumpText() const { return dumpText.getText(); }
    juce::TextButton& getStartButton() { return buttonStart; }
    juce::ImageButton& getCopyButton() { return buttonCopy; }

private:
    Settings* settings;
    juce::TextButton buttonStart{"buttonStartDump"};
    juce::TextEditor dumpText{"dumpText"};
    juce::Label labelInstructions;
    juce::ImageButton buttonCopy{"buttonCopyClipboard"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsDumpDevDesc)
};
