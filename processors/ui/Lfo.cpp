/*
 * Shows kTabs LfoObject editors in a tab component, with reset buttons and a notice for known
 * firmware releases without LFOs. Page calls such as createUiFromSelectedProduct and
 * enableDisableAllUi are passed on to every editor, and the buttons and tabs are also disabled by
 * that firmware gate and by a missing connection. Resets go through initDefault, which resets the
 * editors' structures, sends the whole LFO category as one prepared message when the firmware has
 * LFOs, then asks the host to refresh. Edits queue nothing.
 */
#include "processors/ui/Lfo.h"

#include "device/core/MidiController.h"

namespace
{
const juce::Colour kBackground{0xFF323E44};
const juce::Colour kTabColour = juce::Colours::lightgrey;
} // namespace

// The host may be null; initDefault checks it before use.
Lfo::Lfo(PageHost* h) : host(h)
{
    setName("Lfo");
    setComponentID("Lfo");

    buttonResetAll.setName("buttonResetAll");
    buttonResetAll.setComponentID("buttonResetAll");
    buttonResetAll.setButtonText(TRANS("Reset all LFOs"));
    buttonResetAll.setTooltip(TRANS("This will reset all LFOs to their default values"));
    buttonResetCurrent.setName("buttonResetCurrent");
    buttonResetCurrent.setComponentID("buttonResetCurrent");
    buttonResetCurrent.setButtonText(TRANS("Reset selected LFO"));
    buttonResetCurrent.setTooltip(TRANS("This will reset the current selected LFO to its default values"));
    for (auto* b : {&buttonResetAll, &buttonResetCurrent})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }

    notice.setComponentID("labelLfoFirmwareNotice");
    notice.setText(
        TRANS("MIDI LFOs requires a more recent firmware, please upgrade your device to enable MIDI "
              "mappers"),
        juce::dontSendNotification);
    notice.setJustificationType(juce::Justification::centred);
    notice.setFont(juce::Font(13.0f));
    notice.setColour(juce::Label::textColourId, juce::Colours::orange);
    addChildComponent(notice);

    tabs.setComponentID("lfoTabs");
    tabs.setTabBarDepth(24);
    for (int i = 0; i < kTabs; ++i)
    {
        editors[(size_t)i] = new LfoObject(i);
        // Passing true lets the tab component delete each editor, so the editors array only points
        // at them.
        tabs.addTab(juce::String(i + 1), kTabColour, editors[(size_t)i], true);
    }
    tabs.setCurrentTabIndex(0);
    addAndMakeVisible(tabs);

    setSize(800, 448);
    enableDisableAllUi(1);
}

Lfo::~Lfo()
{
    stopTimer();
}

MidiController& Lfo::link() const
{
    // Every call reaches the single MidiController instance.
    return *MidiController::getInstance();
}

bool Lfo::firmwareWithoutLfos() const
{
    const auto fw = link().firmwareVersion;
    // Only a known release lacking LFOs counts as blocked; a firmware that is not a known release
    // is not.
    return FirmwareGates::isKnownRelease(fw) && !FirmwareGates::hasLfos(fw);
}

void Lfo::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}

void Lfo::resized()
{
    auto area = getLocalBounds().reduced(8);
    // The notice takes two lines beside the buttons.
    auto top = area.removeFromTop(34);
    // Both buttons are 160 by 28, lined up from the right with an 8-pixel gap, and the notice
    // takes what is left of the top row.
    buttonResetAll.setBounds(top.removeFromRight(160).withSizeKeepingCentre(160, 28));
    top.removeFromRight(8);
    buttonResetCurrent.setBounds(top.removeFromRight(160).withSizeKeepingCentre(160, 28));
    top.removeFromRight(8);
    notice.setBounds(top);
    area.removeFromTop(8);
    tabs.setBounds(area);
}

void Lfo::createUiFromSelectedProduct()
{
    notice.setVisible(firmwareWithoutLfos());
    for (auto* e : editors)
        e->createUiFromSelectedProduct();
}

void Lfo::enableDisableAllUi(int mode)
{
    uiMode = mode;
    const bool connected = link().isConnected();
    const bool blocked = firmwareWithoutLfos();
    buttonResetAll.setEnabled(!blocked && connected && mode == 0);
    buttonResetCurrent.setEnabled(!blocked && connected && mode == 0);
    // Tabs stay usable while a transfer runs (mode 2), like the port selector of other pages.
    tabs.setEnabled(!blocked && connected && mode != 1);
    for (auto* e : editors)
        e->enableDisableAllUi(mode);
}

void Lfo::initDefault(bool writeToDevice, bool /*allPresets*/, bool currentOnly)
{
    // With currentOnly, only the editor of the visible tab is reset.
    const int current = tabs.getCurrentTabIndex();
    for (int i = 0; i < kTabs; ++i)
        if (!currentOnly || i == current)
            editors[(size_t)i]->resetLfoStrucToDefault();
    repaint();
    // The write is skipped on firmware without LFOs, though the reset still happens in the
    // editors.
    if (writeToDevice && FirmwareGates::hasLfos(link().firmwareVersion))
        readWriteCompleteLfoFromConnectedDevice(Write, currentOnly);
    if (host != nullptr)
        host->refreshFullSettings();
}

int Lfo::readWriteCompleteLfoFromConnectedDevice(uint8_t command, bool /*currentOnly*/)
{
    auto& mc = link();
    if (!FirmwareGates::hasLfos(mc.firmwareVersion))
        return Result::NothingToSend;
    // The builder refuses the LFO category; entries queued for it would stay in the queue for
    // good and hold every later exchange's end, so none is queued.
    const int built = mc.prepareMidiSysexWithCommandId(command, SettingCategory::Lfo);
    // The message is sent only when the build succeeded, and the build result is returned in every
    // case.
    if (built == Result::Ok)
        mc.sendMidiDataWithTimeOutAsync(mc.defaultTimeoutSeconds);
    return built;
}

void Lfo::lfoChangedAtIndex()
{
    // An LFO entry cannot be sent, so an edit queues nothing and starts no write.
}

void Lfo::flushPendingWrites()
{
    // The timer is stopped first, so it cannot fire again once the pending settings have been
    // written.
    stopTimer();
    link().writePendingSettings();
}

void Lfo::buttonClicked(juce::Button* button)
{
    if (button == &buttonResetAll)
        initDefault(true, false, false);
    else if (button == &buttonResetCurrent)
        initDefault(true, false, true);
}
