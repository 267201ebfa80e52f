/*
 * Builds the Settings tab: connection lists and buttons, the USB product name area, and a tab bar
 * of option sub-pages. The sub-pages come from the kSubPages table: a row's page exists only when
 * the selected product has that feature. createUiFromSelectedProduct rebuilds them all. The page
 * protocol calls (reset, enable modes, block answers, disconnection) are passed to every page in
 * subPages, and the USB name handling follows. subPages holds raw pointers to pages that the
 * tabbed component deletes, so the vector is cleared whenever the tabs are.
 */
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
#include "options/ui/TextBoxUsbCustomNameListener.h"

namespace
{
const juce::Colour kBackground{0xFF323E44};
const juce::Colour kTabColour{0xFFC0C0C0};

// attachToComponent with true places the label on the control's left, so the label follows the
// control's bounds and resized never lays it out.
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
    // addChildComponent leaves the rescan button hidden at construction; enableDisableAllUi only
    // changes whether it is enabled.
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
    // Connect starts disabled because auto detect starts on; enableDisableAllUi enables it only in
    // manual mode with an input and an output selected.
    buttonConnect.setEnabled(false);
    buttonConnect.addListener(this);
    addAndMakeVisible(buttonConnect);

    createUsbNameControls();

    subTabs.setComponentID("settingsSubTabs");
    subTabs.setTabBarDepth(28);
    subTabs.setOutline(0);
    LookAndFeelCustom::markAsSubPageTabBar(subTabs.getTabbedButtonBar());
    addAndMakeVisible(subTabs);

    setSize(800, 448);
    createUiFromSelectedProduct();
}

// The raw sub-page pointers are dropped before clearTabs deletes the pages, so subPages never
// points at deleted pages.
Settings::~Settings()
{
    textBoxUsbName.reset();
    subPages.clear();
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
    // Rows are at least 20 px tall; at a height of 448 they are round(24.64) = 25 px.
    const int rowH = juce::jmax(20, px(h * 0.055f));
    int y = groupMidi.getY() + px(h * 0.065f);
    const int step = rowH + px(h * 0.02f);
    comboMidiIn.setBounds(listX, y, listW, rowH);
    comboMidiOut.setBounds(listX, y += step, listW, rowH);
    comboProduct.setBounds(listX, y += step, listW, rowH);
    y += step;
    // The three buttons share the list width minus two 8 px gaps. At a width of 800, listX is 16 +
    // 96 + 8 = 120, listW is 432 − 120 − 12 = 300, and buttonW is 284 / 3 = 94 (integer division).
    const int buttonW = (listW - 16) / 3;
    toggleAutoDetect.setBounds(listX, y, buttonW, rowH);
    buttonConnect.setBounds(listX + buttonW + 8, y, buttonW, rowH);
    buttonRescan.setBounds(listX + 2 * (buttonW + 8), y, buttonW, rowH);

    // The area spans from 2% right of the group to 98% of the width, at the group's height. At a
    // width of 800 that is x 448 and width 336.
    usbNameArea =
        juce::Rectangle<int>(groupMidi.getRight() + px(w * 0.02f), groupMidi.getY(),
                             px(w * 0.98f) - groupMidi.getRight() - px(w * 0.02f), groupMidi.getHeight());

    layOutUsbName();

    subTabs.setBounds(0, subPagesTop, getWidth(), getHeight() - subPagesTop);
}

const DeviceCandidate& Settings::getCandidate(int entry) const
{
    // An index outside 0 to kMaxCandidates − 1 yields a shared default candidate whose fields are
    // all 255 with empty identifiers, so callers can read the result without a range check.
    static const DeviceCandidate none;
    return (entry >= 0 && entry < kMaxCandidates) ? candidates[(size_t)entry] : none;
}

namespace
{
// The sub-pages, in tab order: each is offered when the selected product has its feature.
struct SubPageRow
{
    // offered decides whether the page is created at all; tabEnabled only greys out the tab of a
    // page that exists.
    const char* tabName; // untranslated
    bool (*offered)(const MidiController&);
    bool (*tabEnabled)(const MidiController&);
    SettingsSubPage* (*create)(Settings&);
    juce::Component* (*asComponent)(SettingsSubPage*);
};

template <typename SubPage> SettingsSubPage* makeSubPage(Settings& settings)
{
    return new SubPage(&settings);
}
// The static_cast moves from the SettingsSubPage base to the concrete page, which then converts to
// its separate juce::Component base. The tabbed component needs that Component pointer.
template <typename SubPage> juce::Component* componentOf(SettingsSubPage* page)
{
    return static_cast<SubPage*>(page);
}
bool always(const MidiController&)
{
    return true;
}

// clang-format off
const SubPageRow kSubPages[] = {
    {"Presets", always, always, makeSubPage<SettingsPresets>, componentOf<SettingsPresets>},
    {"Button", [](const MidiController& mc) { return mc.doesConnectedProductHasSingleButton(); }, always,
     makeSubPage<SettingsButton>, componentOf<SettingsButton>},
    {"TRS Types", [](const MidiController& mc) { return mc.doesConnectedProductHasMidiTRS(); }, always,
     makeSubPage<SettingsTRSTypes>, componentOf<SettingsTRSTypes>},
    {"Sync-24", [](const MidiController& mc) { return mc.doesConnectedProductHasSync24(); }, always,
     makeSubPage<SettingsSync24>, componentOf<SettingsSync24>},
    {"Power", [](const MidiController& mc) { return mc.doesConnectedProductHasPowerDown(); }, always,
     makeSubPage<SettingsPowerDown>, componentOf<SettingsPowerDown>},
    {"Device", always, [](const MidiController& mc) { return FirmwareGates::hasDescriptorDump(mc.firmwareVersion); },
     makeSubPage<SettingsDumpDevDesc>, componentOf<SettingsDumpDevDesc>},
};
// clang-format on
} // namespace

