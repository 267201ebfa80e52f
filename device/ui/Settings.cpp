#include "device/ui/Settings.h"

#include "app/LookAndFeelCustom.h"
#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "device/ui/SettingsButton.h"
#include "device/ui/SettingsDumpDevDesc.h"
#include "device/ui/SettingsPowerDown.h"
#include "device/ui/SettingsPresets.h"
#include "device/ui/SettingsSync24.h"
#include "device/ui/SettingsTRSTypes.h"

namespace
{
const juce::Colour kBackground{0xFF323E44};
const juce::Colour kTabColour{0xFFC0C0C0};

void setUpListLabel(juce::Label& label, const juce::String& text, juce::Component& attachTo)
{
    label.setText(TRANS(text), juce::dontSendNotification);
    label.attachToComponent(&attachTo, true);
    label.setJustificationType(juce::Justification::centredRight);
}
} // namespace

Settings::Settings(MainComponent* parentComponent) : parent(parentComponent)
{
    setName("Settings");
    setComponentID("Settings");

    groupMidi.setText(TRANS("MIDI Settings"));
    groupMidi.setComponentID("groupMidiSettings");
    addAndMakeVisible(groupMidi);

    comboMidiIn.setComponentID("comboMidiInput");
    comboMidiIn.setTooltip(TRANS("This list is not selectable, it should not be modified"));
    comboMidiIn.setTextWhenNoChoicesAvailable(TRANS("No MIDI input found"));
    comboMidiIn.addListener(this);
    addAndMakeVisible(comboMidiIn);
    setUpListLabel(labelMidiIn, "MIDI Input\n", comboMidiIn);

    comboMidiOut.setComponentID("comboMidiOutput");
    comboMidiOut.setTooltip(TRANS("This list is not selectable, it should not be modified"));
    comboMidiOut.setTextWhenNoChoicesAvailable(TRANS("No MIDI Output found"));
    comboMidiOut.addListener(this);
    addAndMakeVisible(comboMidiOut);
    setUpListLabel(labelMidiOut, "MIDI Output\n", comboMidiOut);

    comboProduct.setComponentID("comboProductSelect");
    comboProduct.setEditableText(false);
    comboProduct.setTooltip(
        TRANS("In case of multiple devices are connected to the software, you can select here "
              "which device to connect to"));
    comboProduct.setTextWhenNothingSelected(TRANS("Auto"));
    comboProduct.setTextWhenNoChoicesAvailable(TRANS("Auto"));
    comboProduct.addListener(this);
    addAndMakeVisible(comboProduct);
    setUpListLabel(labelProduct, "Product", comboProduct);

    buttonRescan.setComponentID("buttonRescan");
    buttonRescan.setButtonText(TRANS("Rescan MIDI"));
    buttonRescan.addListener(this);
    addChildComponent(buttonRescan);

    toggleAutoDetect.setComponentID("toggleAutoDetect");
    toggleAutoDetect.setButtonText(TRANS("Auto detect"));
    toggleAutoDetect.setToggleState(true, juce::dontSendNotification);
    toggleAutoDetect.setTooltip(
        TRANS("Select here if you want to connect manually to the device.\n\nThis should be "
              "left to automatic mode unless you are using special routing on MacOS"));
    toggleAutoDetect.addListener(this);
    addAndMakeVisible(toggleAutoDetect);

    buttonConnect.setComponentID("buttonConnect");
    buttonConnect.setButtonText(TRANS("Connect"));
    buttonConnect.setTooltip(TRANS("Click to connect to the selected product"));
    buttonConnect.setEnabled(false);
    buttonConnect.addListener(this);
    addAndMakeVisible(buttonConnect);

    subTabs.setComponentID("settingsSubTabs");
    subTabs.setTabBarDepth(28);
    subTabs.setOutline(0);
    LookAndFeelCustom::markAsSubPageTabBar(subTabs.getTabbedButtonBar());
    addAndMakeVisible(subTabs);

    setSize(800, 448);
    createUiFromSelectedProduct();
}

Settings::~Settings()
{
    subTabs.clearTabs();
}

void Settings::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}

void Settings::resized()
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    auto px = [](float v) { return juce::roundToInt(v); };

    // Upper part: connection controls on the left, the USB product name on the right.
    const int subPagesTop = px(h * (1.0f - 0.5134f));
    groupMidi.setBounds(px(w * 0.02f), px(h * 0.02f), px(w * 0.52f), subPagesTop - px(h * 0.04f));
    const int labelW = px(w * 0.12f);
    const int listX = groupMidi.getX() + labelW + 8;
    const int listW = groupMidi.getRight() - listX - 12;
    const int rowH = juce::jmax(20, px(h * 0.055f));
    int y = groupMidi.getY() + px(h * 0.065f);
    const int step = rowH + px(h * 0.02f);
    comboMidiIn.setBounds(listX, y, listW, rowH);
    comboMidiOut.setBounds(listX, y += step, listW, rowH);
    comboProduct.setBounds(listX, y += step, listW, rowH);
    y += step;
    const int buttonW = (listW - 16) / 3;
    toggleAutoDetect.setBounds(listX, y, buttonW, rowH);
    buttonConnect.setBounds(listX + buttonW + 8, y, buttonW, rowH);
    buttonRescan.setBounds(listX + 2 * (buttonW + 8), y, buttonW, rowH);

    usbNameArea =
        juce::Rectangle<int>(groupMidi.getRight() + px(w * 0.02f), groupMidi.getY(),
                             px(w * 0.98f) - groupMidi.getRight() - px(w * 0.02f), groupMidi.getHeight());

    subTabs.setBounds(0, subPagesTop, getWidth(), getHeight() - subPagesTop);
}

