/*
 * Edits one mapper of the current preset: its input port check list, its message, channel and two
 * value groups, and a status text. An edit runs readUi (the shown state with the controls read
 * over it), then MapperCodec::updateMapperStructFromUi, which writes the mapper into the
 * controller's image and returns the control states, then showState, which stores them as shown
 * and shownStates and sets every control, and finally checkMapperStructAndUi, which shows the
 * check result. updateUiFromMapperStruct takes the opposite path from the image to the controls.
 * editorEnabled is kept apart from the shown state and combined in showState with the firmware
 * gates and the state flags, and only a check result of 0 is passed on through onAcceptedEdit.
 */
#include "processors/ui/MapperObject.h"

#include "BinaryData.h"
#include "device/core/MidiController.h"
#include "processors/core/MapperCodec.h"
#include "processors/core/MapperInputs.h"
#include "processors/core/MapperStatus.h"

namespace
{
const juce::Colour kChecked{0xFFEB663E};
const juce::Colour kWarning{0xFFEB663E};

// Drawn for 800 x 316 and scaled with the tab.
constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 316.0f;
// Row heights scale at most 1.35 times; on a 474-pixel tab sy is 1.5, yet a 24-pixel box grows
// only to 32.
constexpr float kMaxRowGrowth = 1.35f;

// An input the mapper words have no bit for: listed, greyed, not selectable, and its tooltip says
// why (popup menu items have no tooltip of their own).
class NotSelectableInput : public juce::PopupMenu::CustomComponent, public juce::SettableTooltipClient
{
public:
    // Passing false means clicking the item does not trigger it.
    NotSelectableInput(const juce::String& name, const juce::String& reason)
        : juce::PopupMenu::CustomComponent(false), text(name)
    {
        setTooltip(reason);
    }
    void getIdealSize(int& w, int& h) override
    {
        // The width is the text at 15 points plus 40 pixels, room for the 24-pixel inset used in
        // paint.
        w = juce::roundToInt(juce::Font(15.0f).getStringWidthFloat(text)) + 40;
        h = 22;
    }
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::grey);
        g.setFont(15.0f);
        g.drawFittedText(text, getLocalBounds().reduced(24, 0), juce::Justification::centredLeft, 1);
    }

private:
    juce::String text;
};

// An index out of range, such as the -1 of a box with nothing selected, clears the selection so
// the box shows its placeholder; neither branch notifies listeners, so setting controls never
// re-enters comboBoxChanged.
void setSelected(juce::ComboBox& box, int index)
{
    if (index < 0 || index >= box.getNumItems())
        box.setSelectedId(0, juce::dontSendNotification);
    else
        box.setSelectedItemIndex(index, juce::dontSendNotification);
}
} // namespace

