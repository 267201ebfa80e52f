/*
 * Shows a scrolling map of every port of the current product. FullMapList stacks one FullMapObject
 * per port; each entry shows the input name and filters, the active mappers, the output name,
 * padlocks, a TRS label and the output filters. The list paints route lines between the two name
 * columns for the current preset. Data comes from the MidiController singleton through
 * FullMapRows. refreshAll rebuilds the entries only when the port counts change, then updates each
 * one with relayout held off by the refreshing flag. Each entry sizes itself from its mappers and
 * wrapped filter text, the list grows to the sum, and FullMap's viewport scrolls it vertically.
 */
#include "ports/ui/FullMap.h"

#include "BinaryData.h"
#include "device/core/MidiController.h"
#include "ports/core/FullMapRows.h"

#include <algorithm>

namespace
{
const juce::Colour kBackground(0xFF323E44);
const juce::Colour kRouteColour(juce::Colours::orange);
const juce::String kHighlightHint = "Click to highlight routing";

// Horizontal layout as fractions of the entry width; the routing runs between the two columns.
constexpr float kInputX = 0.575f, kOutputX = 0.68f;
constexpr int kOutputY = 90; // routing end below the top of an output's entry
constexpr int kNameHeight = 64, kLockSize = 22;
constexpr int kGroupTitle = 18, kHeading = 16, kLine = 16, kRowGap = 4;
// A mapper row holds two text lines, In and Out, plus a gap: 2 * 16 + 4 = 36 pixels.
constexpr int kMapperRow = 2 * kLine + kRowGap;
constexpr int kScrollBar = 4;

MidiController& link()
{
    return *MidiController::getInstance();
}

int portsOfProduct()
{
    // The count is capped at kPorts so entry indices stay inside heights and the settings arrays.
    return std::min(link().getLinkContext().ports(), SnvCapacity::kPorts);
}

void setUpLabel(juce::Component& owner, juce::Label& l, const juce::String& id, const juce::String& text,
                float fontSize, juce::Justification j = juce::Justification::centred)
{
    l.setComponentID(id);
    l.setText(text, juce::dontSendNotification);
    l.setFont(juce::Font(fontSize));
    l.setJustificationType(j);
    l.setColour(juce::Label::textColourId, juce::Colours::white);
    l.setMinimumHorizontalScale(0.8f);
    // The 1-pixel side borders match the width - 2 that WrappedLabel lays text out in.
    l.setBorderSize({0, 1, 0, 1});
    owner.addAndMakeVisible(l);
}

// Invisible button over a port name: the name stays readable, the click highlights the routing.
class HighlightButton : public juce::Button
{
public:
    explicit HighlightButton(const juce::String& id) : juce::Button(id) { setComponentID(id); }
    void paintButton(juce::Graphics& g, bool over, bool) override
    {
        if (over)
            g.setColour(juce::Colours::white.withAlpha(0.08f)), g.fillRect(getLocalBounds());
    }
};
} // namespace

// ---- FullMapObject ------------------------------------------------------------------------------

