#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "device/ui/PageProtocol.h"
#include "firmware/core/FirmwareParserContext.h"

class MainComponent;

// "Firmware" tab: loads a firmware image (from a file or the maker's catalogue) and starts the
// upgrade of the connected controller.
class Upgrader : public juce::Component,
                 public PageProtocol,
                 public juce::Button::Listener,
                 public FirmwareParserContext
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
    void enableDisableFwUpgradeButton(bool enable) override;
    void enableDisableRestoreFwButton(bool enable);
    void restoreOfficialFirmware();

    // The upgrade's progress on the page: rows sent of rows total, and whether the device may be
    // disconnected.
    void upgradeStarted();
    void showUpgradeProgress(int rowsDone, int rowsTotal);
    void upgradeEnded(bool success);
    double getUpgradeProgress() const { return progress; }
    juce::String getUpgradeNote() const { return upgradeNote.getText(); }
    juce::ProgressBar& getProgressBar() { return progressBar; }

    // ---- FirmwareParserContext ----------------------------------------------------------------
    int getProductIdForSelectedProduct() const override;
    bool isSelectedProductConnected() const override;
    void changeSelectedProduct(int productId) override;
    void postStatusText(const juce::String& text) override;
    void showProductMismatchWarning(const ProductMismatchWarning& warning,
                                    std::function<void(int result)> onClosed) override;

    juce::TextButton& getLoadButton() { return buttonLoad; }
    juce::TextButton& getStartButton() { return buttonStart; }
    juce::ToggleButton& getManualToggle() { return toggleManual; }
    juce::TextButton& getRestoreButton() { return buttonRestore; }

    // The chooser of the last Load (tests read its flags).
    juce::FileChooser* getFileChooser() const { return fileChooser.get(); }
    static int fileChooserFlags();

private:
    void postStatus(const juce::String& text);

    MainComponent* parent;
    int uiMode = 1;
    juce::GroupComponent groupManual{"groupManualUpdate", "Manual update"};
    juce::TextButton buttonLoad{"buttonLoadFirmware"};
    juce::TextButton buttonStart{"buttonStartUpgrade"};
    juce::ToggleButton toggleManual{"manualUpdate"};
    juce::TextButton buttonRestore{"buttonRestoreFirmware"};
    double progress = 0.0; // rows sent / rows total
    // What the bar shows: the bar draws 1.0 as "busy" stripes, so a full bar stays just below.
    double barValue = 0.0;
    juce::ProgressBar progressBar{barValue};
    juce::Label upgradeNote{"upgradeNote"};
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Upgrader)
};