// The items of the message and channel boxes are filled in createUiFromSelectedProduct, not here.
MapperObject::MapperObject(int index) : mapperIndex(index)
{
    setComponentID("MapperObject" + juce::String(index));

    inputs.setComponentID("comboBoxInputs");
    inputs.setTooltip(TRANS("Select USB or MIDI ports where mapping is applied\n"));
    inputs.addListener(this);
    addAndMakeVisible(inputs);

    disableInputs.setComponentID("toggleDisableInputs");
    disableInputs.setButtonText(TRANS("Disable inputs"));
    disableInputs.setTooltip(TRANS("Check to disable this mapper (All inputs will be disabled)"));
    disableInputs.addListener(this);
    addAndMakeVisible(disableInputs);

    const struct
    {
        juce::Label& label;
        const char* id;
        const char* text;
    } labels[] = {
        {messageTitle, "labelMessage", "Message"},
        {channelTitle, "labelChannel", "Channel"},
        {value1Title, "labelValue1", "Value 1"},
        {value2Title, "labelValue2", "Value 2"},
        {inLabel, "labelMessageIn", "In"},
        {outLabel, "labelMessageOut", "Out"},
        {chInLabel, "labelChannelIn", "In"},
        {chOutLabel, "labelChannelOut", "Out"},
        {skipLabel, "labelSkip", "Random\nnotes skip"},
    };
    for (const auto& l : labels)
    {
        l.label.setComponentID(l.id);
        l.label.setText(TRANS(l.text), juce::dontSendNotification);
        l.label.setJustificationType(juce::Justification::centredLeft);
        // A scale of 1.0 keeps the label texts from being squeezed horizontally to fit.
        l.label.setMinimumHorizontalScale(1.0f);
        addAndMakeVisible(l.label);
    }
    for (auto* title : {&messageTitle, &channelTitle, &value1Title, &value2Title})
        title->setFont(juce::Font(15.0f, juce::Font::bold));

    const struct
    {
        juce::ComboBox& box;
        const char* id;
        const char* tooltip;
    } boxes[] = {
        {inputMessage, "comboBoxInputMessage", "Select the input message to remap"},
        {outputMessage, "comboBoxOutputMessage",
         "Select the output message that will be sent when all mapper conditions are matched"},
        {inChannelMin, "comboBoxInChannelMin", "Select the input message minimum channel to remap"},
        {inChannelMax, "comboBoxInChannelMax", "Select the input message maximum channel to remap"},
        {outChannel, "comboBoxOutChannel",
         "Select the output message channel that will be sent when all mapper conditions are matched"},
        {skip, "comboBoxSkip", "Select the amount of skipped notes"},
    };
    for (const auto& b : boxes)
    {
        b.box.setComponentID(b.id);
        b.box.setTooltip(TRANS(b.tooltip));
        b.box.addListener(this);
        addAndMakeVisible(b.box);
    }
    // showState can replace the output message and output channel placeholders with texts from the
    // control states.
    inputMessage.setTextWhenNothingSelected(TRANS("Select..."));
    outputMessage.setTextWhenNothingSelected(TRANS("Select..."));
    outChannel.setTextWhenNothingSelected(TRANS("Select..."));

    const struct
    {
        juce::ToggleButton& toggle;
        const char* id;
        const char* text;
        const char* tooltip;
    } toggles[] = {
        {channelFollow, "toggleChannelFollow", "Follow",
         "Check if output channel is following input channel"},
        {transposeChannel, "toggleTransposeChannel", "Transpose channel",
         "Check to transpose incoming MIDI channel"},
        {keepOriginal, "toggleKeepOriginal", "Keep original", "Check if the orginal message must be kept"},
    };
    for (const auto& t : toggles)
    {
        t.toggle.setComponentID(t.id);
        t.toggle.setButtonText(TRANS(t.text));
        t.toggle.setTooltip(TRANS(t.tooltip));
        t.toggle.addListener(this);
        addAndMakeVisible(t.toggle);
    }
    setUpValueControls(value1, 1);
    setUpValueControls(value2, 2);

    skipLabel.setTooltip(TRANS("Select the percentage of randomly skipped notes"));
    skip.addItem(TRANS("None"), 1);
    // Ids run from 1 (None) to kMaxSkip + 1, so an item's index equals its percentage; Skip 5% has
    // id 6 and index 5, which readUi stores as 5.
    for (int p = 1; p <= MapperRules::kMaxSkip; ++p)
        skip.addItem(TRANS("Skip %d%%").replace("%d", juce::String(p)).replace("%%", "%"), p + 1);

    // Read-only, it shows the text of the last check, coloured by its result.
    status.setComponentID("textStatus");
    status.setMultiLine(true);
    status.setReadOnly(true);
    status.setCaretVisible(false);
    status.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF263238));
    addAndMakeVisible(status);

    setSize(800, 316);
}

MapperObject::~MapperObject()
{
    // Detaches this editor from each combo box, the value groups' boxes included.
    for (auto* box :
         {&inputs, &inputMessage, &outputMessage, &inChannelMin, &inChannelMax, &outChannel, &skip})
        box->removeListener(this);
    for (auto* v : {&value1, &value2})
        for (auto* box : {&v->inMin, &v->inMax, &v->outMin, &v->outMax, &v->userCurve})
            box->removeListener(this);
}