FullMapObject::FullMapObject(FullMapList& l, int p) : list(l), portIndex(p)
{
    setName("FullMapObject");
    setComponentID("FullMapObject" + juce::String(p));
    locked = juce::ImageCache::getFromMemory(BinaryData::locked_png, BinaryData::locked_pngSize);
    unlocked = juce::ImageCache::getFromMemory(BinaryData::unlocked_png, BinaryData::unlocked_pngSize);

    setUpLabel(*this, inputName, "inputName", "", 13.0f);
    setUpLabel(*this, outputName, "outputName", "", 13.0f);
    inputButton = std::make_unique<HighlightButton>("inputHighlight");
    outputButton = std::make_unique<HighlightButton>("outputHighlight");
    // Each click toggles the highlight through the owning list, which recolours every entry.
    inputButton->onClick = [this] { list.highlightInput(portIndex); };
    outputButton->onClick = [this] { list.highlightOutput(portIndex); };
    addAndMakeVisible(*inputButton);
    addAndMakeVisible(*outputButton);

    setUpFilterGroup(inFilters, "Active input filters", "inFilters");
    setUpFilterGroup(outFilters, "Active output filters", "outFilters");

    mappersGroup.setComponentID("mappersGroup");
    mappersGroup.setText("Active mappers");
    addAndMakeVisible(mappersGroup);
    const char* headings[] = {"Status", "Channel", "Value 1", "Value 2"};
    for (size_t i = 0; i < mapperHeadings.size(); ++i)
        setUpLabel(*this, mapperHeadings[i], "mapperHeading" + juce::String((int)i), headings[i], 12.0f);
    setUpLabel(*this, noMapper, "noMapper", "No active mapper for this input", 12.0f);

    // Padlocks ignore the mouse and start hidden; updateLockIcons shows them only for USB host
    // ports.
    for (auto* lock : {&inLock, &outLock})
    {
        lock->setComponentID(lock == &inLock ? "inLock" : "outLock");
        lock->setInterceptsMouseClicks(false, false);
        addChildComponent(*lock);
    }
    setUpLabel(*this, trsLabel, "trsLabel", "", 12.0f);
    setUpLabel(*this, sync24Source, "sync24Source", "SYNC-24\nSource\n", 12.0f);
    setUpLabel(*this, sync24Out, "sync24Out", "SYNC-24\nOut\n", 12.0f);
    // These labels stay hidden until updateSync24AndTrsLabels decides what to show.
    trsLabel.setVisible(false);
    sync24Source.setVisible(false);
    sync24Out.setVisible(false);

    // Only the names are filled here; filters, mappers, locks and TRS text wait for the list's
    // refreshAll.
    createUiFromSelectedProduct();
}

juce::TextLayout FullMapObject::WrappedLabel::layoutOf(const juce::Label& l, int width)
{
    juce::AttributedString as(l.getText());
    as.setFont(l.getFont());
    as.setColour(l.findColour(juce::Label::textColourId));
    as.setJustification(juce::Justification::centredTop);
    juce::TextLayout layout;
    // paint and wantedHeight share this layout, so the measured height matches the drawn text. The
    // width is at least 1 so the layout never gets zero or a negative width.
    layout.createLayout(as, (float)std::max(1, width - 2));
    return layout;
}

void FullMapObject::WrappedLabel::paint(juce::Graphics& g)
{
    layoutOf(*this, getWidth()).draw(g, getLocalBounds().reduced(1, 0).toFloat());
}

void FullMapObject::setUpFilterGroup(FilterGroup& g, const juce::String& title, const juce::String& id)
{
    g.group.setComponentID(id);
    g.group.setText(title);
    addAndMakeVisible(g.group);
    setUpLabel(*this, g.channelsHeading, id + "ChannelsHeading", "Channels", 12.0f);
    setUpLabel(*this, g.messagesHeading, id + "MessagesHeading", "Messages", 12.0f);
    setUpLabel(*this, g.channels, id + "Channels", "", 12.0f, juce::Justification::centredTop);
    setUpLabel(*this, g.messages, id + "Messages", "", 12.0f, juce::Justification::centredTop);
}

void FullMapObject::createUiFromSelectedProduct()
{
    updatePortNameInput();
    updatePortNameOutput();
}

void FullMapObject::updatePortNameInput()
{
    juce::String tooltip;
    inputName.setText(
        link().getPortNameAndTootipAtIdx(portIndex, "\nIn", &tooltip, true, true, true, true, true),
        juce::dontSendNotification);
    inputButton->setTooltip(tooltip + "\n\n" + kHighlightHint);
}

