/*
 * Edits, for the port direction chosen in the selector, the 16-bit channel word and the 32-bit
 * status word of the current preset in the link's settings image. The constructor builds the
 * labels, 1-based channel buttons and status toggles, then clears both filter categories in all
 * presets; createUiFromSelectedProduct fills the selector from FilterRules entries. A click
 * changes the image word through FilterRules, redraws the buttons from the image, and for
 * directions the product filters calls settingEdited on the inherited EditingPage with
 * kWriteDelayMs as its delay. The selector's item index serves as the in/out index, and item ids
 * are that index plus 2.
 */
#include "processors/ui/Filter.h"

#include <algorithm>
#include <cstring>

using namespace SettingCategory;

namespace
{
const juce::Colour kBackground{0xFF323E44};
const juce::Colour kChannelOn{0xFFE8743B};

// The page is drawn for 800 x 448 and scaled with the window; rows keep a readable height.
constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 448.0f;
constexpr float kMaxRowGrowth = 1.35f;
constexpr int kMargin = 16;
constexpr float kToggleTextHeight = 13.0f; // what the row widths are measured with
constexpr int kToggleGap = 8;

// Only status toggles 0..6 get this tooltip; the other toggles have none.
constexpr const char* kChannelMessageTooltip = "Those message type will be filtered out in all MIDI channels";
} // namespace

// The base page is given the two filter categories and the write delay.
Filter::Filter(PageHost* pageHost) : EditingPage(pageHost, {FilterChannels, FilterStatus}, kWriteDelayMs)
{
    setName("Filter");
    setComponentID("Filter");

    portLabel.setComponentID("labelInputOutput");
    // Placeholder text: createUiFromSelectedProduct replaces it with the firmware's own label.
    portLabel.setText(TRANS("Input\n"), juce::dontSendNotification);
    portLabel.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(portLabel);

    portSelector.setComponentID("comboBoxInputOutput");
    portSelector.setTooltip(TRANS("Select USB or MIDI ports where filtering is applied\n"));
    portSelector.addListener(this);
    addAndMakeVisible(portSelector);

    buttonReset.setName("buttonReset");
    buttonReset.setComponentID("buttonReset");
    buttonReset.setButtonText(TRANS("Reset all filters"));
    buttonReset.setTooltip(TRANS("This will reset  all filters to their default values"));
    buttonReset.addListener(this);
    addAndMakeVisible(buttonReset);

    // A table of references to the four group labels, so one loop sets them all up the same way.
    const struct
    {
        juce::Label& label;
        const char* id;
        const char* text;
        const char* tooltip;
    } groups[] = {
        {channelsLabel, "labelChannels", "Channels\n",
         "All messages of the selected below MIDI channels will be filtered out"},
        {messagesLabel, "labelMessages", "Messages\n",
         "When channel message is selected below, it will be filtered for all MIDI channels"},
        {commonLabel, "labelCommon", "Common\n",
         "When common message is selected below, it will be filtered"},
        {realtimeLabel, "labelRealtime", "Realtime",
         "When realtime message is selected below, it will be filtered"},
    };
    for (const auto& g : groups)
    {
        g.label.setComponentID(g.id);
        g.label.setText(TRANS(g.text), juce::dontSendNotification);
        g.label.setTooltip(TRANS(g.tooltip));
        g.label.setJustificationType(juce::Justification::centredLeft);
        addAndMakeVisible(g.label);
    }

    // Channels are numbered from 1 on screen and stored at index c - 1.
    for (int c = 1; c <= FilterRules::kChannels; ++c)
    {
        auto& b = channelButtons[(size_t)(c - 1)];
        b.setComponentID("buttonChannel" + juce::String(c));
        b.setButtonText(juce::String(c));
        b.setTooltip(TRANS("All messages of this MIDI channel will be filtered out"));
        b.setColour(juce::TextButton::buttonOnColourId, kChannelOn);
        b.addListener(this);
        addAndMakeVisible(b);
    }

    for (int bit = 0; bit < FilterRules::kStatusBits; ++bit)
    {
        auto& t = statusToggles[(size_t)bit];
        t.setComponentID("toggleStatusBit" + juce::String(bit));
        t.setButtonText(TRANS(FilterRules::getStatusToggleTextFromStatusIndex(bit)));
        if (bit < 7)
            t.setTooltip(TRANS(kChannelMessageTooltip));
        t.addListener(this);
        addAndMakeVisible(t);
    }

    // No settings of its own: the image's filters start cleared in every preset.
    link().resetCategoryToDefaults(FilterChannels, true);
    link().resetCategoryToDefaults(FilterStatus, true);
    // Starts in mode 1, everything disabled, until the page is told a product is selected.
    setSize(800, 448);
    enableDisableAllUi(1);
}