void MapperObject::setUpValueControls(ValueControls& v, int n)
{
    // s names this group and other the opposite one, so group 1 gets the toggle
    // toggleUseInputValue2 with the text Use input value 2.
    const juce::String s(n);
    const juce::String other(n == 1 ? 2 : 1);
    const struct
    {
        juce::ComboBox& box;
        juce::String id;
        juce::String tooltip;
    } boxes[] = {
        {v.inMin, "comboBoxInValue" + s + "Min", "Select the input message minimum value " + s + " to remap"},
        // Both maximum boxes name value 2 in their tooltip, the established text.
        {v.inMax, "comboBoxInValue" + s + "Max", "Select the input message maximum value 2 to remap"},
        {v.outMin, "comboBoxOutValue" + s + "Min",
         n == 1
             ? "Select the output message number that will be sent when all mapper conditions are matched"
             : "Select the output message value 2 that will be sent when all mapper conditions are matched"},
        {v.outMax, "comboBoxOutValue" + s + "Max",
         n == 1
             ? "Select the output message number that will be sent when all mapper conditions are matched"
             : "Select the output message value 2 that will be sent when all mapper conditions are matched"},
        {v.userCurve, "comboBoxUserCurve" + s, "Select the user velocity curve to use for Output value " + s},
    };
    for (const auto& b : boxes)
    {
        b.box.setComponentID(b.id);
        b.box.setTooltip(TRANS(b.tooltip));
        b.box.addListener(this);
        addAndMakeVisible(b.box);
    }
    // The four range boxes list values from 0, each with id value + 1, so the selected index is
    // the value.
    for (auto* box : {&v.inMin, &v.inMax, &v.outMin, &v.outMax})
        fillValueBox(*box, MapperRules::kValueItems, [](int i) { return juce::String(i); });
    fillValueBox(v.userCurve, MapperRules::kUserCurves, [](int i) { return "User " + juce::String(i + 1); });
    v.userCurve.setTextWhenNothingSelected(TRANS("Select"));
    // Called after addAndMakeVisible, it hides the user curve box again; together with its label
    // it shows only when showState finds curveBoxShown.
    addChildComponent(v.userCurve);

    const struct
    {
        juce::Label& label;
        juce::String id;
        const char* text;
    } labels[] = {
        {v.inLabel, "labelInValue" + s, "In"},
        {v.outLabel, "labelOutValue" + s, "Out"},
        {v.minLabel, "labelOutValue" + s + "Min", "Min"},
        {v.maxLabel, "labelOutValue" + s + "Max", "Max"},
        {v.curveLabel, "labelUserCurve" + s, "User curve\n"},
    };
    for (const auto& l : labels)
    {
        l.label.setComponentID(l.id);
        l.label.setText(TRANS(l.text), juce::dontSendNotification);
        l.label.setJustificationType(juce::Justification::centredLeft);
        addAndMakeVisible(l.label);
    }
    v.curveLabel.setVisible(false);

    const struct
    {
        juce::ToggleButton& toggle;
        juce::String id;
        juce::String text;
        juce::String tooltip;
    } toggles[] = {
        {v.follow, "toggleFollowValue" + s, "Follow",
         n == 1 ? "Check if output value 1 follows input value\n"
                : "Check if output value 2 follows input value"},
        {v.invert, "toggleInvertValue" + s, "Invert",
         "Check if output value " + s + " is inverted compared to input value\n"},
        {v.useOther, "toggleUseInputValue" + other, "Use input value " + other,
         "Check if output value " + s + " is pulled from input value " + other},
        {v.compressExpand, "toggleCompressExpandValue" + s, "Compress/Expand",
         "Check if output value " + s +
             " compressed/expanded from input range to output range\n\nUncheck if output value " + s +
             " is equal to input into the specified output range"},
        {v.curve, "toggleCurveValue" + s, "Curve", "Check this option to use velocity curves on Value " + s},
    };
    for (const auto& t : toggles)
    {
        t.toggle.setComponentID(t.id);
        t.toggle.setButtonText(TRANS(t.text));
        t.toggle.setTooltip(TRANS(t.tooltip));
        t.toggle.addListener(this);
        addAndMakeVisible(t.toggle);
    }
}

// Clears without notification and gives item i the id i + 1, so the selected item index equals i
// and id 0 stays free for no selection.
void MapperObject::fillValueBox(juce::ComboBox& box, int items, std::function<juce::String(int)> text)
{
    box.clear(juce::dontSendNotification);
    for (int i = 0; i < items; ++i)
        box.addItem(text(i), i + 1);
}

// ---- Context and ports ---------------------------------------------------------------------------

MapperContext MapperObject::context() const
{
    // Built from the controller on each call, so port counts and connection state are current;
    // nothing is cached in the editor.
    auto& mc = *MidiController::getInstance();
    return MapperContext::fromLink(mc.getLinkContext(), mc.isConnected());
}

juce::String MapperObject::inputName(int index) const
{
    juce::String tooltip;
    return MidiController::getInstance()->getPortNameAndTootipAtIdx(index, "In", &tooltip, true, true, true,
                                                                    true, true);
}

void MapperObject::fillInputList()
{
    const auto ctx = context();
    const auto list = MapperInputs::inputsOf(ctx);
    // Product 4 changes only the text of the first section heading.
    const bool pelv = MidiController::getInstance()->getSelectedProduct() == 4;
    inputs.clear(juce::dontSendNotification);
    auto* menu = inputs.getRootMenu();
    // Headings go before the first item of each range: host ports 0 to nbUsb - 1, then virtual
    // ports, then MIDI ports; with nbUsb 2 and nbVirtual 1 they come before indices 0, 2 and 3.
    for (const auto& in : list)
    {
        if (in.index == 0 && ctx.nbUsb > 0)
            inputs.addSectionHeading(pelv ? TRANS("USB-C Host inputs") : TRANS("USB-A Host inputs"));
        if (in.index == ctx.nbUsb && ctx.nbVirtual > 0)
            inputs.addSectionHeading(TRANS("USB-C inputs"));
        if (in.index == ctx.nbUsb + ctx.nbVirtual)
            inputs.addSectionHeading(TRANS("MIDI inputs"));
        // Ids are the port index plus 2, keeping 0 and 1 out of the port range; refreshInputList
        // and comboBoxChanged subtract 2 again, and unselectable ports become custom items
        // carrying their reason as tooltip.
        if (in.selectable())
            inputs.addItem(inputName(in.index), in.index + 2);
        else
            menu->addCustomItem(in.index + 2,
                                std::make_unique<NotSelectableInput>(inputName(in.index), in.reason), nullptr,
                                inputName(in.index));
    }
    // Sets the ticks and the summary text from the state shown at the time of the rebuild.
    refreshInputList();
}

