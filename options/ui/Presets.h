#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MainComponent;

// The preset bar under the tabs: the product's presets, the current one, and the file each
// preset was last saved to or loaded from.
class Presets : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr int kSlots = 16;

    explicit Presets(MainComponent* parent);
    ~Presets() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    void createUiFromSelectedProduct();
    void initDefault(bool writeToDevice);
    void enableDisableAllUi(bool enable);

    // Shows the slot as selected without notification (the device reported its current preset).
    void setComboBoxPresetSelectedItemIndex(int slot);
    void selectNoPreset();
    // Switches the device to this slot.
    void updatePresetOfConnectedDevice(int slot);
    void UpdateComboBoxPresetTextForIndex(int slot, const juce::String& name);
    juce::String getPresetNameStrFromSnvSetting(int slot) const;
    void updatePresetFileNameUi(int slot);
    void readWriteCompletePresetsFromConnectedDevice(int command);

    // Forgets the files bound to the presets (the connection ended).
    void clearPerPresetStrings();
    const std::array<juce::String, kSlots>& getPresetFilePaths() const { return presetFilePaths; }
    const std::array<juce::String, kSlots>& getPresetFileNames() const { return presetFileNames; }
    void setPresetFile(int slot, const juce::String& path, const juce::String& name);

    // Asks whether modified presets are to be saved, then quits when asked to.
    void promptToSaveModifiedPresetsToFiles(bool quit);

    juce::ComboBox& getPresetComboBox() { return comboPreset; }

private:
    MainComponent* parent;
    std::array<juce::String, kSlots> presetFilePaths, presetFileNames;

    juce::ComboBox comboPreset{"comboPreset"};
    juce::TextButton buttonLoad{"buttonLoadSinglePreset"};
    juce::TextButton buttonSave{"buttonSaveSinglePreset"};
    juce::Label labelFile{"labelPresetFile", "-\n"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Presets)
};