Filter::~Filter()
{
    portSelector.removeListener(this);
}

// ---- Status helpers ------------------------------------------------------------------------------

int Filter::getStatusFilterIndexFromMidiStatus(int status)
{
    // These static helpers forward to FilterRules unchanged, so callers can keep using them
    // through the page.
    return FilterRules::getStatusFilterIndexFromMidiStatus(status);
}

int Filter::getMidiStatusFilterFromStatusIndex(int bit)
{
    return FilterRules::getMidiStatusFilterFromStatusIndex(bit);
}

juce::String Filter::getStatusShortNameFromStatusIndex(int bit)
{
    return FilterRules::getStatusShortNameFromStatusIndex(bit);
}

// ---- Port names ----------------------------------------------------------------------------------

// The catalogue's plain names ("USB Host In 3", "USB-C Virtual Out 2", "MIDI In 1"), with the name
// of the device a USB host slot reports. This is the one place the page names ports: the port
// model's getPortNameAndTootipAtIdx (renames, cable suffixes) replaces it.
juce::String Filter::getPortNameAtInOutIdx(int inOutIdx) const
{
    // In/out indexes 0..n-1 are inputs and n..2n-1 are outputs: with n = 4, index 5 is output 1,
    // named with "Out"; anything outside that range gives an empty string.
    const auto& mc = link();
    const int n = mc.getNbPortsOfConnectedDevice();
    if (inOutIdx < 0 || inOutIdx >= 2 * n)
        return {};
    const bool output = inOutIdx >= n;
    return mc.getPortNameAndTootipAtIdx(output ? inOutIdx - n : inOutIdx, output ? "Out" : "In", nullptr,
                                        true, true, true, true, true);
}

void Filter::renamePortItem(int inOutIdx)
{
    // Ids use the same inOutIdx + 2 offset as addItem in createUiFromSelectedProduct, which keeps
    // every id above zero, the value a ComboBox treats as no selection.
    if (portSelector.getNumItems() == 0 || inOutIdx < 0 || inOutIdx >= portSelector.getNumItems())
        return;
    portSelector.changeItemText(inOutIdx + 2, getPortNameAtInOutIdx(inOutIdx));
}

void Filter::updateUsbHostPortNameAtIdx(int usbIdx)
{
    // USB indexes list inputs first, then outputs: with nbUsb = 2 and n = 5, usbIdx 3 is output 1
    // and becomes in/out index 5 + 3 - 2 = 6.
    const int nbUsb = link().getNbInsOutsMaxUsbOfConnectedDevice();
    const int n = link().getNbPortsOfConnectedDevice();
    if (usbIdx < 0 || usbIdx >= 2 * nbUsb)
        return;
    renamePortItem(usbIdx < nbUsb ? usbIdx : n + usbIdx - nbUsb);
}

void Filter::updatePortNameAtIdx(int inOutIdx)
{
    renamePortItem(inOutIdx);
}

// ---- Page protocol -------------------------------------------------------------------------------