// Check marks in colour, and the count as the box's text (the box never keeps a selection).
void MapperObject::refreshInputList()
{
    // Items below id 2 and custom items are skipped, so only selectable ports get a tick and a
    // colour.
    juce::PopupMenu::MenuItemIterator it(*inputs.getRootMenu());
    while (it.next())
    {
        auto& item = it.getItem();
        if (item.itemID < 2 || item.customComponent != nullptr)
            continue;
        const int index = item.itemID - 2;
        // A port index past the shown state's array counts as unchecked.
        const bool checked = index < (int)shown.inputChecked.size() && shown.inputChecked[(size_t)index];
        item.isTicked = checked;
        item.colour = checked ? kChecked : juce::Colours::black;
    }
    // The same summary goes into both placeholders, so it shows even when the list has no items.
    inputs.setSelectedId(0, juce::dontSendNotification);
    const auto text = MapperInputs::checkListText(shown);
    inputs.setTextWhenNothingSelected(text);
    inputs.setTextWhenNoChoicesAvailable(text);
    // The toggle mirrors what the check list implies and turns red when on; it is never read back
    // as input.
    const bool off = MapperInputs::disableInputsOn(shown);
    disableInputs.setToggleState(off, juce::dontSendNotification);
    disableInputs.setColour(juce::ToggleButton::textColourId,
                            off ? juce::Colours::red : juce::Colours::white);
}

void MapperObject::updateUsbHostPortNameAtIdx(int usbIdx)
{
    // Only host port indices below nbUsb are renamed, at id index + 2.
    if (usbIdx >= 0 && usbIdx < context().nbUsb)
        inputs.changeItemText(usbIdx + 2, inputName(usbIdx));
}

void MapperObject::updatePortNameAtIdx(int inOutIdx)
{
    // Outputs are not listed.
    const auto in = MapperInputs::inputAt(context(), inOutIdx);
    // Unselectable ports are custom items and keep the name they were built with.
    if (inOutIdx >= 0 && inOutIdx < context().inputs() && in.selectable())
        inputs.changeItemText(inOutIdx + 2, inputName(inOutIdx));
}

// ---- Page protocol -------------------------------------------------------------------------------

void MapperObject::createUiFromSelectedProduct()
{
    // The message lists depend on the firmware version, so they are rebuilt on every product
    // change.
    const auto fw = MidiController::getInstance()->firmwareVersion;
    inputMessage.clear(juce::dontSendNotification);
    for (int i = 0; i < MapperStatus::inputMessageItems(fw); ++i)
        inputMessage.addItem(MapperStatus::inputMessageItemText(i), i + 1);
    outputMessage.clear(juce::dontSendNotification);
    for (int i = 0; i < MapperStatus::outputMessageItems(fw); ++i)
        outputMessage.addItem(MapperStatus::outputMessageItemText(i), i + 1);
    for (auto* box : {&inChannelMin, &inChannelMax})
        fillValueBox(*box, MapperRules::kChannelItems, [](int i) { return juce::String(i + 1); });
    // Both mode setters return early when their flag already matches; setting each flag to the
    // opposite first makes the following call refill the output channel box and value 1's output
    // boxes.
    outChannelTranspose = true; // forces the rebuild
    setOutChannelMode(false);
    notesTransposeBoxes = true;
    setNotesTransposeMode(false);

    // Only the tooltips come from the gates here; their availability is applied to the enable
    // states in showState, and a control that is not a tooltip client is skipped by the cast.
    const auto gates = MapperRules::gatedControls(fw);
    const struct
    {
        juce::Component& control;
        const MapperRules::GatedControl& gate;
    } gated[] = {
        {keepOriginal, gates.keepOriginal},
        {transposeChannel, gates.transposeChannel},
        {skip, gates.skip},
        {value1.curve, gates.curve1},
        {value2.curve, gates.curve2},
        {value1.compressExpand, gates.compressExpand1},
        {value2.compressExpand, gates.compressExpand2},
    };
    for (const auto& g : gated)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&g.control))
            client->setTooltip(g.gate.tooltip);
    // The input list is rebuilt first with the old state, and updateUiFromMapperStruct then
    // replaces the state and refreshes the ticks again.
    fillInputList();
    updateUiFromMapperStruct();
}