void FullMapObject::updatePortNameOutput()
{
    juce::String tooltip;
    outputName.setText(
        link().getPortNameAndTootipAtIdx(portIndex, "\nOut", &tooltip, true, true, true, true, true),
        juce::dontSendNotification);
    outputButton->setTooltip(tooltip + "\n\n" + kHighlightHint);
}

void FullMapObject::updateFiltersInputs()
{
    const auto& mc = link();
    const int preset = mc.getCurrentPreset();
    // An out-of-range preset, such as -1, leaves the previous text in place.
    if (preset < 0 || preset >= SnvCapacity::kPresets)
        return;
    inFilters.channels.setText(FullMapRows::channelsText(mc.snvSettings.filterChannels[preset][portIndex]),
                               juce::dontSendNotification);
    inFilters.messages.setText(FullMapRows::messagesText(mc.snvSettings.filterStatus[preset][portIndex]),
                               juce::dontSendNotification);
}

void FullMapObject::updateFiltersOutputs()
{
    const auto& mc = link();
    const int preset = mc.getCurrentPreset();
    // Output filters are stored after all inputs in the same arrays. Example: with 20 ports, port
    // 3's output uses index 23.
    const int idx = mc.getLinkContext().ports() + portIndex;
    if (preset < 0 || preset >= SnvCapacity::kPresets || idx >= SnvCapacity::kPortDirections)
        return;
    outFilters.channels.setText(FullMapRows::channelsText(mc.snvSettings.filterChannels[preset][idx]),
                                juce::dontSendNotification);
    outFilters.messages.setText(FullMapRows::messagesText(mc.snvSettings.filterStatus[preset][idx]),
                                juce::dontSendNotification);
}

void FullMapObject::createMapperUiAtMapperIdx(int mapperIdx)
{
    auto ui = std::make_unique<MapperUi>();
    ui->mapperIdx = mapperIdx;
    const auto id = "mapper" + juce::String(mapperIdx) + "_";
    setUpLabel(*this, ui->number, id + "number", juce::String(mapperIdx + 1), 12.0f);
    setUpLabel(*this, ui->src, id + "src", "Src", 11.0f);
    setUpLabel(*this, ui->dest, id + "dest", "Dest", 11.0f);
    setUpLabel(*this, ui->skip, id + "skip", "", 11.0f);
    ui->skip.setVisible(false);
    for (size_t i = 0; i < 4; ++i)
    {
        setUpLabel(*this, ui->in[i], id + "in" + juce::String((int)i), "-", 11.0f);
        setUpLabel(*this, ui->out[i], id + "out" + juce::String((int)i), "-", 11.0f);
    }
    ui->number.setColour(juce::Label::textColourId, kRouteColour);
    mappers.push_back(std::move(ui));
}

void FullMapObject::updateMappers()
{
    // The mapper labels are rebuilt from scratch on every update, so no stale row survives.
    mappers.clear();
    const auto& mc = link();
    const auto rows =
        FullMapRows::mapperRows(mc.snvSettings, mc.getLinkContext(), mc.getCurrentPreset(), portIndex);
    for (const auto& row : rows)
    {
        createMapperUiAtMapperIdx(row.mapperIdx);
        auto& ui = *mappers.back();
        ui.skip.setText(row.skip, juce::dontSendNotification);
        ui.skip.setVisible(row.skip.isNotEmpty());
        const juce::String in[] = {row.inStatus, row.inChannel, row.inVal1, row.inVal2};
        const juce::String out[] = {row.outStatus, row.outChannel, row.outVal1, row.outVal2};
        for (size_t i = 0; i < 4; ++i)
        {
            ui.in[i].setText(in[i], juce::dontSendNotification);
            ui.out[i].setText(out[i], juce::dontSendNotification);
        }
    }
    noMapper.setVisible(mappers.empty());
    // The new height is reported to the list, which lays itself out at once unless a refreshAll
    // batch is running.
    list.updateHeightFromNbActiveMappers(wantedHeight(list.getWidth()), portIndex);
    // This places the newly created mapper labels, whatever the list did.
    resized();
}

