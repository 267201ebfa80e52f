/*
 * Shows one mapper editor per tab of the connected product, with two reset buttons, a firmware
 * notice and the velocity curve panel laid over the tabs. Each editor reports an accepted edit
 * through its onAcceptedEdit callback, and mapperChangedAtIndex hands the current tab's index to
 * the base page's settingEdited. Resets change the settings image through MapperCodec or the
 * editor, redraw the editors from the image and, when asked and the firmware has mappers, queue a
 * write exchange. The layout is drawn for an 800 x 448 page and scaled to the actual size.
 */
#include "processors/ui/Mapper.h"

#include "processors/core/MapperCodec.h"
#include "processors/ui/MapperObject.h"
#include "processors/ui/VelocityCurvesClass.h"

namespace
{
constexpr int kTabBarDepth = 24;
const juce::Colour kTabColour{0xFF323E44};
} // namespace

// The base page gets only the Mapper category and kWriteDelayMs; accepted editor edits reach it
// through settingEdited in mapperChangedAtIndex.
Mapper::Mapper(PageHost* pageHost) : EditingPage(pageHost, {SettingCategory::Mapper}, kWriteDelayMs)
{
    setName("Mapper");
    setComponentID("Mapper");
    title.setComponentID("mapperTitle");
    title.setText(TRANS("Mappers"), juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    title.setFont(juce::Font(18.0f, juce::Font::bold));
    addAndMakeVisible(title);

    buttonResetAll.setComponentID("buttonResetAllMappers");
    buttonResetAll.setButtonText(TRANS("Reset all mappers"));
    buttonResetAll.setTooltip(TRANS("This will reset all mappers to their default values"));
    buttonResetAll.addListener(this);
    addAndMakeVisible(buttonResetAll);
    buttonResetSelected.setComponentID("buttonResetSelectedMapper");
    buttonResetSelected.setButtonText(TRANS("Reset selected mapper"));
    buttonResetSelected.setTooltip(
        TRANS("This will reset the current selected mapper to its default values"));
    buttonResetSelected.addListener(this);
    addAndMakeVisible(buttonResetSelected);

    tabs.setComponentID("tabsMappers");
    tabs.setTabBarDepth(kTabBarDepth);
    tabs.setOutline(0);
    addAndMakeVisible(tabs);

    firmwareNotice.setComponentID("labelMapperFirmware");
    firmwareNotice.setText(
        TRANS(
            "MIDI mapper requires a more recent firmware, please upgrade your device to enable MIDI mappers"),
        juce::dontSendNotification);
    firmwareNotice.setJustificationType(juce::Justification::centred);
    firmwareNotice.setColour(juce::Label::backgroundColourId, juce::Colour(0xFF323E44));
    // Added hidden; createUiFromSelectedProduct decides whether it shows.
    addChildComponent(firmwareNotice);

    // Must come before enableDisableAllUi and setSize, because enableDisableCurvesUi and
    // layOutCurvesEditor both dereference curvesPanel.
    setUpCurvesEditor();
    // No product known yet: every tab a product can have.
    buildTabs(SnvCapacity::kMappers);
    tabs.setCurrentTabIndex(0);
    // Mode 1 starts with the reset buttons, the tabs and the editors disabled, whatever the
    // connection state.
    enableDisableAllUi(1);
    setSize(800, 448);
}

Mapper::~Mapper()
{
    buttonResetAll.removeListener(this);
    buttonResetSelected.removeListener(this);
}

void Mapper::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void Mapper::resized()
{
    // Every bound is given on the 800 x 448 design and scaled per axis; at 1200 pixels wide sx is
    // 1.5, so the reset-all button spans x 12 to 237.
    const float sx = (float)getWidth() / 800.0f;
    const float sy = (float)getHeight() / 448.0f;
    const auto at = [sx, sy](float x, float y, float w, float h)
    { return juce::Rectangle<float>(x * sx, y * sy, w * sx, h * sy).toNearestInt(); };
    buttonResetAll.setBounds(at(8, 8, 150, 26));
    buttonResetSelected.setBounds(at(164, 8, 170, 26));
    title.setBounds(at(340, 4, 120, 34));
    tabs.setBounds(at(2, 44, 796, 400));
    firmwareNotice.setBounds(at(8, 200, 784, 40));
    layOutCurvesEditor();
}

// ---- Tabs ----------------------------------------------------------------------------------------

MapperObject* Mapper::getMapperObject(int index) const
{
    // Any index out of range, including the -1 of a tab bar without tabs, gives nullptr rather
    // than an editor.
    return index >= 0 && index < (int)editors.size() ? editors[(size_t)index].get() : nullptr;
}

void Mapper::buildTabs(int count)
{
    // Clamped to between 0 and kMappers, so a count of 0 removes every tab.
    count = juce::jlimit(0, SnvCapacity::kMappers, count);
    for (int i = 0; i < count; ++i)
    {
        // An editor that already exists keeps its tab and only refreshes its controls for the
        // product.
        if (i < (int)editors.size())
        {
            editors[(size_t)i]->createUiFromSelectedProduct();
            continue;
        }
        auto editor = std::make_unique<MapperObject>(i);
        // The editor's index argument is ignored; mapperChangedAtIndex works from the current tab
        // instead, which is the edited one because only the shown editor takes input.
        editor->onAcceptedEdit = [this](int) { mapperChangedAtIndex(); };
        editor->createUiFromSelectedProduct();
        // A new editor resets its own mapper in the image for the current preset only.
        editor->resetMapperStrucToDefault(false);
        // With false the tabbed component does not delete the editor; the editors vector owns it,
        // and tab i shows editor i under the name i + 1.
        tabs.addTab(juce::String(i + 1), kTabColour, editor.get(), false);
        editors.push_back(std::move(editor));
    }
    // Surplus editors go from the end, each tab removed before its editor is destroyed; with eight
    // editors and a count of five, tabs 7, 6 and 5 go.
    while ((int)editors.size() > count)
    {
        tabs.removeTab((int)editors.size() - 1);
        editors.pop_back();
    }
}

bool Mapper::isActiveMapperTab(juce::TabBarButton& button) const
{
    // A tab button from any other bar is never reported as active.
    if (&button.getTabbedButtonBar() != &tabs.getTabbedButtonBar())
        return false;
    const auto* editor = getMapperObject(button.getIndex());
    // Without a selected product no tab counts as active, whatever the image holds.
    return editor != nullptr && link().getSelectedProduct() != ProductCatalogue::kNone &&
           editor->isMapperActive();
}

// ---- Page protocol -------------------------------------------------------------------------------

void Mapper::createUiFromSelectedProduct()
{
    const auto fw = link().firmwareVersion;
    // The notice needs a known version (0.1 or later) whose firmware lacks mappers; an older or
    // unknown version shows no notice.
    firmwareNotice.setVisible(fw.atLeast(0.1f) && !FirmwareGates::hasMappers(fw));
    // Keeps the notice above the tabs it covers.
    firmwareNotice.toFront(false);
    createCurvesUiFromSelectedProduct();
    const int count = MapperCodec::getNbRemappersOfConnectedDevice(link().getLinkContext());
    // Without a known product the tabs stay as they are.
    if (count > 0)
        buildTabs(count);
    // A selection left outside the rebuilt tabs moves to the first tab; with tab 6 selected and
    // the count dropping to 4, tab 0 becomes current.
    if (tabs.getCurrentTabIndex() < 0 || tabs.getCurrentTabIndex() >= tabs.getNumTabs())
        tabs.setCurrentTabIndex(0);
}

void Mapper::enableDisableAllUi(int mode)
{
    EditingPage::enableDisableAllUi(mode);
    const bool connected = link().isConnected();
    // The reset buttons and the editors need mode 0 and a connection, while the tabs stay
    // browsable in any mode other than 1, so editors can be viewed while disabled.
    buttonResetAll.setEnabled(mode == 0 && connected);
    buttonResetSelected.setEnabled(mode == 0 && connected);
    tabs.setEnabled(mode != 1 && connected);
    for (auto& e : editors)
        e->enableDisableAllUi(mode == 0 && connected);
    enableDisableCurvesUi(mode);
    tabs.getTabbedButtonBar().repaint();
}

void Mapper::initDefault(bool writeToDevice, bool allPresets, bool currentOnly)
{
    auto& mc = link();
    const auto fw = mc.firmwareVersion;
    // Either reset button resets the user curves too, on firmware that has them.
    if (MapperCodec::mapperResetResetsCurves(fw))
        curvesPanel->initDefault(writeToDevice, false);
    // Read before the reset, so currentOnly resets the tab the user sees.
    const int current = tabs.getCurrentTabIndex();
    if (currentOnly)
    {
        // The editor resets its own mapper and redraws itself; the other branch resets every
        // mapper (index -1) in the image and then redraws all editors.
        if (auto* editor = getMapperObject(current))
            editor->resetMapperStrucToDefault(allPresets);
    }
    else
    {
        MapperCodec::resetMapperStrucToDefault(mc.snvSettings, fw, mc.getCurrentPreset(), allPresets, -1);
        updateUiFromImage();
    }
    // The curves panel was already told writeToDevice above; here only the mappers' write is
    // started, and only on firmware with mappers.
    if (writeToDevice && FirmwareGates::hasMappers(fw))
        readWriteCompleteMapperFromConnectedDevice(Write, currentOnly);
    tabs.getTabbedButtonBar().repaint();
    if (auto* host = getHost())
        host->refreshFullSettings();
}

void Mapper::updateUiFromImage()
{
    for (auto& e : editors)
        e->updateUiFromMapperStruct();
    tabs.getTabbedButtonBar().repaint();
}

void Mapper::updateUsbHostPortNameAtIdx(int usbIdx)
{
    for (auto& e : editors)
        e->updateUsbHostPortNameAtIdx(usbIdx);
}

void Mapper::updatePortNameAtIdx(int inOutIdx)
{
    for (auto& e : editors)
        e->updatePortNameAtIdx(inOutIdx);
}

// ---- Edits and exchanges -------------------------------------------------------------------------

void Mapper::mapperChangedAtIndex()
{
    tabs.getTabbedButtonBar().repaint();
    const int current = tabs.getCurrentTabIndex();
    // The count of the connected product bounds the tab index, so a tab without a mapper on this
    // product queues nothing.
    const int count = MapperCodec::getNbRemappersOfConnectedDevice(link().getLinkContext());
    // Below the firmware with mappers nothing is ever sent.
    if (current < 0 || current >= count || !FirmwareGates::hasMappers(link().firmwareVersion))
        return;
    // The tab index is used as the mapper index, as buildTabs puts editor i in tab i.
    settingEdited(SettingCategory::Mapper, (uint8_t)current);
    if (auto* host = getHost())
        host->refreshFullSettings();
}

int Mapper::readWriteCompleteMapperFromConnectedDevice(uint8_t command, bool currentOnly)
{
    auto& mc = link();
    // The codec picks the mapper indices; an empty list returns -1 with nothing queued.
    const auto indices =
        MapperCodec::mapperIndicesToTransfer(mc.getLinkContext(), currentOnly, tabs.getCurrentTabIndex());
    if (indices.empty())
        return -1;
    // Every index is queued before the single exchange starts, and the result of
    // startQueuedExchange is returned as is.
    for (const int i : indices)
        mc.queueSettingIndex(SettingCategory::Mapper, (uint8_t)i);
    // Only Write shows the writing text; any other command shows the reading text.
    return mc.startQueuedExchange(command, command == Write ? TRANS("Writing mapper settings...")
                                                            : TRANS("Reading mapper settings..."));
}

void Mapper::buttonClicked(juce::Button* button)
{
    // Both buttons write to the device and reset the current preset only.
    if (button == &buttonResetAll)
        initDefault(true, false, false);
    else if (button == &buttonResetSelected)
        initDefault(true, false, true);
}