void MapperObject::enableDisableAllUi(bool enabled)
{
    // Reapplies the state already shown without reading the image, so only the enable states
    // change.
    editorEnabled = enabled;
    showState(shown, shownStates);
}

void MapperObject::resetMapperStrucToDefault(bool allPresets)
{
    auto& mc = *MidiController::getInstance();
    // Passing mapperIndex limits the reset to this editor's mapper before the controls are
    // redrawn.
    MapperCodec::resetMapperStrucToDefault(mc.snvSettings, mc.firmwareVersion, mc.getCurrentPreset(),
                                           allPresets, mapperIndex);
    updateUiFromMapperStruct();
}

void MapperObject::updateUiFromMapperStruct()
{
    MapperRules::ControlStates states;
    // The codec decodes the current preset's mapper into the shown state and fills states for
    // showState.
    const auto ui = MapperCodec::updateUiFromMapperStruct(
        MidiController::getInstance()->currentMapper(mapperIndex), context(), &states);
    showState(ui, states);
    checkMapperStructAndUi();
}

bool MapperObject::isMapperActive() const
{
    return MapperCodec::isMapperActive(MidiController::getInstance()->currentMapper(mapperIndex));
}

bool MapperObject::isMapperWithEffect() const
{
    return MapperChecks::isMapperWithEffect(shown, context());
}

int MapperObject::checkMapperStructAndUi()
{
    auto& mc = *MidiController::getInstance();
    // The preset is clamped to the image's range, and that preset's filter rows are passed as
    // spans of kPortDirections entries each.
    const int preset = juce::jlimit(0, SnvCapacity::kPresets - 1, mc.getCurrentPreset());
    const MapperChecks::FilterRow filters{
        std::span<const uint16_t>(mc.snvSettings.filterChannels[preset], SnvCapacity::kPortDirections),
        std::span<const uint32_t>(mc.snvSettings.filterStatus[preset], SnvCapacity::kPortDirections)};
    showCheck(MapperChecks::checkMapperStructAndUi(shown, shownStates, context(), filters));
    // 0 means the mapper passed the check, which is what edited requires before reporting an edit.
    return lastCheck.code;
}

void MapperObject::showCheck(const MapperChecks::CheckResult& r)
{
    lastCheck = r;
    // The colour is set both as the editor's text colour and, after setText, applied to the whole
    // text.
    status.setColour(juce::TextEditor::textColourId, r.ok ? juce::Colours::white : kWarning);
    status.clear();
    status.setText(r.text, juce::dontSendNotification);
    status.applyColourToAllText(r.ok ? juce::Colours::white : kWarning);
}

int MapperObject::updateMapperStructFromUi()
{
    // Unlike edited, this writes the image and shows the result without ever calling
    // onAcceptedEdit.
    auto ui = readUi();
    const auto states = MapperCodec::updateMapperStructFromUi(
        ui, context(), MidiController::getInstance()->currentMapper(mapperIndex));
    showState(ui, states);
    return checkMapperStructAndUi();
}

void MapperObject::visibilityChanged()
{
    // Re-checked each time the tab becomes visible, so the status follows the current image, its
    // filter rows included.
    if (isShowing())
        checkMapperStructAndUi();
}

// ---- Controls <-> state --------------------------------------------------------------------------

MapperUiState MapperObject::readUi() const
{
    // Starts from the shown state, so fields without a control of their own, such as the input
    // checks, carry over unchanged.
    MapperUiState ui = shown;
    // A box with nothing selected yields -1 here, which setSelected later shows as no selection.
    ui.inputMessage = inputMessage.getSelectedItemIndex();
    ui.outputMessage = outputMessage.getSelectedItemIndex();
    ui.inChannelMin = inChannelMin.getSelectedItemIndex();
    ui.inChannelMax = inChannelMax.getSelectedItemIndex();
    ui.outChannel = outChannel.getSelectedItemIndex();
    ui.channelFollow = channelFollow.getToggleState();
    ui.transposeChannel = transposeChannel.getToggleState();
    ui.keepOriginal = keepOriginal.getToggleState();
    // No skip selection is stored as 0, the None item.
    ui.skip = juce::jmax(0, skip.getSelectedItemIndex());
    const auto readValue = [](const ValueControls& v, MapperValueUi& out)
    {
        out.inMin = v.inMin.getSelectedItemIndex();
        out.inMax = v.inMax.getSelectedItemIndex();
        out.outMin = v.outMin.getSelectedItemIndex();
        out.outMax = v.outMax.getSelectedItemIndex();
        out.follow = v.follow.getToggleState();
        out.invert = v.invert.getToggleState();
        out.useOtherInput = v.useOther.getToggleState();
        out.compressExpand = v.compressExpand.getToggleState();
        out.curve = v.curve.getToggleState();
        out.userCurve = v.userCurve.getSelectedItemIndex();
    };
    readValue(value1, ui.value1);
    readValue(value2, ui.value2);
    return ui;
}