bool FullMapObject::isMapperActiveAtIdx(int mapperIndex) const
{
    return std::any_of(mappers.begin(), mappers.end(),
                       [mapperIndex](const auto& m) { return m->mapperIdx == mapperIndex; });
}

void FullMapObject::updateLockIcons()
{
    const auto& mc = link();
    const int nbUsb = mc.getLinkContext().usbPorts();
    // USB host ports are the first nbUsb port indices; only they have reservation entries.
    const bool host = portIndex < nbUsb;
    inLock.setVisible(host);
    outLock.setVisible(host);
    if (!host)
        return;
    for (auto* lock : {&inLock, &outLock})
    {
        // The reservation table holds In entries at portIndex and Out entries at nbUsb +
        // portIndex.
        const int entry = lock == &inLock ? portIndex : nbUsb + portIndex;
        const bool on = FullMapRows::isReserved(mc.snvSettings, entry);
        const auto& img = on ? locked : unlocked;
        // The same image is used for the normal, hover and pressed states, so the padlock never
        // changes on mouse-over.
        lock->setImages(false, true, true, img, 1.0f, {}, img, 1.0f, {}, img, 1.0f, {});
        lock->setTitle(on ? "locked" : "unlocked");
    }
}

void FullMapObject::updateSync24AndTrsLabels()
{
    const auto& mc = link();
    const auto text =
        FullMapRows::trsText(mc.snvSettings, mc.getLinkContext(), mc.getCurrentPreset(), portIndex);
    trsLabel.setText(text, juce::dontSendNotification);
    trsLabel.setVisible(text.isNotEmpty());
    sync24Source.setVisible(false);
    sync24Out.setVisible(false);
}

void FullMapObject::setInputColor(juce::Colour c)
{
    inputName.setColour(juce::Label::textColourId, c);
}

void FullMapObject::setOutputColor(juce::Colour c)
{
    outputName.setColour(juce::Label::textColourId, c);
}

int FullMapObject::wantedHeight(int width) const
{
    const int rows = (int)mappers.size();
    // At least one row is kept so "No active mapper" fits. Example: 3 mappers give 18 + 16 + 3 *
    // 36 + 12 = 154.
    int content = kGroupTitle + kHeading + std::max(1, rows) * kMapperRow + 12;
    // Long filter lists wrap: the entry grows so their last line shows.
    if (width > 0)
    {
        auto textHeight = [](const juce::Label& l, int labelWidth)
        { return (int)std::ceil(WrappedLabel::layoutOf(l, labelWidth).getHeight()); };
        for (const auto* g : {&inFilters, &outFilters})
        {
            const auto area = filterGroupArea(width, g == &outFilters);
            const int inner = area.getWidth() - 12, half = inner / 2;
            // The widths match layOutFilterGroup: 6 pixels are cut from each side, and channels
            // take the left half.
            const int text = std::max(textHeight(g->channels, half), textHeight(g->messages, inner - half));
            // The 14 covers the 4-pixel insets above and below the group (8) plus the 6 trimmed
            // from its bottom.
            content = std::max(content, kGroupTitle + kHeading + text + 14);
        }
    }
    // An entry is never shorter than kMinEntryHeight, even with no mappers and short filters.
    return std::max(FullMapRows::kMinEntryHeight, content);
}

juce::Rectangle<int> FullMapObject::filterGroupArea(int w, bool output)
{
    auto x = [w](float f) { return juce::roundToInt(f * (float)w); };
    if (!output)
        return {x(0.11f), 4, x(0.26f) - x(0.11f) - 4, 0};
    // Output filters start to the right of the output padlock at 80%.
    const int filtersX = x(0.80f) + kLockSize + 6;
    return {filtersX, 4, w - filtersX - 4, 0};
}

