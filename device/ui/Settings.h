#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "device/core/DelayedCalls.h"
#include "device/ui/PageProtocol.h"
#include "device/ui/SettingsSubPage.h"

class MainComponent;
class SettingsPresets;
class SettingsButton;
class SettingsTRSTypes;
class SettingsSync24;
class SettingsPowerDown;
class SettingsDumpDevDesc;
class TextBoxUsbCustomNameListener;

// One input/output pair recorded by a scan; inputs and outputs are paired by position.
struct DeviceCandidate
{
    int inType = 255, outType = 255;
    int inItem = 255, outItem = 255;
    juce::String inIdentifier, outIdentifier;
};

// The "Settings" tab: finds the product among the MIDI ports, connects to it (automatically or by
// hand) and holds the device option sub-pages.
class Settings : public juce::Component,
                 public PageProtocol,
                 public juce::ComboBox::Listener,
                 public juce::Button::Listener
{
public:
    static constexpr int kMaxCandidates = 8;

    explicit Settings(MainComponent* parent);
    ~Settings() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

    // ---- Port classification (pure) -----------------------------------------------------------
    // Product id that a port name announces: 7, 8, 10, 12 for the first port of a device-side
    // controller, 13 for a bootloader, 255 otherwise.
    static int detectConnectedDeviceType(const juce::String& name);
    // True when the name ends with a port number from 2 to 16.
    static bool checkIfDeviceNameIsNotFirstPort(const juce::String& name);
    // "#%d ORV ..." text of a product list item for a product id, "" for ids without one.
    static juce::String getProductItemText(int productId, int number);

    // ---- Discovery and connection -------------------------------------------------------------
    int scanMidiDevices();
    void setManualAutoConnectionMode(bool refillProducts);
    void setAutoDetectDeviceMode();
    bool isAutoDetectMode() const { return toggleAutoDetect.getToggleState(); }

    juce::String getMidiInStringAtIdx(int index) const;
    juce::String getMidiOutStringAtIdx(int index) const;
    int getMidiInSelectedIdx() const { return comboMidiIn.getSelectedItemIndex(); }
    int getMidiOutSelectedIdx() const { return comboMidiOut.getSelectedItemIndex(); }
    void updateComboBoxWithSelectedProduct(int index);
    void updateComboBoxesWithSelectedMidiDevicesIdx(int inIndex, int outIndex);
    juce::String getMidiOutIndentifierForSelectedIdx(int index) const;
    const DeviceCandidate& getCandidate(int entry) const;

    // ---- Page protocol ------------------------------------------------------------------------
    void createUiFromSelectedProduct() override;
    void initDefault(bool flag, bool flag2) override;
    void enableDisableAllUi(int mode) override;
    int getUiMode() const { return uiMode; }

    // Refresh after the device link stored a received option word: passed on to every sub-page.
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;
    void deviceDisconnected() override;
    void updateFullMapWindowFromSettings();

    // ---- Sub-pages (null while the selected product lacks the feature) ------------------------
    SettingsPresets* getPresetsPage() const;
    SettingsButton* getButtonPage() const;
    SettingsTRSTypes* getTrsTypesPage() const;
    SettingsSync24* getSync24Page() const;
    SettingsPowerDown* getPowerDownPage() const;
    SettingsDumpDevDesc* getDumpDevDescPage() const;
    juce::TabbedComponent& getSubPageTabs() { return subTabs; }

    // ---- USB product name (device-side controller) ---------------------------------------------
    static constexpr juce::uint32 kUsbNameErrorColour = 0xFFFE0000;
    void setStatusUsbNameError(const juce::String& text, juce::Colour colour);
    juce::String getDefaultUsbStringName() const;
    juce::String getUsbNameFromStruc() const;
    void updateUsbStringNameFromStruct();
    void updateUsbStringNameStructFromUi();
    // True when "Apply" was enabled.
    bool EnableDisableSaveButtonUsbNameIfChanged(const juce::String& text);
    void updateUsbProductName(bool reset);
    TextBoxUsbCustomNameListener& getUsbNameEditor();
    juce::TextButton& getUsbNameApplyButton() { return buttonUsbNameApply; }
    juce::TextButton& getUsbNameResetButton() { return buttonUsbNameReset; }
    juce::Label& getUsbNameStatusLabel() { return labelUsbNameStatus; }
    // How long a name message stays; tests shorten it.
    int usbNameStatusHideMs = 2000;

    juce::ComboBox& getMidiInComboBox() { return comboMidiIn; }
    juce::ComboBox& getMidiOutComboBox() { return comboMidiOut; }
    juce::ComboBox& getProductComboBox() { return comboProduct; }
    juce::ToggleButton& getAutoDetectToggle() { return toggleAutoDetect; }
    juce::TextButton& getConnectButton() { return buttonConnect; }
    juce::TextButton& getRescanButton() { return buttonRescan; }

    // Delay between switching to automatic mode and the restart of scanning; tests shorten it.
    int autoModeRestartDelayMs = 400;

private:
    int recordInputs(bool automatic);
    int recordOutputs(bool automatic);
    void fillManualProducts();
    void clearChoice();
    void selectInputFromList();
    void selectOutputFromList();
    void updateConnectButton();
    void createUsbNameControls();
    void layOutUsbName();
    bool handleUsbNameButton(juce::Button* button);
    void enableDisableUsbNameUi(int mode);
    void createUiUsbName();
    void initDefaultUsbName();

    MainComponent* parent;
    std::array<DeviceCandidate, kMaxCandidates> candidates;
    int uiMode = 1;

    juce::GroupComponent groupMidi{"MIDI Settings", "MIDI Settings"};
    juce::ComboBox comboMidiIn{"MIDI Input"};
    juce::ComboBox comboMidiOut{"MIDI Output"};
    juce::ComboBox comboProduct{"Product Select"};
    juce::Label labelMidiIn, labelMidiOut, labelProduct;
    juce::TextButton buttonRescan{"Refresh"};
    juce::ToggleButton toggleAutoDetect;
    juce::TextButton buttonConnect{"Connect"};
    juce::TabbedComponent subTabs{juce::TabbedButtonBar::TabsAtTop};
    // Room for the USB product name editor, which lives on the right of the connection controls.
    juce::Rectangle<int> usbNameArea;
    juce::Label labelUsbName, labelUsbNameStatus;
    juce::TextButton buttonUsbNameApply{"Apply"}, buttonUsbNameReset{"Reset"};
    std::unique_ptr<TextBoxUsbCustomNameListener> textBoxUsbName;

    // The sub-pages that exist for the selected product, in tab order; owned by subTabs.
    std::vector<SettingsSubPage*> subPages;
    template <typename SubPage> SubPage* findSubPage() const;

    // Delayed calls of this page, cancelled with it.
    DelayedCalls delayedCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Settings)
};