void MapperObject::setOutChannelMode(bool transpose)
{
    // An unchanged mode keeps the current items and selection untouched.
    if (transpose == outChannelTranspose)
        return;
    outChannelTranspose = transpose;
    outChannel.clear(juce::dontSendNotification);
    for (int i = 0; i < MapperRules::outputChannelItems(transpose); ++i)
        outChannel.addItem(MapperRules::outputChannelItemText(i, transpose), i + 1);
}

void MapperObject::setNotesTransposeMode(bool on)
{
    if (on == notesTransposeBoxes)
        return;
    notesTransposeBoxes = on;
    if (on)
    {
        // In note transpose mode value 1's output boxes become octave and semitone lists, and the
        // labels below follow the mode.
        fillValueBox(value1.outMin, MapperRules::kOctaveItems, MapperRules::octaveItemText);
        fillValueBox(value1.outMax, MapperRules::kSemitoneItems, MapperRules::semitoneItemText);
    }
    else
    {
        for (auto* box : {&value1.outMin, &value1.outMax})
            fillValueBox(*box, MapperRules::kValueItems, [](int i) { return juce::String(i); });
    }
    value1.minLabel.setText(on ? TRANS("Octave") : TRANS("Min"), juce::dontSendNotification);
    value1.maxLabel.setText(on ? TRANS("Semitone") : TRANS("Max"), juce::dontSendNotification);
}

void MapperObject::showState(const MapperUiState& ui, const MapperRules::ControlStates& st)
{
    // Stored first, since readUi, refreshInputList and enableDisableAllUi all start from these
    // copies.
    shown = ui;
    shownStates = st;
    const auto fw = MidiController::getInstance()->firmwareVersion;
    const auto gates = MapperRules::gatedControls(fw);
    const bool on = editorEnabled;

    // The modes switch before the selections are set, because switching refills the boxes and
    // would discard any selection already made.
    setOutChannelMode(ui.transposeChannel);
    setNotesTransposeMode(st.notesTransposeMode);

    setSelected(inputMessage, ui.inputMessage);
    setSelected(outputMessage, ui.outputMessage);
    outputMessage.setEnabled(st.outputMessageEnabled);
    outputMessage.setTextWhenNothingSelected(st.outputMessageText.isNotEmpty() ? st.outputMessageText
                                                                               : TRANS("Select..."));
    setSelected(inChannelMin, ui.inChannelMin);
    setSelected(inChannelMax, ui.inChannelMax);
    setSelected(outChannel, ui.outChannel);
    // A following output channel shows the input range it follows.
    outChannel.setTextWhenNothingSelected(ui.channelFollow && !ui.transposeChannel
                                              ? juce::String(ui.inChannelMin + 1) + "-" +
                                                    juce::String(ui.inChannelMax + 1)
                                              : TRANS("Select..."));
    // A following output channel has no selection, so the placeholder shows the input range; with
    // inChannelMin 0 and inChannelMax 15 it reads 1-16.
    if (ui.channelFollow && !ui.transposeChannel)
        outChannel.setSelectedId(0, juce::dontSendNotification);
    channelFollow.setToggleState(ui.channelFollow, juce::dontSendNotification);
    transposeChannel.setToggleState(ui.transposeChannel, juce::dontSendNotification);
    keepOriginal.setToggleState(ui.keepOriginal, juce::dontSendNotification);
    setSelected(skip, ui.skip);
    skip.setVisible(st.skipShown);
    skipLabel.setVisible(st.skipShown);

    // Every enable combines editorEnabled with, where present, the firmware gate and the state
    // flag for that control.
    inputs.setEnabled(on);
    disableInputs.setEnabled(on);
    inChannelMin.setEnabled(on);
    inChannelMax.setEnabled(on);
    outChannel.setEnabled(on && st.outChannelEnabled);
    channelFollow.setEnabled(on && st.channelFollowEnabled);
    transposeChannel.setEnabled(on && gates.transposeChannel.available && st.transposeChannelEnabled);
    keepOriginal.setEnabled(on && gates.keepOriginal.available && st.keepOriginalEnabled);
    skip.setEnabled(on && gates.skip.available);

    const auto showValue = [&](ValueControls& v, const MapperValueUi& val,
                               const MapperRules::ValueControls& vc, bool curveGate, bool compressGate)
    {
        setSelected(v.inMin, val.inMin);
        setSelected(v.inMax, val.inMax);
        setSelected(v.outMin, val.outMin);
        setSelected(v.outMax, val.outMax);
        setSelected(v.userCurve, val.userCurve);
        v.follow.setToggleState(val.follow, juce::dontSendNotification);
        v.invert.setToggleState(val.invert, juce::dontSendNotification);
        v.useOther.setToggleState(val.useOtherInput, juce::dontSendNotification);
        v.compressExpand.setToggleState(val.compressExpand, juce::dontSendNotification);
        v.curve.setToggleState(val.curve, juce::dontSendNotification);

        v.inMin.setEnabled(on && vc.inputEnabled);
        v.inMax.setEnabled(on && vc.inputEnabled);
        v.outMin.setEnabled(on && vc.outputEnabled);
        v.outMax.setEnabled(on && vc.outputEnabled);
        // The output range boxes and their labels are shown or hidden together.
        for (juce::Component* c : {(juce::Component*)&v.outMin, (juce::Component*)&v.outMax,
                                   (juce::Component*)&v.minLabel, (juce::Component*)&v.maxLabel})
            c->setVisible(vc.outputShown);
        v.follow.setEnabled(on && vc.followEnabled);
        v.invert.setEnabled(on && vc.invertEnabled);
        v.useOther.setEnabled(on && vc.useOtherInputEnabled);
        v.compressExpand.setEnabled(on && compressGate && vc.compressExpandEnabled);
        v.curve.setEnabled(on && curveGate && vc.curveEnabled);
        v.userCurve.setEnabled(on && curveGate && vc.curveEnabled);
        // The curve box and its label are laid out where the output range boxes and labels sit.
        v.userCurve.setVisible(vc.curveBoxShown);
        v.curveLabel.setVisible(vc.curveBoxShown);
    };
    showValue(value1, ui.value1, st.value1, gates.curve1.available, gates.compressExpand1.available);
    showValue(value2, ui.value2, st.value2, gates.curve2.available, gates.compressExpand2.available);

    // With keepTitles set the value group titles keep their current text.
    if (!st.keepTitles)
    {
        value1Title.setText(st.value1Title, juce::dontSendNotification);
        value2Title.setText(st.value2Title, juce::dontSendNotification);
    }
    // The input list is refreshed last, after shown holds the new state.
    refreshInputList();
    repaint();
}

