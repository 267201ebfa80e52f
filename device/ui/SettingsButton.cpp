/*
 * Button sub-page: two radio toggles choose what a short push of the product's button does. The
 * choice is read from and written to the button-panic bit of snvSettings.presetSetting through
 * DeviceOptionWords. A new choice is sent with updatePresetOfConnectedDevice. The toggles are
 * enabled only with preset-capable firmware, a product other than the bootloader or none, a live
 * connection and mode 0.
 */
#include "device/ui/SettingsButton.h"

#include "device/core/MidiController.h"
#include "options/core/DeviceOptionWords.h"

namespace
{
constexpr int kRadioGroup = 1;
} // namespace

SettingsButton::SettingsButton(Settings* s) : settings(s)
{
    setName("SettingsButton");
    setComponentID("SettingsButton");
    group.setText(TRANS("Button Settings (Short push)"));
    group.setComponentID("groupButtonSettings");
    addAndMakeVisible(group);

    toggleChangePreset.setComponentID("toggleButtonChangePreset");
    toggleChangePreset.setButtonText(TRANS("Change current preset"));
    togglePanic.setComponentID("toggleButtonPanic");
    togglePanic.setButtonText(TRANS("Send Panic (All Notes Off)"));
    for (auto* toggle : {&toggleChangePreset, &togglePanic})
    {
        // In one radio group, turning one toggle on turns the other off. buttonClicked can
        // therefore be called for both, which is why it acts only on the one that is on.
        toggle->setRadioGroupId(kRadioGroup, juce::dontSendNotification);
        toggle->addListener(this);
        addAndMakeVisible(toggle);
    }
    // Change-preset is shown until the product's PresetSetting word is drawn.
    toggleChangePreset.setToggleState(true, juce::dontSendNotification);
    setSize(800, 202);
}

void SettingsButton::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsButton::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
    const auto inner = group.getBounds()
                           .reduced(juce::roundToInt(getWidth() * 0.02f), 0)
                           .withTrimmedTop(juce::roundToInt(getHeight() * 0.14f));
    // Row height is 15% of the height, clamped to 22–40 px: at the default height of 202 it is
    // round(30.3) = 30.
    const int rowH = juce::jlimit(22, 40, juce::roundToInt(getHeight() * 0.15f));
    const int gap = juce::roundToInt(getHeight() * 0.05f);
    toggleChangePreset.setBounds(inner.getX(), inner.getY(), inner.getWidth(), rowH);
    togglePanic.setBounds(inner.getX(), inner.getY() + rowH + gap, inner.getWidth(), rowH);
}

void SettingsButton::buttonClicked(juce::Button* button)
{
    // The radio group turns the other toggle off: only the one turned on counts.
    if (button->getToggleState())
        updateButtonSettingFromUi();
}

void SettingsButton::createUiFromSelectedProduct() {}

// Redraws the toggles from the stored PresetSetting word; nothing is written to the product here.
void SettingsButton::initDefault(bool /*writeToDevice*/)
{
    updateUiFromButtonSetting();
}

void SettingsButton::enableDisableAllUi(int mode)
{
    const auto& mc = *MidiController::getInstance();
    const int product = mc.getSelectedProduct();
    // Unsupported firmware, the bootloader and no product all get the same firmware-update
    // tooltip.
    const bool usable = FirmwareGates::hasPresets(mc.firmwareVersion) &&
                        product != ProductCatalogue::kBootloader && product != ProductCatalogue::kNone;
    if (usable)
    {
        toggleChangePreset.setTooltip(TRANS("Use a short push on the button to change current preset"));
        togglePanic.setTooltip(
            TRANS("Use a short push on the button to send Panic (All Notes OFF to all outputs)"));
    }
    else
    {
        const auto tip = TRANS("Please update the firmware to the latest version to enable this feature");
        toggleChangePreset.setTooltip(tip);
        togglePanic.setTooltip(tip);
    }
    const bool enabled = usable && mc.isConnected() && mode == 0;
    toggleChangePreset.setEnabled(enabled);
    togglePanic.setEnabled(enabled);
    // The toggles are redrawn from the word only when enabled, so a disabled page keeps showing
    // its last state.
    if (enabled)
        updateUiFromButtonSetting();
}

void SettingsButton::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::PresetSetting)
        updateUiFromButtonSetting();
}

void SettingsButton::updateUiFromButtonSetting()
{
    // Turning the matching toggle on without notification lets the radio group clear the other
    // toggle, and buttonClicked is not called, so redrawing never starts a write.
    const bool panic =
        DeviceOptionWords::isButtonPanic(MidiController::getInstance()->snvSettings.presetSetting);
    (panic ? togglePanic : toggleChangePreset).setToggleState(true, juce::dontSendNotification);
}

void SettingsButton::updateButtonSettingFromUi()
{
    auto* mc = MidiController::getInstance();
    // Only the button-panic bit changes; the other bits of the word are kept. The UI is redrawn
    // from the stored word before the preset is sent to the product.
    mc->snvSettings.presetSetting =
        DeviceOptionWords::withButtonPanic(mc->snvSettings.presetSetting, togglePanic.getToggleState());
    updateUiFromButtonSetting();
    mc->updatePresetOfConnectedDevice();
}