void Filter::createUiFromSelectedProduct()
{
    // Cleared without notification, so rebuilding does not call comboBoxChanged; the selection is
    // gone afterwards.
    portSelector.clear(juce::dontSendNotification);
    for (const auto& e : FilterRules::portSelectorEntries(link().getLinkContext()))
    {
        using Kind = FilterRules::PortSelectorEntry::Kind;
        if (e.kind == Kind::Heading)
            portSelector.addSectionHeading(e.heading);
        else if (e.kind == Kind::Separator)
            portSelector.addSeparator();
        else
            portSelector.addItem(getPortNameAtInOutIdx(e.inOutIdx), e.inOutIdx + 2);
    }
    // The empty-selector text and the port label depend on the firmware version.
    const auto texts = FilterRules::portSelectorTexts(link().firmwareVersion);
    portSelector.setTextWhenNothingSelected(texts.nothingSelected);
    portSelector.setTextWhenNoChoicesAvailable(texts.nothingSelected);
    portLabel.setText(texts.portLabel, juce::dontSendNotification);
    // With the selection cleared, mode 0 still leaves the channel and status buttons disabled, and
    // the redraw switches them all off.
    enableDisableAllUi(0);
    updateUiFromImage();
}

void Filter::enableDisableAllUi(int mode)
{
    // Mode 1 disables everything, mode 2 keeps only the selector usable, and mode 0 also needs a
    // selected port before channels and status bits can be edited.
    EditingPage::enableDisableAllUi(mode);
    const bool connected = link().isConnected();
    const bool portSelected = getSelectedFilterInputOutputIdx() >= 0;
    portSelector.setEnabled(connected && mode != 1);
    buttonReset.setEnabled(connected && mode == 0);
    const bool editable = connected && mode == 0 && portSelected;
    for (auto& b : channelButtons)
        b.setEnabled(editable);
    for (auto& t : statusToggles)
        t.setEnabled(editable);
    // With no port selected the buttons show off rather than the words of the last port shown.
    if (!portSelected)
        switchAllButtonsOff();
}

// The image is reset and written first; only then is the selection cleared with id 0 and the
// enablement recomputed, which disables the editing buttons.
void Filter::initDefault(bool writeToDevice, bool allPresets)
{
    link().resetCategoryToDefaults(FilterChannels, allPresets);
    link().resetCategoryToDefaults(FilterStatus, allPresets);
    updateUiFromImage();
    if (writeToDevice)
        readWriteCompleteFilterFromConnectedDevice(Write);
    portSelector.setSelectedId(0, juce::dontSendNotification);
    enableDisableAllUi(getUiMode());
    if (auto* host = getHost())
        host->refreshFullSettings();
}

void Filter::settingBlockApplied(uint8_t type, uint8_t category, uint8_t index)
{
    // A preset change may switch which words are current, so everything is redrawn; a read answer
    // for a filter category redraws only its own index.
    if (category == PresetSetting) // the current preset may be another: show its words
        updateUiFromImage();
    else if (type == Read && (category == FilterChannels || category == FilterStatus))
        updateUiFromSelectedMidiInputOutput(index);
}

// ---- Filter page operations ----------------------------------------------------------------------

int Filter::getSelectedFilterInputOutputIdx() const
{
    // The selector's item index is used as the in/out index as it stands.
    return portSelector.getSelectedItemIndex();
}

void Filter::updateUiFromSelectedMidiInputOutput(int inOutIdx)
{
    // Negative indexes and indexes other than the selected one are ignored, so answers for other
    // directions leave the buttons alone.
    if (inOutIdx < 0 || inOutIdx != getSelectedFilterInputOutputIdx())
        return;
    const uint16_t channels = link().currentFilterChannels(inOutIdx);
    const uint32_t status = link().currentFilterStatus(inOutIdx);
    for (int c = 1; c <= FilterRules::kChannels; ++c)
        channelButtons[(size_t)(c - 1)].setToggleState(FilterRules::isChannelFiltered(channels, c),
                                                       juce::dontSendNotification);
    for (int bit = 0; bit < FilterRules::kStatusBits; ++bit)
        statusToggles[(size_t)bit].setToggleState(FilterRules::isStatusBitSet(status, bit),
                                                  juce::dontSendNotification);
}