void FullMapObject::layOutFilterGroup(FilterGroup& g, juce::Rectangle<int> area)
{
    g.group.setBounds(area);
    auto inner = area.reduced(6, 0).withTrimmedTop(kGroupTitle).withTrimmedBottom(6);
    const int half = inner.getWidth() / 2;
    auto left = inner.removeFromLeft(half);
    g.channelsHeading.setBounds(left.removeFromTop(kHeading));
    g.channels.setBounds(left);
    g.messagesHeading.setBounds(inner.removeFromTop(kHeading));
    g.messages.setBounds(inner);
}

void FullMapObject::resized()
{
    const int w = getWidth(), h = getHeight();
    auto x = [w](float f) { return juce::roundToInt(f * (float)w); };

    // Input column: name (at the middle, where its routes start), filters, mappers.
    const int lockW = kLockSize + 4;
    // The input name and padlock are centred vertically because drawFullRouting starts each route
    // at the entry's centre.
    inLock.setBounds(2, h / 2 - kLockSize / 2, kLockSize, kLockSize);
    inputName.setBounds(lockW, h / 2 - kNameHeight / 2, x(0.11f) - lockW, kNameHeight);
    inputButton->setBounds(inputName.getBounds());
    layOutFilterGroup(inFilters, filterGroupArea(w, false).withHeight(h - 8));

    const juce::Rectangle<int> mapArea(x(0.26f), 4, x(0.57f) - x(0.26f), h - 8);
    mappersGroup.setBounds(mapArea);
    auto inner = mapArea.reduced(4, 0).withTrimmedTop(kGroupTitle);
    // Columns: number, Src/Dest, skip, then status, channel, value 1, value 2.
    const int numW = 18, sdW = 30, skipW = 32;
    // The width left after the number, Src/Dest and skip columns is split evenly over the four
    // value columns.
    const int valW = (inner.getWidth() - numW - sdW - skipW) / 4;
    const int valX = inner.getX() + numW + sdW + skipW;
    for (size_t i = 0; i < mapperHeadings.size(); ++i)
        mapperHeadings[i].setBounds(valX + (int)i * valW, inner.getY(), valW, kHeading);
    noMapper.setBounds(inner.getX(), inner.getY() + kHeading, inner.getWidth(), kLine + 4);
    int y = inner.getY() + kHeading;
    for (auto& m : mappers)
    {
        m->number.setBounds(inner.getX(), y, numW, 2 * kLine);
        m->src.setBounds(inner.getX() + numW, y, sdW, kLine);
        m->dest.setBounds(inner.getX() + numW, y + kLine, sdW, kLine);
        m->skip.setBounds(inner.getX() + numW + sdW, y, skipW, 2 * kLine);
        for (size_t i = 0; i < 4; ++i)
        {
            m->in[i].setBounds(valX + (int)i * valW, y, valW, kLine);
            m->out[i].setBounds(valX + (int)i * valW, y + kLine, valW, kLine);
        }
        y += kMapperRow;
    }

    // Output column: name (routes end 90 pixels down), padlock, TRS type, filters.
    const int outX = x(kOutputX);
    // The output name is centred on kOutputY, the height where drawFullRouting ends the routes.
    outputName.setBounds(outX, kOutputY - kNameHeight / 2, x(0.80f) - outX, kNameHeight);
    outputButton->setBounds(outputName.getBounds());
    outLock.setBounds(x(0.80f) + 2, kOutputY - kLockSize / 2, kLockSize, kLockSize);
    trsLabel.setBounds(outX, kOutputY + kNameHeight / 2, x(0.80f) - outX, kLine + 2);
    // The SYNC-24 labels cover the name areas exactly.
    sync24Source.setBounds(inputName.getBounds());
    sync24Out.setBounds(outputName.getBounds());
    layOutFilterGroup(outFilters, filterGroupArea(w, true).withHeight(h - 8));
}

// ---- FullMapList ---------------------------------------------------------------------------------

