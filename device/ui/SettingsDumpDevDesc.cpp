/*
 * Settings sub-page that asks the connected product to report on a USB device it does not
 * recognise and gathers the reply in an editable text area. Start clears the text, sets the
 * controller's descriptorDumpActive flag, writes header lines for software, product and both
 * firmware versions, then sends the DescriptorDump system command. Further text arrives through
 * appendTextFromSysexToDevDescriptorsDump. The copy button starts disabled until
 * enableDisableCopyClipboard turns it on, and initDefault clears the text and disables it again.
 */
#include "device/ui/SettingsDumpDevDesc.h"

#include "BinaryData.h"
#include "app/Application.h"
#include "device/core/MidiController.h"

SettingsDumpDevDesc::SettingsDumpDevDesc(Settings* s) : settings(s)
{
    setName("SettingsDumpDevDesc");
    setComponentID("SettingsDumpDevDesc");

    buttonStart.setComponentID("buttonStartDump");
    buttonStart.setButtonText(TRANS("Start device dump"));
    buttonStart.setTooltip(
        TRANS("Disconnect Hub if connected, click this button and connect the device which is not "
              "recognized, then copy paste the below informations and send to ORV support by email"));
    buttonStart.addListener(this);
    addAndMakeVisible(buttonStart);

    dumpText.setComponentID("dumpText");
    dumpText.setMultiLine(true, true);
    dumpText.setReturnKeyStartsNewLine(true);
    dumpText.setReadOnly(false);
    dumpText.setScrollbarsShown(true);
    dumpText.setCaretVisible(false);
    dumpText.setPopupMenuEnabled(true);
    dumpText.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    dumpText.setColour(juce::TextEditor::backgroundColourId, juce::Colours::grey);
    dumpText.setText(TRANS("Press above button and connect unrecognized device\n"), false);
    addAndMakeVisible(dumpText);

    labelInstructions.setComponentID("labelDumpInstructions");
    labelInstructions.setText(
        TRANS("If one USB MIDI device is not recognized when connected to Tavo/Rilk/Pelv/Zarn "
              "product, please disconnect all hubs and devices, then press below button and "
              "connect the unrecognized device, then send the below informations to ORV "
              "support\n"),
        juce::dontSendNotification);
    labelInstructions.setEditable(false, false, false);
    labelInstructions.setJustificationType(juce::Justification::centredLeft);
    labelInstructions.setMinimumHorizontalScale(0.9f);
    addAndMakeVisible(labelInstructions);

    buttonCopy.setComponentID("buttonCopyClipboard");
    const auto icon =
        juce::ImageCache::getFromMemory(BinaryData::copyClipboard_png, BinaryData::copyClipboard_pngSize);
    // The same icon serves all three states, at full opacity normally, 0.8 under the mouse and 0.6
    // when pressed. It is rescaled with the button, keeping its proportions.
    buttonCopy.setImages(false, true, true, icon, 1.0f, {}, icon, 0.8f, {}, icon, 0.6f, {});
    buttonCopy.setTooltip(
        TRANS("Press this button to copy the below information to clipboard and paste into an "
              "email to ORV support\n"));
    buttonCopy.setEnabled(false);
    buttonCopy.addListener(this);
    addAndMakeVisible(buttonCopy);

    // Only an initial size; resized derives every bound from the actual size.
    setSize(800, 202);
}

SettingsDumpDevDesc::~SettingsDumpDevDesc() = default;

void SettingsDumpDevDesc::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void SettingsDumpDevDesc::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Three lines of instructions at the smallest window, then the buttons' row.
    const int labelH = juce::roundToInt(h * 0.31f);
    labelInstructions.setBounds(8, 0, w - 16, labelH);
    const int rowY = labelH + 2;
    const int rowH = juce::jmax(20, h / 2 - rowY - 6);
    buttonStart.setBounds((w - 200) / 2, rowY, 200, rowH);
    // The copy button is square, rowH on each side, and sits against the right edge of the
    // buttons' row.
    buttonCopy.setBounds(w - rowH - 12, rowY, rowH, rowH);
    dumpText.setBounds(8, h / 2, w - 16, h / 2 - 4);
}

void SettingsDumpDevDesc::buttonClicked(juce::Button* button)
{
    if (button == &buttonStart)
        startReportingDevDescriptorsDump();
    else if (button == &buttonCopy)
        copyDumpToClipboard();
}

// The header is written after clearing and before the command is sent, so the device's replies
// follow it in the text area.
void SettingsDumpDevDesc::startReportingDevDescriptorsDump()
{
    auto* mc = MidiController::getInstance();
    clearAllTextFromSysexToDevDescriptorsDump();
    mc->descriptorDumpActive = true;
    appendTextFromSysexToDevDescriptorsDump("Software: " + juce::String(lumaHostAppApplication::kAppVersion) +
                                            "\n\n");
    appendTextFromSysexToDevDescriptorsDump("Product: " + mc->deviceName + "\n\n");
    appendTextFromSysexToDevDescriptorsDump("Firmware (Device): V" + mc->deviceFirmwareText + "\n");
    appendTextFromSysexToDevDescriptorsDump(
        "Firmware (Host): V" + juce::String::formatted("%1.1f", (double)mc->firmwareVersion.asFloat()) +
        "\n\n");
    appendTextFromSysexToDevDescriptorsDump("Waiting data from device...\n");
    mc->sendCommand(System, SystemKind::DescriptorDump);
}

void SettingsDumpDevDesc::appendTextFromSysexToDevDescriptorsDump(const juce::String& text)
{
    if (text.isNotEmpty())
        dumpText.insertTextAtCaret(text);
}

void SettingsDumpDevDesc::clearAllTextFromSysexToDevDescriptorsDump()
{
    dumpText.clear();
}

void SettingsDumpDevDesc::enableDisableCopyClipboard(bool enabled)
{
    buttonCopy.setEnabled(enabled);
}

// After copying, the caret moves to the end without selection, so later appended text lands after
// the existing dump. The alert is shown only when a main component exists.
void SettingsDumpDevDesc::copyDumpToClipboard()
{
    dumpText.selectAll();
    dumpText.copy();
    dumpText.moveCaretToEnd(false);
    if (auto* host = MidiController::getInstance()->getMainComponent())
        host->showAlert(false, "Info copied to clipboard",
                        "Please paste clipboard into an email and send it to " +
                            MidiController::getSupportEmail() +
                            "\n\nWe will check if we can find a way to make your device recognized",
                        nullptr);
}

void SettingsDumpDevDesc::initDefault(bool /*writeToDevice*/)
{
    clearAllTextFromSysexToDevDescriptorsDump();
    enableDisableCopyClipboard(false);
}

void SettingsDumpDevDesc::enableDisableAllUi(int mode)
{
    auto* mc = MidiController::getInstance();
    // Start and the text area are usable only when connected, in mode 0 and with firmware that has
    // the descriptor dump. The copy button is not touched here.
    const bool enabled =
        mc->isConnected() && mode == 0 && FirmwareGates::hasDescriptorDump(mc->firmwareVersion);
    buttonStart.setEnabled(enabled);
    dumpText.setEnabled(enabled);
}
