// The USB product name part of the Settings page: the editor, "Apply", "Reset" and the status
// label. The name is written alone, to the device-side controller.
#include "device/ui/Settings.h"

#include "device/core/MidiController.h"
#include "options/core/UsbNameWords.h"
#include "options/ui/TextBoxUsbCustomNameListener.h"

namespace
{
// The name feature needs both the device-side firmware gate and the controller firmware gate to
// pass; every enabling path below asks this first.
bool nameFeatureAvailable(const MidiController& mc)
{
    return FirmwareGates::hasUsbProductName(mc.deviceFirmwareVersion) &&
           FirmwareGates::allowsUsbProductName(mc.firmwareVersion);
}
} // namespace

// textBoxUsbName is created here, and every other method dereferences it, so this must run first.
// The status label is added hidden, because setStatusUsbNameError shows it only while it holds
// text.
void Settings::createUsbNameControls()
{
    labelUsbName.setComponentID("labelUsbName");
    labelUsbName.setText(TRANS("USB String name"), juce::dontSendNotification);
    labelUsbName.setEditable(false, false, false);
    addAndMakeVisible(labelUsbName);

    buttonUsbNameApply.setComponentID("buttonUsbNameApply");
    buttonUsbNameApply.setButtonText(TRANS("Apply"));
    buttonUsbNameApply.setTooltip(TRANS("Click to update USB product name."));
    buttonUsbNameApply.addListener(this);
    addAndMakeVisible(buttonUsbNameApply);

    textBoxUsbName = std::make_unique<TextBoxUsbCustomNameListener>(this);
    addAndMakeVisible(*textBoxUsbName);

    labelUsbNameStatus.setComponentID("labelUsbNameStatus");
    labelUsbNameStatus.setEditable(false, false, false);
    labelUsbNameStatus.setColour(juce::Label::textColourId, juce::Colour(kUsbNameErrorColour));
    addChildComponent(labelUsbNameStatus);

    buttonUsbNameReset.setComponentID("buttonUsbNameReset");
    buttonUsbNameReset.setButtonText(TRANS("Reset"));
    buttonUsbNameReset.setTooltip(TRANS("Click to reset  USB product name to its default value"));
    buttonUsbNameReset.addListener(this);
    addAndMakeVisible(buttonUsbNameReset);
}

// Example with a page height of 400 and an area 500 wide: rows are max(22, 22) = 22 high, the gap
// is 8, the first row starts 18 below the area top, and the buttons are max(64, 100) = 100 wide.
// Apply sits at the right edge, Reset 8 px left of it, and the label takes the rest of the row.
void Settings::layOutUsbName()
{
    const auto area = usbNameArea;
    const int rowH = juce::jmax(22, juce::roundToInt(getHeight() * 0.055f));
    const int gap = juce::roundToInt(getHeight() * 0.02f);
    const int buttonW = juce::jmax(64, area.getWidth() / 5);
    int y = area.getY() + juce::roundToInt(getHeight() * 0.045f);
    buttonUsbNameApply.setBounds(area.getRight() - buttonW, y, buttonW, rowH);
    buttonUsbNameReset.setBounds(buttonUsbNameApply.getX() - 8 - buttonW, y, buttonW, rowH);
    labelUsbName.setBounds(area.getX(), y, buttonUsbNameReset.getX() - 8 - area.getX(), rowH);
    y += rowH + gap;
    textBoxUsbName->setBounds(area.getX(), y, area.getWidth(), rowH);
    y += rowH + gap;
    labelUsbNameStatus.setBounds(area.getX(), y, area.getWidth(), rowH);
}

// Returns false for any other button so the caller can offer it elsewhere; Reset uses the same
// write path as Apply after loading the default name.
bool Settings::handleUsbNameButton(juce::Button* button)
{
    if (button != &buttonUsbNameApply && button != &buttonUsbNameReset)
        return false;
    updateUsbProductName(button == &buttonUsbNameReset);
    return true;
}

TextBoxUsbCustomNameListener& Settings::getUsbNameEditor()
{
    return *textBoxUsbName;
}

// An empty text hides the label and schedules nothing. A non-empty text shows the label and
// schedules a clear after usbNameStatusHideMs; the SafePointer makes that call do nothing if the
// page is gone by then.
void Settings::setStatusUsbNameError(const juce::String& text, juce::Colour colour)
{
    labelUsbNameStatus.setText(text, juce::dontSendNotification);
    labelUsbNameStatus.setColour(juce::Label::textColourId, colour);
    labelUsbNameStatus.setVisible(text.isNotEmpty());
    if (text.isEmpty())
        return;
    // Every message hides the label after its own delay.
    juce::Component::SafePointer<Settings> self(this);
    delayedCalls.call(usbNameStatusHideMs,
                      [self]
                      {
                          if (self != nullptr)
                              self->setStatusUsbNameError({}, juce::Colour(kUsbNameErrorColour));
                      });
}

// Empty when no device is connected or the controller firmware disallows the name; otherwise it is
// derived from the device name.
juce::String Settings::getDefaultUsbStringName() const
{
    const auto& mc = *MidiController::getInstance();
    if (!mc.isConnected() || !FirmwareGates::allowsUsbProductName(mc.firmwareVersion))
        return {};
    return UsbNameWords::defaultNameForDeviceName(mc.deviceName);
}