FullMapList::FullMapList()
{
    setName("FullMapList");
    setComponentID("FullMapList");
    // Every entry starts at the minimum height until its content is measured.
    heights.fill(FullMapRows::kMinEntryHeight);
}

void FullMapList::rebuild()
{
    const auto linkCtx = link().getLinkContext();
    const int ports = portsOfProduct();
    // When the port count and the USB port count are unchanged, the existing entries are kept and
    // only refreshed.
    if ((int)objects.size() == ports && nbUsb == linkCtx.usbPorts())
        return;
    objects.clear();
    heights.fill(FullMapRows::kMinEntryHeight);
    // Highlights are cleared because the old indices may not exist in the new layout.
    highlightedInput = highlightedOutput = -1;
    const auto* product = linkCtx.product();
    // Without a product the largest layout stands in.
    nbUsb = product != nullptr ? product->nbUsb : 24;
    nbMidi = product != nullptr ? product->nbMidi : 21;
    for (int p = 0; p < ports; ++p)
    {
        objects.push_back(std::make_unique<FullMapObject>(*this, p));
        addAndMakeVisible(*objects.back());
    }
    updateColours();
    resized();
}

void FullMapList::refreshAll()
{
    rebuild();
    // Lay the list out once at the end, not after every entry's mappers.
    const juce::ScopedValueSetter<bool> batch(refreshing, true);
    for (auto& o : objects)
    {
        o->createUiFromSelectedProduct();
        o->updateFiltersInputs();
        o->updateFiltersOutputs();
        o->updateMappers();
        o->updateLockIcons();
        o->updateSync24AndTrsLabels();
        o->udpdateRouters();
    }
    // The list is laid out once here, after every entry has reported its height.
    resized();
    repaint();
}

int FullMapList::getIdxUiFromIdx(int portIndex) const
{
    // This key sets the vertical order of entries in resized; entries are indexed by port, not by
    // position.
    return FullMapRows::entryKey(portIndex, nbUsb, nbMidi);
}

void FullMapList::updateHeightFromNbActiveMappers(int height, int portIndex)
{
    if (portIndex < 0 || portIndex >= SnvCapacity::kPorts)
        return;
    // The stored height never goes below the minimum; out-of-range ports are ignored.
    heights[(size_t)portIndex] = std::max(height, FullMapRows::kMinEntryHeight);
    if (!refreshing)
        resized();
}

FullMapObject* FullMapList::getObject(int portIndex) const
{
    // Out-of-range indices return nullptr, and callers test for it.
    return portIndex >= 0 && portIndex < (int)objects.size() ? objects[(size_t)portIndex].get() : nullptr;
}

void FullMapList::highlightInput(int portIndex)
{
    // Clicking the highlighted name again clears the highlight, and highlighting an input clears
    // any output highlight.
    highlightedInput = highlightedInput == portIndex ? -1 : portIndex;
    highlightedOutput = -1;
    updateColours();
    repaint();
}

void FullMapList::highlightOutput(int portIndex)
{
    highlightedOutput = highlightedOutput == portIndex ? -1 : portIndex;
    highlightedInput = -1;
    updateColours();
    repaint();
}

void FullMapList::updateColours()
{
    for (auto& o : objects)
    {
        o->setInputColor(o->getPortIndex() == highlightedInput ? kRouteColour : juce::Colours::white);
        o->setOutputColor(o->getPortIndex() == highlightedOutput ? kRouteColour : juce::Colours::white);
    }
}