const DeviceCandidate& Settings::getCandidate(int entry) const
{
    static const DeviceCandidate none;
    return (entry >= 0 && entry < kMaxCandidates) ? candidates[(size_t)entry] : none;
}

void Settings::createUiFromSelectedProduct()
{
    auto* mc = MidiController::getInstance();
    subTabs.clearTabs();
    presetsPage = nullptr;
    buttonPage = nullptr;
    trsPage = nullptr;
    sync24Page = nullptr;
    powerDownPage = nullptr;
    dumpPage = nullptr;

    presetsPage = new SettingsPresets(this);
    subTabs.addTab(TRANS("Presets"), kTabColour, presetsPage, true);
    if (mc->doesConnectedProductHasSingleButton())
    {
        buttonPage = new SettingsButton(this);
        subTabs.addTab(TRANS("Button"), kTabColour, buttonPage, true);
    }
    if (mc->doesConnectedProductHasMidiTRS())
    {
        trsPage = new SettingsTRSTypes(this);
        subTabs.addTab(TRANS("TRS Types"), kTabColour, trsPage, true);
    }
    if (mc->doesConnectedProductHasSync24())
    {
        sync24Page = new SettingsSync24(this);
        subTabs.addTab(TRANS("Sync-24"), kTabColour, sync24Page, true);
    }
    if (mc->doesConnectedProductHasPowerDown())
    {
        powerDownPage = new SettingsPowerDown(this);
        subTabs.addTab(TRANS("Power"), kTabColour, powerDownPage, true);
    }
    dumpPage = new SettingsDumpDevDesc(this);
    subTabs.addTab(TRANS("Device"), kTabColour, dumpPage, true);
    if (auto* deviceTab = subTabs.getTabbedButtonBar().getTabButton(subTabs.getNumTabs() - 1))
        deviceTab->setEnabled(FirmwareGates::hasDescriptorDump(mc->firmwareVersion));

    if (presetsPage != nullptr)
        presetsPage->createUiFromSelectedProduct();
    if (buttonPage != nullptr)
        buttonPage->createUiFromSelectedProduct();
    if (trsPage != nullptr)
        trsPage->createUiFromSelectedProduct();
    if (sync24Page != nullptr)
        sync24Page->createUiFromSelectedProduct();
    if (powerDownPage != nullptr)
        powerDownPage->createUiFromSelectedProduct();
    dumpPage->createUiFromSelectedProduct();
    subTabs.setCurrentTabIndex(0);
}

void Settings::initDefault(bool flag, bool flag2)
{
    if (buttonPage != nullptr)
        buttonPage->initDefault(flag);
    if (presetsPage != nullptr)
        presetsPage->initDefault(flag);
    if (powerDownPage != nullptr)
        powerDownPage->initDefault(flag, flag2);
    if (trsPage != nullptr)
        trsPage->initDefault(flag, flag2);
    if (sync24Page != nullptr)
        sync24Page->initDefault(flag, flag2);
    if (dumpPage != nullptr)
        dumpPage->initDefault(flag);
    updateFullMapWindowFromSettings();
}

void Settings::enableDisableAllUi(int mode)
{
    uiMode = mode;
    const bool connected = MidiController::getInstance()->connected != 0;
    const bool usable = connected && mode != 1;
    comboProduct.setEnabled(usable);
    buttonRescan.setEnabled(usable);
    buttonConnect.setEnabled(usable && comboMidiIn.getSelectedItemIndex() >= 0 &&
                             comboMidiOut.getSelectedItemIndex() >= 0 && !toggleAutoDetect.getToggleState());
    toggleAutoDetect.setEnabled(true);

    if (presetsPage != nullptr)
        presetsPage->enableDisableAllUi(mode);
    if (buttonPage != nullptr)
        buttonPage->enableDisableAllUi(mode);
    if (trsPage != nullptr)
        trsPage->enableDisableAllUi(mode);
    if (sync24Page != nullptr)
        sync24Page->enableDisableAllUi(mode);
    if (powerDownPage != nullptr)
        powerDownPage->enableDisableAllUi(mode);
    if (dumpPage != nullptr)
        dumpPage->enableDisableAllUi(mode);
}

void Settings::settingBlockApplied(int type, int category, int /*index*/)
{
    if (type != Read)
        return;
    switch (category)
    {
    case SettingCategory::PresetSetting:
        if (presetsPage != nullptr)
            presetsPage->updateUiFromPresetSetting();
        if (buttonPage != nullptr)
            buttonPage->updateUiFromButtonSetting();
        break;
    case SettingCategory::TrsType:
        if (trsPage != nullptr)
            trsPage->updateUiFromTRSSetting();
        break;
    case SettingCategory::Sync24:
        if (sync24Page != nullptr)
            sync24Page->updateUiFromSync24Setting();
        break;
    case SettingCategory::PowerDown:
        if (powerDownPage != nullptr)
            powerDownPage->updateUiFromPowerDownSetting();
        break;
    default:
        break;
    }
}

void Settings::updateFullMapWindowFromSettings()
{
    if (parent != nullptr)
        parent->refreshFullSettings();
}