void Filter::updateUiFromImage()
{
    const int selected = getSelectedFilterInputOutputIdx();
    if (selected < 0)
        switchAllButtonsOff();
    else
        updateUiFromSelectedMidiInputOutput(selected);
}

int Filter::readWriteCompleteFilterFromConnectedDevice(uint8_t command)
{
    // Each category is queued for indexes 0..directions-1: with 4 directions, eight entries go
    // into the queue before the exchange starts.
    auto& mc = link();
    // Below the firmware with output filters only the inputs are filtered, so only they are sent.
    const int directions = FilterRules::filterDirections(mc.getLinkContext());
    for (const uint8_t category : {FilterChannels, FilterStatus})
        for (int i = 0; i < directions; ++i)
            mc.queueSettingIndex(category, (uint8_t)i);
    return mc.startQueuedExchange(command, command == Write ? TRANS("Writing filter settings...")
                                                            : TRANS("Reading filter settings..."));
}

// ---- Edits ---------------------------------------------------------------------------------------

void Filter::buttonClicked(juce::Button* button)
{
    if (button == &buttonReset)
    {
        // The reset button clears the current preset only, and writes it.
        initDefault(true, false);
        return;
    }
    // The clicked button is found by comparing it with each channel button, then each status
    // toggle.
    for (int c = 1; c <= FilterRules::kChannels; ++c)
        if (button == &channelButtons[(size_t)(c - 1)])
            return channelClicked(c);
    for (int bit = 0; bit < FilterRules::kStatusBits; ++bit)
        if (button == &statusToggles[(size_t)bit])
            return statusToggleClicked(bit);
}

void Filter::comboBoxChanged(juce::ComboBox*)
{
    // The buttons are redrawn from the image for the newly selected port.
    updateUiFromImage();
    // The page's mode stays: a selection made while an exchange runs unlocks nothing before its
    // answer does.
    enableDisableAllUi(getUiMode());
}

void Filter::channelClicked(int channel)
{
    const int idx = getSelectedFilterInputOutputIdx();
    // With no port selected the click is dropped and the redraw switches the buttons off.
    if (idx < 0)
        return updateUiFromImage();
    // The channel's bit is flipped in the image word itself, whatever state the button shows.
    FilterRules::toggleChannel(link().currentFilterChannels(idx), channel);
    afterEdit(FilterChannels, idx);
}

void Filter::statusToggleClicked(int bit)
{
    const int idx = getSelectedFilterInputOutputIdx();
    if (idx < 0)
        return updateUiFromImage();
    // Unlike channels, the toggle's own state after the click gives the bit's new value.
    FilterRules::setStatusBit(link().currentFilterStatus(idx), bit,
                              statusToggles[(size_t)bit].getToggleState());
    afterEdit(FilterStatus, idx);
}

void Filter::afterEdit(uint8_t category, int inOutIdx)
{
    updateUiFromSelectedMidiInputOutput(inOutIdx);
    // Only the directions the product filters are ever queued (the selector lists no others).
    if (inOutIdx < FilterRules::filterDirections(link().getLinkContext()))
        settingEdited(category, (uint8_t)inOutIdx);
    // The host is asked to refresh its full settings view after every edit, whether or not a write
    // was queued.
    if (auto* host = getHost())
        host->refreshFullSettings();
}

void Filter::switchAllButtonsOff()
{
    for (auto& b : channelButtons)
        b.setToggleState(false, juce::dontSendNotification);
    for (auto& t : statusToggles)
        t.setToggleState(false, juce::dontSendNotification);
}

// ---- Drawing -------------------------------------------------------------------------------------

void Filter::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}