// ---- Edits ---------------------------------------------------------------------------------------

void MapperObject::edited(MapperUiState ui)
{
    auto& mc = *MidiController::getInstance();
    // The edit is written into the image first; the check then decides only whether the change is
    // reported.
    const auto states = MapperCodec::updateMapperStructFromUi(ui, context(), mc.currentMapper(mapperIndex));
    showState(ui, states);
    // An invalid mapper stays in the image, but only a valid one goes to the product.
    if (checkMapperStructAndUi() == 0 && onAcceptedEdit)
        onAcceptedEdit(mapperIndex);
}

void MapperObject::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &inputs)
    {
        // The inputs box works as a trigger: the chosen id is read and cleared at once, and id - 2
        // is the port index.
        const int id = inputs.getSelectedId();
        inputs.setSelectedId(0, juce::dontSendNotification);
        const auto in = MapperInputs::inputAt(context(), id - 2);
        // No item, a heading or an unselectable port only redraws the list.
        if (id < 2 || !in.selectable())
            return refreshInputList();
        auto ui = readUi();
        // Flips that port's check in a copy of the state, leaving every other port as it was.
        ui.inputChecked[(size_t)in.index] = !ui.inputChecked[(size_t)in.index];
        return edited(ui);
    }
    auto ui = readUi();
    if (box == &inputMessage)
        MapperRules::selectInputMessage(ui, inputMessage.getSelectedItemIndex(), context());
    edited(ui);
}

void MapperObject::buttonClicked(juce::Button* button)
{
    auto ui = readUi();
    if (button == &disableInputs)
    {
        // Switching it off by hand changes nothing: the inputs are chosen in the list.
        if (!disableInputs.getToggleState())
            return refreshInputList();
        // Checking the toggle clears every input's check.
        ui.inputChecked.fill(false);
    }
    else if (button == &transposeChannel)
    {
        // The box changes its items: start from no transposition, or from channel 1.
        ui.outChannel = ui.transposeChannel ? MapperRules::kTransposeItems / 2 : 0;
    }
    edited(ui);
}

// ---- Drawing -------------------------------------------------------------------------------------

