/*
 * Edits the stored display name of one port inside a call-out box. The port's default name, built
 * from its combined in/out index, serves both as the title and as the property key under the
 * connected product's serial number; the editor starts with the stored rename or, without one, the
 * default name. Nothing is written while typing: the destructor compares the text with what was
 * loaded and stores it only when it changed, and then the router list, the Filter and Mapper pages
 * and the full-settings summary refresh that name.
 */
#include "ports/ui/MidiInOutRenameObject.h"

#include "device/core/MidiController.h"
#include "ports/ui/RouterListCommon.h"

namespace
{
MidiController& link()
{
    return *MidiController::getInstance();
}
} // namespace

MidiInOutRenameObject::MidiInOutRenameObject(RouterListCommon* p, int idx, PageHost* c)
    : parent(p), inOutIdx(idx), context(c)
{
    setComponentID("MidiInOutRenameObject");
    title.setComponentID("renameTitle");
    title.setJustificationType(juce::Justification::centred);
    title.setMinimumHorizontalScale(0.6f);
    addAndMakeVisible(title);
    editor.setComponentID("renameEditor");
    editor.setMultiLine(false);
    editor.setReturnKeyStartsNewLine(false);
    addAndMakeVisible(editor);
    // Each button is paired with its caption and tooltip; ids gives the component IDs in the same
    // order, so the two arrays must stay aligned.
    const std::pair<juce::TextButton*, std::pair<const char*, const char*>> buttons[] = {
        {&buttonReset, {"Reset", "Click to restore this port name to default"}},
        {&buttonResetAll, {"Reset All Ports names", "Click to restore all ports names to default"}},
        {&buttonClose, {"Close", "Click to close this window"}},
    };
    const char* ids[] = {"buttonReset", "buttonResetAll", "buttonClose"};
    int i = 0;
    for (auto& [button, texts] : buttons)
    {
        button->setButtonText(TRANS(texts.first));
        button->setTooltip(TRANS(texts.second));
        button->setComponentID(ids[i++]);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    initFromInOutIdx(inOutIdx);
    setSize(320, 120);
}

MidiInOutRenameObject::~MidiInOutRenameObject()
{
    // Runs however the call-out box is dismissed, so an edit is kept without a separate save step.
    const auto text = editor.getText();
    if (text != initialText)
        setPropertyPortRenameForInOutIdx(inOutIdx, key, text);
}

juce::String MidiInOutRenameObject::buildKeyStringFromInOutIdx(int idx) const
{
    const int n = link().getNbPortsOfConnectedDevice();
    // Indices below the device's port count are inputs and the rest are outputs numbered from n:
    // with 8 ports, index 10 is output 2.
    const bool input = idx < n;
    return link().getPortNameAndTootipAtIdx(input ? idx : idx - n, input ? "In" : "Out", nullptr, true, false,
                                            true, true, false);
}

void MidiInOutRenameObject::initFromInOutIdx(int idx)
{
    key = buildKeyStringFromInOutIdx(idx);
    title.setText(key + TRANS(" Port rename"), juce::dontSendNotification);
    const auto stored = getPropertyPortRenameForInOutIdx(key);
    // With no stored rename the default name is shown, and closing without edits then writes
    // nothing because initialText matches.
    editor.setText(stored.isNotEmpty() ? stored : key, juce::dontSendNotification);
    initialText = editor.getText();
}

juce::String MidiInOutRenameObject::getPropertyPortRenameForInOutIdx(const juce::String& k) const
{
    const auto& serial = link().serialNumber;
    if (context == nullptr || serial.isEmpty())
        return {};
    return context->getPropertyValueForSerialNumber(serial, k);
}

bool MidiInOutRenameObject::setPropertyPortRenameForInOutIdx(int idx, const juce::String& k,
                                                             const juce::String& text)
{
    const auto& serial = link().serialNumber;
    // An empty text is refused, so clearing the editor leaves the previous rename stored.
    if (context == nullptr || text.isEmpty() || serial.isEmpty())
        return false;
    if (!context->setPropertyForSerialNumber(serial, k, text))
        return false;
    refreshPortNameOnPages(idx);
    return true;
}

void MidiInOutRenameObject::refreshPortNameOnPages(int idx)
{
    if (parent != nullptr)
        parent->updatePortNameAtIdx(idx);
    if (context == nullptr)
        return;
    for (const char* page : {"Filter", "Mapper"})
        if (auto* p = dynamic_cast<PageProtocol*>(context->findPage(page)))
            p->updatePortNameAtIdx(idx);
    // The summary window is refreshed last, after both pages have the new name.
    context->refreshFullSettings();
}

void MidiInOutRenameObject::resetButtonClicked()
{
    editor.setText(key, juce::dontSendNotification);
}

void MidiInOutRenameObject::resetAllButtonClicked()
{
    const auto& serial = link().serialNumber;
    const int n = link().getNbPortsOfConnectedDevice();
    if (context != nullptr && serial.isNotEmpty())
        for (int idx = 0; idx < 2 * n; ++idx)
        {
            const auto k = buildKeyStringFromInOutIdx(idx);
            // Each port's default name is stored under its own key instead of removing the
            // property, which makes every port show its default again.
            context->setPropertyForSerialNumber(serial, k, k);
        }
    for (int idx = 0; idx < 2 * n; ++idx)
        refreshPortNameOnPages(idx);
    // Reset here as well, so when the box closes the destructor stores the default name or
    // nothing.
    editor.setText(key, juce::dontSendNotification);
    if (parent != nullptr)
        parent->repaint();
}

void MidiInOutRenameObject::buttonClicked(juce::Button* b)
{
    if (b == &buttonReset)
        resetButtonClicked();
    else if (b == &buttonResetAll)
        resetAllButtonClicked();
    else if (b == &buttonClose)
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
}

void MidiInOutRenameObject::paint(juce::Graphics&) {}

void MidiInOutRenameObject::resized()
{
    auto area = getLocalBounds().reduced(6);
    title.setBounds(area.removeFromTop(26));
    area.removeFromTop(4);
    editor.setBounds(area.removeFromTop(28));
    area.removeFromTop(10);
    auto buttons = area.removeFromTop(28);
    // Reset sits at the left and Close at the right, 64 px each; Reset All fills what is left
    // between them.
    buttonReset.setBounds(buttons.removeFromLeft(64));
    buttons.removeFromLeft(6);
    buttonClose.setBounds(buttons.removeFromRight(64));
    buttons.removeFromRight(6);
    buttonResetAll.setBounds(buttons);
}
