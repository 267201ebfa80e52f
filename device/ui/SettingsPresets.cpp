/*
 * Settings sub-page for the preset-change word snvSettings.presetSetting. It covers whether an
 * incoming MIDI message changes preset, which status, base value and channel (or any channel) it
 * uses, and whether that message is forwarded. Any control change encodes all five controls into
 * the word, redraws and sends it to the device. The word is read back after a PresetSetting block
 * read, from enableDisableAllUi and after initDefault. createUiFromSelectedProduct must fill the
 * lists first, since decoded indices are selected by item position.
 */
#include "device/ui/SettingsPresets.h"

#include "device/core/MidiController.h"
#include "options/core/DeviceOptionWords.h"

using namespace DeviceOptionWords;

namespace
{
// Gives every label the same fixed, right-aligned, non-editable style.
void setUpLabel(juce::Label& label, const char* id, const juce::String& text, const juce::String& tooltip)
{
    label.setComponentID(id);
    label.setText(text, juce::dontSendNotification);
    label.setTooltip(tooltip);
    label.setEditable(false, false, false);
    label.setJustificationType(juce::Justification::centredRight);
}

// The word's feature exists: firmware with presets and a main product.
bool presetSettingUsable(const MidiController& mc)
{
    const int product = mc.getSelectedProduct();
    return FirmwareGates::hasPresets(mc.firmwareVersion) && product != ProductCatalogue::kBootloader &&
           product != ProductCatalogue::kNone;
}
} // namespace

SettingsPresets::SettingsPresets(Settings* s) : settings(s)
{
    setName("SettingsPresets");
    setComponentID("SettingsPresets");
    group.setText(TRANS("Preset Settings"));
    group.setComponentID("groupPresetSettings");
    addAndMakeVisible(group);

    const auto messageTip = TRANS("Select the MIDI message used to change preset");
    setUpLabel(labelMessage, "labelPresetMessage", TRANS("Message"), messageTip);
    setUpLabel(labelChannel, "labelPresetChannel", TRANS("Channel"),
               TRANS("Select the MIDI channel used to change preset"));
    setUpLabel(labelValue, "labelPresetValue", TRANS("Value"),
               TRANS("Select the base value used to change preset"));

    comboMessage.setComponentID("comboPresetMessage");
    comboMessage.setTooltip(messageTip);
    comboMessage.setTextWhenNothingSelected(TRANS("Select..."));
    comboValues.setComponentID("comboPresetValues");
    comboValues.setTooltip(TRANS("Select the values used to change preset.\nThis depends on the number of "
                                 "presets available in the connected device"));
    comboChannel.setComponentID("comboPresetChannel");
    comboChannel.setTooltip(TRANS("Select the MIDI channel used to change preset\n\nSelect \"Any\" to ignore "
                                  "channel\n"));

    toggleEnable.setComponentID("togglePresetChangeEnable");
    toggleEnable.setButtonText(TRANS("Enable changing preset from MIDI messages"));
    toggleEnable.setTooltip(
        TRANS("Check this box if you want to update current preset from an incoming MIDI "
              "message\nIf so, select the MIDI message, channel and values used to change "
              "preset"));
    toggleForward.setComponentID("togglePresetForward");
    toggleForward.setButtonText(TRANS("Forward message to MIDI/USB outputs"));
    toggleForward.setTooltip(TRANS("Uncheck if the selected message is only used to change preset and should "
                                   "not be sent to MIDI and USB outputs\n\nOnly the message matching above "
                                   "conditions (Status, channel and values) will be discarded"));

    for (auto* label : {&labelMessage, &labelChannel, &labelValue})
        addAndMakeVisible(label);
    for (auto* box : {&comboMessage, &comboValues, &comboChannel})
    {
        box->addListener(this);
        addAndMakeVisible(box);
    }
    for (auto* toggle : {&toggleEnable, &toggleForward})
    {
        toggle->addListener(this);
        addAndMakeVisible(toggle);
    }
    setSize(800, 202);
}

void SettingsPresets::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsPresets::resized()
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    auto px = [](float v) { return juce::roundToInt(v); };
    group.setBounds(getLocalBounds().reduced(16, 8));
    const auto inner = group.getBounds().reduced(px(w * 0.02f), 0).withTrimmedTop(px(h * 0.14f));
    const int rowH = juce::jlimit(22, 40, px(h * 0.15f));
    const int gap = px(h * 0.05f);

    // Left half: the two toggles; right half: the three lists with their labels.
    const int half = inner.getWidth() / 2;
    toggleEnable.setBounds(inner.getX(), inner.getY(), half - 8, rowH);
    toggleForward.setBounds(inner.getX(), inner.getY() + rowH + gap, half - 8, rowH);

    const int labelW = juce::jmin(px(w * 0.14f), half / 3);
    const int listX = inner.getX() + half + labelW + 8;
    const int listW = inner.getRight() - listX;
    int y = inner.getY();
    // Rows are laid out as message, value, channel, which is not the order the lists were created.
    for (auto [label, box] : {std::pair<juce::Label*, juce::ComboBox*>{&labelMessage, &comboMessage},
                              {&labelValue, &comboValues},
                              {&labelChannel, &comboChannel}})
    {
        label->setBounds(inner.getX() + half, y, labelW, rowH);
        box->setBounds(listX, y, listW, rowH);
        y += rowH + gap;
    }
}

