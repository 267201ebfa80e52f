#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/PageProtocol.h"

class MainComponent;

// "Firmware" tab: loads a firmware image (from a file or the maker's catalogue) and starts the
// upgrade of the connected controller.
class Upgrader : public juce::Component, public PageProtocol, public juce::Button::Listener
{
public:
    explicit Upgrader(MainComponent* parent);
    ~Upgrader() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    void createUiFromSelectedProduct() override {}
    void initDefault(bool, bool) override {}
    void enableDisableAllUi(int mode) override;
    int getUiMode() const { return uiMode; }

    void loadFwFromFile();
    void fileSelected(const juce::String& url);
    // Parses a downloaded firmware and, when it is usable, starts the upgrade. Returns the parse
    // result: "" on success, otherwise the error text.
    juce::String autoStartFwUpgradeFromHexFileString(const juce::String& text);
    void updateManualButton(int mode);
    void enableDisableFwUpgradeButton(bool enable);
    void enableDisableRestoreFwButton(bool enable);
    void restoreOfficialFirmware();

    juce::TextButton& getLoadButton() { return buttonLoad; }
    juce::TextButton& getStartButton() { return buttonStart; }
    juce::ToggleButton& getManualToggle() { return toggleManual; }
    juce::TextButton& getRestoreButton() { return buttonRestore; }

private:
    // Until the Intel HEX parser exists every image is refused.
    juce::String parseFirmwareFromHexString(const juce::String& text);
    juce::String parseFirmwareFromHexFile(const juce::File& file);
    void postStatus(const juce::String& text);

    MainComponent* parent;
    int uiMode = 1;
    juce::GroupComponent groupManual{"groupManualUpdate", "Manual update"};
    juce::TextButton buttonLoad{"buttonLoadFirmware"};
    juce::TextButton buttonStart{"buttonStartUpgrade"};
    juce::ToggleButton toggleManual{"manualUpdate"};
    juce::TextButton buttonRestore{"buttonRestoreFirmware"};
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Upgrader)
};