void FullMapList::resized()
{
    // Entries in the order of their keys.
    std::vector<FullMapObject*> order;
    for (auto& o : objects)
        order.push_back(o.get());
    // The stable sort keeps port order among entries whose keys are equal.
    std::stable_sort(order.begin(), order.end(),
                     [this](auto* a, auto* b)
                     { return getIdxUiFromIdx(a->getPortIndex()) < getIdxUiFromIdx(b->getPortIndex()); });
    int y = 0;
    for (auto* o : order)
    {
        // Heights are measured again at the current width on every layout, overwriting what
        // updateHeightFromNbActiveMappers stored.
        heights[(size_t)o->getPortIndex()] = o->wantedHeight(getWidth());
        const int h = heights[(size_t)o->getPortIndex()];
        o->setBounds(0, y, getWidth(), h);
        y += h;
    }
    // The list's height is the sum of its entries, which gives the viewport its scroll range. The
    // nested resized that setSize causes finds the height already matching and stops.
    if (getHeight() != y)
        setSize(getWidth(), y);
}

void FullMapList::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
    g.setColour(juce::Colours::white.withAlpha(0.1f));
    for (auto& o : objects)
        g.drawHorizontalLine(o->getBottom() - 1, 0.0f, (float)getWidth());
    drawFullRouting(g);
}

void FullMapList::drawFullRouting(juce::Graphics& g)
{
    const auto& mc = link();
    const int preset = mc.getCurrentPreset();
    const float x0 = kInputX * (float)getWidth(), x1 = kOutputX * (float)getWidth();
    // Every input/output pair is tested, so painting costs ports squared isRouted calls.
    for (auto& in : objects)
        for (auto& out : objects)
        {
            const int p = in->getPortIndex(), q = out->getPortIndex();
            if (!FullMapRows::isRouted(mc.snvSettings, preset, p, q))
                continue;
            // A route is bright when either end is highlighted; every other route stays faint at
            // alpha 0.15.
            const bool lit = p == highlightedInput || q == highlightedOutput;
            g.setColour(kRouteColour.withAlpha(lit ? 1.0f : 0.15f));
            // Each line runs from the input entry's centre at 57.5% of the width to its output
            // entry's top plus 90 pixels at 68%.
            g.drawLine(x0, (float)in->getBounds().getCentreY(), x1, (float)(out->getY() + kOutputY),
                       lit ? 2.0f : 1.0f);
        }
}

// ---- FullMap ---------------------------------------------------------------------------------------

FullMap::FullMap()
{
    setName("FullMap");
    setComponentID("FullMap");
    viewport.setComponentID("FullMapViewport");
    // With false, the viewport does not delete the list, which FullMap owns as a member.
    viewport.setViewedComponent(&list, false);
    // Only the vertical scrollbar is shown; the list is always sized to the viewport's width.
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(kScrollBar);
    addAndMakeVisible(viewport);
    setSize(1120, 600);
}

void FullMap::updateFullMapObjects()
{
    list.refreshAll();
    // Laying out again gives the list's new height to the viewport.
    resized();
}

void FullMap::updatePortNameAtIdx(int inOutIdx)
{
    const int n = portsOfProduct();
    // Indices below n are inputs and the rest are outputs. Example: with n = 20, 23 is port 3's
    // output.
    if (auto* o = list.getObject(inOutIdx < n ? inOutIdx : inOutIdx - n))
        inOutIdx < n ? o->updatePortNameInput() : o->updatePortNameOutput();
}

void FullMap::updateUsbHostPortNameAtIdx(int usbIdx)
{
    const int nbUsb = link().getLinkContext().usbPorts();
    if (auto* o = list.getObject(usbIdx < nbUsb ? usbIdx : usbIdx - nbUsb))
        if (o->getPortIndex() < nbUsb)
            usbIdx < nbUsb ? o->updatePortNameInput() : o->updatePortNameOutput();
}

void FullMap::userTriedToCloseWindow()
{
    if (auto* w = findParentComponentOfClass<juce::DocumentWindow>())
        w->setVisible(false);
}

void FullMap::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}

void FullMap::resized()
{
    viewport.setBounds(getLocalBounds());
    // The list's width leaves room for the scrollbar, and its height stays the one it computed.
    list.setSize(std::max(0, getWidth() - kScrollBar), list.getHeight());
}