void MapperObject::paint(juce::Graphics& g)
{
    const float sx = (float)getWidth() / kDesignWidth;
    const float sy = (float)getHeight() / kDesignHeight;
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(16.0f, juce::Font::bold));
    const auto at = [sx, sy](float x, float y, float w, float h)
    { return juce::Rectangle<float>(x * sx, y * sy, w * sx, h * sy).toNearestInt(); };
    g.drawText(TRANS("Inputs"), at(8, 2, 150, 20), juce::Justification::centredLeft);
    g.drawText(TRANS("Config"), at(166, 2, 300, 20), juce::Justification::centredLeft);
    g.drawText(TRANS("Mapper Status"), at(8, 250, 150, 20), juce::Justification::centredLeft);

    const auto arrow =
        juce::ImageCache::getFromMemory(BinaryData::arrowDown_png, BinaryData::arrowDown_pngSize);
    // Four arrows at one row, each at a fixed design x and scaled like the texts.
    for (float x : {76.0f, 220.0f, 360.0f, 540.0f})
        g.drawImage(arrow, at(x, 234, 16, 16).toFloat(), juce::RectanglePlacement::centred);
}

void MapperObject::resized()
{
    const float sx = (float)getWidth() / kDesignWidth;
    const float sy = (float)getHeight() / kDesignHeight;
    // Positions and widths scale fully, while heights use rs, so on a tall tab rows keep their
    // spacing but stay at most 1.35 times their design height.
    const float rs = juce::jmin(sy, kMaxRowGrowth);
    const auto at = [sx, sy, rs](float x, float y, float w, float h)
    {
        return juce::Rectangle<int>(juce::roundToInt(x * sx), juce::roundToInt(y * sy),
                                    juce::roundToInt(w * sx), juce::roundToInt(h * rs));
    };

    // Inputs, keep original and skip on the left.
    inputs.setBounds(at(8, 24, 150, 24));
    disableInputs.setBounds(at(8, 52, 150, 22));
    keepOriginal.setBounds(at(8, 78, 150, 22));
    skipLabel.setBounds(at(8, 104, 150, 36));
    skip.setBounds(at(8, 142, 150, 24));

    // Config: four groups side by side.
    const auto group = [&](float x, float w, juce::Label& title) { title.setBounds(at(x, 24, w, 20)); };
    group(166, 140, messageTitle);
    inLabel.setBounds(at(166, 46, 140, 18));
    inputMessage.setBounds(at(166, 64, 140, 24));
    outLabel.setBounds(at(166, 92, 140, 18));
    outputMessage.setBounds(at(166, 110, 140, 24));

    group(312, 132, channelTitle);
    chInLabel.setBounds(at(312, 46, 132, 18));
    inChannelMin.setBounds(at(312, 64, 64, 24));
    inChannelMax.setBounds(at(380, 64, 64, 24));
    chOutLabel.setBounds(at(312, 92, 132, 18));
    outChannel.setBounds(at(312, 110, 132, 24));
    channelFollow.setBounds(at(312, 138, 132, 22));
    transposeChannel.setBounds(at(312, 162, 132, 22));

    const auto valueGroup = [&](ValueControls& v, juce::Label& title, float x)
    {
        // Each value group is 168 wide with two 82-wide halves 4 apart; the group at 450 has inMin
        // from 450 to 532 and inMax from 536.
        const float w = 168.0f;
        const float half = (w - 4.0f) / 2.0f;
        group(x, w, title);
        v.inLabel.setBounds(at(x, 46, w, 18));
        v.inMin.setBounds(at(x, 64, half, 24));
        v.inMax.setBounds(at(x + half + 4, 64, half, 24));
        v.outLabel.setBounds(at(x, 92, 32, 18));
        v.minLabel.setBounds(at(x + 32, 92, half - 32, 18));
        v.maxLabel.setBounds(at(x + half + 4, 92, half, 18));
        v.outMin.setBounds(at(x, 110, half, 24));
        v.outMax.setBounds(at(x + half + 4, 110, half, 24));
        v.curveLabel.setBounds(at(x, 92, w, 18));
        v.userCurve.setBounds(at(x, 110, w, 24));
        // The five toggles start at 138 and sit 21 apart, which puts the curve toggle at 222.
        float y = 138;
        for (auto* t : {&v.follow, &v.invert, &v.useOther, &v.compressExpand, &v.curve})
        {
            t->setBounds(at(x, y, w, 20));
            y += 21;
        }
    };
    valueGroup(value1, value1Title, 450);
    valueGroup(value2, value2Title, 624);

    // The status box spans the config groups from 166, below the Mapper Status heading drawn in
    // paint.
    status.setBounds(at(166, 252, 626, 60));
}
