/*
 * Settings sub-page for the power-down word of the current preset: a wake-up toggle and an
 * inactivity delay list. Any change to either control re-encodes both into currentPowerDownWord,
 * redraws the controls from the word and sends it to the device. The word is read back into the
 * controls after a PowerDown block is read, when enableDisableAllUi enables them, and after
 * initDefault. createUiFromSelectedProduct must fill the delay list first, because the word's
 * delay is shown by item position.
 */
#include "device/ui/SettingsPowerDown.h"

#include "device/core/MidiController.h"
#include "options/core/DeviceOptionWords.h"

using namespace DeviceOptionWords;

namespace
{
const char* const kWakeTip =
    "If enabled, the product will exit power down mode when USB activity is detected "
    "from USB device connector (USB-C from computer)";
const char* const kDelayTip =
    "Select here the time of inactivity (no button pressed, no MIDI sent or received) "
    "before the products automatically enters power down";
const char* const kUpdateTip = "Please update the firmware to the latest version to enable this feature";
} // namespace

SettingsPowerDown::SettingsPowerDown(Settings* s) : settings(s)
{
    setName("SettingsPowerDown");
    setComponentID("SettingsPowerDown");
    group.setText(TRANS("Power Down Settings"));
    group.setComponentID("groupPowerDown");
    addAndMakeVisible(group);

    toggleWake.setComponentID("togglePowerDownWake");
    toggleWake.setButtonText(TRANS("Wake-Up from USB device activity"));
    toggleWake.setTooltip(TRANS(kWakeTip) + "\n");
    toggleWake.addListener(this);
    addAndMakeVisible(toggleWake);

    comboDelay.setComponentID("comboPowerDownDelay");
    comboDelay.setTooltip(TRANS(kDelayTip));
    comboDelay.setTextWhenNothingSelected(TRANS("Select..."));
    comboDelay.setTextWhenNoChoicesAvailable(TRANS("(no choices)"));
    comboDelay.addListener(this);
    addAndMakeVisible(comboDelay);

    labelDelay.setComponentID("labelPowerDownDelay");
    labelDelay.setText(TRANS("Time before entering power down"), juce::dontSendNotification);
    labelDelay.setEditable(false, false, false);
    labelDelay.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(labelDelay);
    setSize(800, 202);
}

void SettingsPowerDown::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsPowerDown::resized()
{
    group.setBounds(getLocalBounds().reduced(16, 8));
    const auto inner = group.getBounds()
                           .reduced(juce::roundToInt(getWidth() * 0.02f), 0)
                           .withTrimmedTop(juce::roundToInt(getHeight() * 0.14f));
    // Rows take 15% of the height, clamped to 22..40. At 202 pixels this gives rowH 30, gap 10 and
    // 28 pixels trimmed from the group's top.
    const int rowH = juce::jlimit(22, 40, juce::roundToInt(getHeight() * 0.15f));
    const int gap = juce::roundToInt(getHeight() * 0.05f);
    toggleWake.setBounds(inner.getX(), inner.getY(), inner.getWidth(), rowH);
    const int labelW = inner.getWidth() / 2;
    labelDelay.setBounds(inner.getX(), inner.getY() + rowH + gap, labelW, rowH);
    // The delay list starts 8 pixels right of the label and is at most 200 wide.
    comboDelay.setBounds(inner.getX() + labelW + 8, inner.getY() + rowH + gap, juce::jmin(200, labelW - 8),
                         rowH);
}

void SettingsPowerDown::buttonClicked(juce::Button*)
{
    updatePowerDownSettingFromUi();
}

void SettingsPowerDown::comboBoxChanged(juce::ComboBox*)
{
    updatePowerDownSettingFromUi();
}

void SettingsPowerDown::createUiFromSelectedProduct()
{
    comboDelay.clear(juce::dontSendNotification);
    // Item id i + 1 keeps item position i equal to delay index i, which
    // updateUiFromPowerDownSetting selects by position.
    for (int i = 0; i < kPowerDownDelays; ++i)
        comboDelay.addItem(TRANS(autoPowerDownMinStrArray[(size_t)i]), i + 1);
}

// Resets the PowerDown category, for all presets when asked, then redraws. The device is written
// only when writeToDevice is set.
void SettingsPowerDown::initDefault(bool writeToDevice, bool allPresets)
{
    auto* mc = MidiController::getInstance();
    mc->resetCategoryToDefaults(SettingCategory::PowerDown, allPresets);
    updateUiFromPowerDownSetting();
    if (writeToDevice)
        mc->updatePowerDownOfConnectedDevice();
}

void SettingsPowerDown::enableDisableAllUi(int mode)
{
    const auto& mc = *MidiController::getInstance();
    const int product = mc.getSelectedProduct();
    // Needs both the power-down and preset firmware gates and a main product, meaning neither the
    // bootloader nor none. Otherwise both controls are disabled and show the update tip.
    const bool usable = FirmwareGates::hasPowerDown(mc.firmwareVersion) &&
                        FirmwareGates::hasPresets(mc.firmwareVersion) &&
                        product != ProductCatalogue::kBootloader && product != ProductCatalogue::kNone;
    if (!usable)
    {
        toggleWake.setTooltip(TRANS(kUpdateTip));
        comboDelay.setTooltip(TRANS(kUpdateTip));
        toggleWake.setEnabled(false);
        comboDelay.setEnabled(false);
        return;
    }
    toggleWake.setTooltip(TRANS(kWakeTip));
    comboDelay.setTooltip(TRANS(kDelayTip) + ")");
    // Even when usable, the controls are enabled only while connected and in mode 0, and only then
    // redrawn from the word.
    const bool enabled = mc.isConnected() && mode == 0;
    toggleWake.setEnabled(enabled);
    comboDelay.setEnabled(enabled);
    if (enabled)
        updateUiFromPowerDownSetting();
}

void SettingsPowerDown::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::PowerDown)
        updateUiFromPowerDownSetting();
}

void SettingsPowerDown::updateUiFromPowerDownSetting()
{
    const uint32_t word = MidiController::getInstance()->currentPowerDownWord();
    toggleWake.setToggleState(isPowerDownWake(word), juce::dontSendNotification);
    // Both controls are set without notification, so redrawing does not re-enter
    // updatePowerDownSettingFromUi.
    comboDelay.setSelectedItemIndex(powerDownDelayIndex(word), juce::dontSendNotification);
}

// Encodes the toggle and the delay position, which is -1 if nothing is picked. It redraws so the
// controls show what the word now holds, then pushes the word to the device.
void SettingsPowerDown::updatePowerDownSettingFromUi()
{
    auto* mc = MidiController::getInstance();
    mc->currentPowerDownWord() =
        encodePowerDown(toggleWake.getToggleState(), comboDelay.getSelectedItemIndex());
    updateUiFromPowerDownSetting();
    mc->updatePowerDownOfConnectedDevice();
}