// Returns the first sub-page of the requested type, or nullptr when the selected product was not
// offered that page.
template <typename SubPage> SubPage* Settings::findSubPage() const
{
    for (auto* page : subPages)
        if (auto* found = dynamic_cast<SubPage*>(page))
            return found;
    return nullptr;
}

SettingsPresets* Settings::getPresetsPage() const
{
    return findSubPage<SettingsPresets>();
}

SettingsButton* Settings::getButtonPage() const
{
    return findSubPage<SettingsButton>();
}

SettingsTRSTypes* Settings::getTrsTypesPage() const
{
    return findSubPage<SettingsTRSTypes>();
}

SettingsSync24* Settings::getSync24Page() const
{
    return findSubPage<SettingsSync24>();
}

SettingsPowerDown* Settings::getPowerDownPage() const
{
    return findSubPage<SettingsPowerDown>();
}

SettingsDumpDevDesc* Settings::getDumpDevDescPage() const
{
    return findSubPage<SettingsDumpDevDesc>();
}

void Settings::createUiFromSelectedProduct()
{
    const auto& mc = *MidiController::getInstance();
    // Clearing the tabs deletes the previous pages, since each was added with deletion on;
    // subPages is cleared right after so it keeps no stale pointers.
    subTabs.clearTabs();
    subPages.clear();
    for (const auto& row : kSubPages)
    {
        if (!row.offered(mc))
            continue;
        auto* page = row.create(*this);
        subPages.push_back(page);
        subTabs.addTab(TRANS(row.tabName), kTabColour, row.asComponent(page), true);
        // The tab just added is the last one, so its button is found at getNumTabs() − 1.
        if (auto* tab = subTabs.getTabbedButtonBar().getTabButton(subTabs.getNumTabs() - 1))
            tab->setEnabled(row.tabEnabled(mc));
    }
    // The pages build their controls only after every page has been created and placed in its tab.
    for (auto* page : subPages)
        page->createUiFromSelectedProduct();
    subTabs.setCurrentTabIndex(0);
    createUiUsbName();
}

// Both flags reach each sub-page's resetToDefaults unchanged. The USB name is reset next, and the
// full-settings summary is redrawn last so it shows the reset values.
void Settings::initDefault(bool flag, bool flag2)
{
    for (auto* page : subPages)
        page->resetToDefaults(flag, flag2);
    initDefaultUsbName();
    updateFullMapWindowFromSettings();
}

void Settings::enableDisableAllUi(int mode)
{
    uiMode = mode;
    const bool connected = MidiController::getInstance()->isConnected();
    // Without a connection, or in mode 1, the product list, Rescan and Connect are disabled. The
    // auto-detect toggle stays enabled so the mode can still be switched.
    const bool usable = connected && mode != 1;
    comboProduct.setEnabled(usable);
    buttonRescan.setEnabled(usable);
    buttonConnect.setEnabled(usable && comboMidiIn.getSelectedItemIndex() >= 0 &&
                             comboMidiOut.getSelectedItemIndex() >= 0 && !toggleAutoDetect.getToggleState());
    toggleAutoDetect.setEnabled(true);

    for (auto* page : subPages)
        page->enableDisableAllUi(mode);
    enableDisableUsbNameUi(mode);
}

void Settings::settingBlockApplied(uint8_t type, uint8_t category, uint8_t index)
{
    for (auto* page : subPages)
        page->settingBlockApplied(type, category, index);
    // The USB name is rebuilt from the stored name only after a read answer for the UsbProductName
    // category; writes and other categories leave it alone.
    if (type == Read && category == SettingCategory::UsbProductName)
        updateUsbStringNameFromStruct();
}

void Settings::deviceDisconnected()
{
    // Only the descriptor dump page keeps text from the product, and it is cleared only when that
    // page exists.
    if (auto* dump = getDumpDevDescPage())
        dump->clearAllTextFromSysexToDevDescriptorsDump();
}

void Settings::updateFullMapWindowFromSettings()
{
    if (parent != nullptr)
        parent->refreshFullSettings();
}