// Reads the name words of the settings image. It falls back to the default when the feature is
// unavailable or the stored words unpack to an empty string.
juce::String Settings::getUsbNameFromStruc() const
{
    const auto& mc = *MidiController::getInstance();
    if (!nameFeatureAvailable(mc))
        return getDefaultUsbStringName();
    const auto stored = UsbNameWords::unpack(mc.snvSettings.usbProductName);
    return stored.isNotEmpty() ? stored : getDefaultUsbStringName();
}

void Settings::updateUsbStringNameFromStruct()
{
    // true sends a change message, so the editor's listener rechecks the text and resets the
    // buttons.
    textBoxUsbName->getEditor().setText(getUsbNameFromStruc(), true);
}

void Settings::updateUsbStringNameStructFromUi()
{
    // Only the settings image is changed; nothing is sent to the device here.
    UsbNameWords::pack(textBoxUsbName->getText(), MidiController::getInstance()->snvSettings.usbProductName);
}

// Sets both buttons and returns Apply's state, checking in order: feature unavailable disables
// both; invalid text leaves only Reset; no device name disables both; text equal to both default
// and stored disables both; otherwise Reset is on and Apply follows whether the text differs from
// the stored name. Example: stored "Foo", text "Foo" gives Apply off and Reset on. The validity
// check may also post a status message.
bool Settings::EnableDisableSaveButtonUsbNameIfChanged(const juce::String& text)
{
    auto setButtons = [this](bool apply, bool reset)
    {
        buttonUsbNameApply.setEnabled(apply);
        buttonUsbNameReset.setEnabled(reset);
        return apply;
    };
    const auto& mc = *MidiController::getInstance();
    if (!nameFeatureAvailable(mc))
        return setButtons(false, false);
    if (!textBoxUsbName->checkIfUsbNameIsValid(text))
        return setButtons(false, true);
    if (mc.deviceName.isEmpty())
        return setButtons(false, false);
    const auto defaultName = getDefaultUsbStringName();
    const auto stored = getUsbNameFromStruc();
    if (text == defaultName && stored == text)
        return setButtons(false, false);
    return setButtons(stored != text, true);
}

// Without the feature, everything is disabled and the upgrade tooltip is shown. Otherwise the
// editor is editable only while connected and mode is 0, and is dimmed to 0.4 when not; button
// states are left to EnableDisableSaveButtonUsbNameIfChanged on the current text.
void Settings::enableDisableUsbNameUi(int mode)
{
    const auto& mc = *MidiController::getInstance();
    auto& editor = textBoxUsbName->getEditor();
    if (!nameFeatureAvailable(mc))
    {
        editor.setEnabled(false);
        textBoxUsbName->setAlpha(0.4f);
        buttonUsbNameApply.setEnabled(false);
        buttonUsbNameReset.setEnabled(false);
        editor.setTooltip(TRANS("This editor allows to change the USB string name of the connected device\n\n"
                                "Connected device firmware must be upgraded to a higher version to enable "
                                "this feature"));
        return;
    }
    const bool enabled = mc.isConnected() && mode == 0;
    editor.setEnabled(enabled);
    textBoxUsbName->setAlpha(enabled ? 1.0f : 0.4f);
    EnableDisableSaveButtonUsbNameIfChanged(editor.getText());
    editor.setTooltip(TRANS("Use this editor to change the USB string name of the connected device\nUp to 24 "
                            "characters are allowed\nOnce updated, you will have to disconnect and reconnect "
                            "the device to take effect"));
}

// Steps in order: clear the status, load the default on reset (which fires a text change), copy
// the editor text into the image, queue the name setting, and build the write sysex. If building
// fails, nothing is sent and the buttons stay as they were. After sending, the image holds the
// text, so the final refresh turns Apply off.
void Settings::updateUsbProductName(bool reset)
{
    setStatusUsbNameError({}, juce::Colour(kUsbNameErrorColour));
    if (reset)
        textBoxUsbName->getEditor().setText(getDefaultUsbStringName(), true);
    updateUsbStringNameStructFromUi();
    auto* mc = MidiController::getInstance();
    mc->queueSettingIndex(SettingCategory::UsbProductName, 0);
    if (mc->prepareMidiSysexWithCommandId(Write, SettingCategory::UsbProductName) != Result::Ok)
        return;
    mc->sendMidiDataWithTimeOutAsync(4.0f);
    mc->displayAlertWithText(
        TRANS("Please disconnect and reconnected the device after you changed USB product name"), false,
        false);
    EnableDisableSaveButtonUsbNameIfChanged(textBoxUsbName->getText());
}

// The editor is filled with the default name, not the stored one. setText notifies the listener,
// which recomputes the buttons through the same feature check.
void Settings::createUiUsbName()
{
    const auto& mc = *MidiController::getInstance();
    if (!nameFeatureAvailable(mc))
    {
        textBoxUsbName->getEditor().setEnabled(false);
        buttonUsbNameApply.setEnabled(false);
        buttonUsbNameReset.setEnabled(false);
    }
    textBoxUsbName->getEditor().setText(getDefaultUsbStringName(), true);
    setStatusUsbNameError({}, juce::Colour(kUsbNameErrorColour));
}

void Settings::initDefaultUsbName()
{
    textBoxUsbName->getEditor().setText(getDefaultUsbStringName(), true);
}