void SettingsPresets::buttonClicked(juce::Button*)
{
    updatePresetSettingFromUi();
}

void SettingsPresets::comboBoxChanged(juce::ComboBox*)
{
    updatePresetSettingFromUi();
}

void SettingsPresets::createUiFromSelectedProduct()
{
    auto* mc = MidiController::getInstance();
    comboMessage.clear(juce::dontSendNotification);
    // Item id i + 1 keeps position i equal to the decoded status index.
    for (int i = 0; i < (int)kPresetChangeStatuses.size(); ++i)
        comboMessage.addItem(TRANS(presetChangeStatusName(i)), i + 1);

    comboValues.clear(juce::dontSendNotification);
    // The base-value list depends on how many presets the connected device reports, so it is
    // rebuilt each time.
    const int presets = mc->getNbPresetsSettingssOfConnectedDevice();
    for (int j = 0; j < presetBaseValueCount(presets); ++j)
        comboValues.addItem(presetBaseValueText(j, presets), j + 1);

    comboChannel.clear(juce::dontSendNotification);
    // Channel items have ids 1 to 16. "Any" follows the id = index + 1 pattern with
    // kAnyChannelItem, the index updateUiFromPresetSetting selects it by.
    for (int c = 1; c <= 16; ++c)
        comboChannel.addItem(juce::String(c), c);
    comboChannel.addSeparator();
    comboChannel.addItem(TRANS("Any"), kAnyChannelItem + 1);
}

// Loads the controller's default preset word, redraws, and writes the device only when asked.
void SettingsPresets::initDefault(bool writeToDevice)
{
    auto* mc = MidiController::getInstance();
    mc->initDefaultPresetSettings();
    updateUiFromPresetSetting();
    if (writeToDevice)
        mc->updatePresetOfConnectedDevice();
}

void SettingsPresets::enableDisableAllUi(int mode)
{
    const auto& mc = *MidiController::getInstance();
    // Only the enable toggle is enabled here. It must be enabled before the redraw, because the
    // redraw enables the other four controls only when the toggle is enabled and the word's
    // enabled flag is set.
    if (presetSettingUsable(mc) && mc.isConnected() && mode == 0)
    {
        toggleEnable.setEnabled(true);
        updateUiFromPresetSetting();
        return;
    }
    // When unusable, disconnected or in another mode, all five controls are disabled.
    for (auto* c : std::initializer_list<juce::Component*>{&toggleEnable, &toggleForward, &comboMessage,
                                                           &comboValues, &comboChannel})
        c->setEnabled(false);
}

void SettingsPresets::settingBlockApplied(uint8_t type, uint8_t category, uint8_t /*index*/)
{
    if (type == Read && category == SettingCategory::PresetSetting)
        updateUiFromPresetSetting();
}

void SettingsPresets::updateUiFromPresetSetting()
{
    const auto& mc = *MidiController::getInstance();
    // Without a connection or with firmware below 0.1, the controls keep their current state.
    if (!mc.isConnected() || !mc.firmwareVersion.atLeast(0.1f))
        return;
    const auto change = decodePresetChange(mc.snvSettings.presetSetting);
    toggleEnable.setToggleState(change.enabled, juce::dontSendNotification);
    for (auto* c :
         std::initializer_list<juce::Component*>{&comboMessage, &comboValues, &comboChannel, &toggleForward})
        c->setEnabled(change.enabled && toggleEnable.isEnabled());
    comboMessage.setSelectedItemIndex(change.statusIndex, juce::dontSendNotification);
    // A negative status index, meaning nothing selected, yields status 0 for the value label's
    // text.
    const int status = change.statusIndex >= 0 ? kPresetChangeStatuses[(size_t)change.statusIndex] : 0;
    labelValue.setText(TRANS(getValueTextFromStatus(status)), juce::dontSendNotification);
    comboValues.setSelectedItemIndex(change.baseValue, juce::dontSendNotification);
    // With the any flag, the Any item is selected; otherwise the channel is used as the item
    // position.
    comboChannel.setSelectedItemIndex(change.anyChannel ? kAnyChannelItem : change.channel,
                                      juce::dontSendNotification);
    toggleForward.setToggleState(change.forward, juce::dontSendNotification);
}

void SettingsPresets::updatePresetSettingFromUi()
{
    auto* mc = MidiController::getInstance();
    auto& word = mc->snvSettings.presetSetting;
    // The current word is passed in alongside the five control values. Positions are -1 for lists
    // with nothing picked. After encoding, the controls are redrawn from the word and it is sent
    // to the device.
    word = encodePresetChange(word, toggleEnable.getToggleState(), comboMessage.getSelectedItemIndex(),
                              comboValues.getSelectedItemIndex(), comboChannel.getSelectedItemIndex(),
                              toggleForward.getToggleState());
    updateUiFromPresetSetting();
    mc->updatePresetOfConnectedDevice();
}