void Filter::resized()
{
    // Positions scale with the height, row heights with at most kMaxRowGrowth: at height 896, sy
    // is 2, so y(12) is 24 while h(28) is only 38.
    const float sx = (float)getWidth() / kDesignWidth;
    const float sy = (float)getHeight() / kDesignHeight;
    const float rowScale = juce::jmin(sy, kMaxRowGrowth);
    const auto y = [sy](float v) { return juce::roundToInt(v * sy); };
    const auto h = [rowScale](float v) { return juce::roundToInt(v * rowScale); };
    const int left = kMargin;
    const int width = getWidth() - 2 * kMargin;

    // The reset button and the label widen with sx, capped the same way.
    const int resetW = juce::roundToInt(150.0f * juce::jmin(sx, kMaxRowGrowth));
    const int labelW = juce::roundToInt(100.0f * juce::jmin(sx, kMaxRowGrowth));
    portLabel.setBounds(left, y(12), labelW, h(28));
    buttonReset.setBounds(getWidth() - kMargin - resetW, y(12), resetW, h(28));
    const int selectorX = left + labelW + 8;
    // The selector gets 440 scaled by sx, but never reaches closer than 16 pixels to the reset
    // button.
    portSelector.setBounds(selectorX, y(12),
                           juce::jmin(juce::roundToInt(440.0f * sx), buttonReset.getX() - 16 - selectorX),
                           h(28));

    channelsLabel.setBounds(left, y(58), width, h(22));
    const int channelGap = 8;
    // Eight equal columns with 8-pixel gaps hold the 16 channels in two rows: a width of 768 gives
    // (768 - 56) / 8 = 89 per button.
    const int channelW = (width - 7 * channelGap) / 8;
    for (int c = 0; c < FilterRules::kChannels; ++c)
        channelButtons[(size_t)c].setBounds(left + (c % 8) * (channelW + channelGap), y(c < 8 ? 84 : 124),
                                            channelW, h(32));

    // Toggle rows: one column grid when every text fits a column, otherwise widths by text.
    const auto layoutRow = [&](int firstBit, int lastBit, int rowY)
    {
        const juce::Font font("Arial", kToggleTextHeight, juce::Font::plain);
        const int rowH = h(24);
        // The part of a toggle that is not text: its box (row height minus 6, at least 8), 4
        // pixels and the gap to the next toggle.
        const int fixed = juce::jmax(8, rowH - 6) + 4 + kToggleGap;
        std::vector<float> natural;
        float sum = 0.0f;
        for (int bit = firstBit; bit <= lastBit; ++bit)
        {
            natural.push_back((float)fixed +
                              font.getStringWidthFloat(statusToggles[(size_t)bit].getButtonText()));
            sum += natural.back();
        }
        const float column = (float)width / 8.0f;
        // When every toggle fits in an eighth of the width they share a column grid; otherwise
        // each gets its natural width, scaled down in proportion when their sum is wider than the
        // row.
        const bool grid =
            std::all_of(natural.begin(), natural.end(), [column](float w) { return w <= column; });
        const float shrink = sum > (float)width ? (float)width / sum : 1.0f;
        float x = (float)left;
        for (int bit = firstBit; bit <= lastBit; ++bit)
        {
            const float w = grid ? column : natural[(size_t)(bit - firstBit)] * shrink;
            // The gap is taken off each toggle's share, so neighbours never touch.
            statusToggles[(size_t)bit].setBounds(juce::roundToInt(x), rowY, juce::roundToInt(w) - kToggleGap,
                                                 rowH);
            x += w;
        }
    };
    messagesLabel.setBounds(left, y(172), width, h(22));
    // Bits 0..7, 8..11 and 12..17 make the three rows.
    layoutRow(0, 7, y(198));
    commonLabel.setBounds(left, y(240), width, h(22));
    layoutRow(8, 11, y(266));
    realtimeLabel.setBounds(left, y(308), width, h(22));
    layoutRow(12, 17, y(334));
}
