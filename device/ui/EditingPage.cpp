/*
 * Implements the edit pattern shared by the settings pages. Each edit is either queued in the
 * device link or held back while a read waits for its answer. A one-shot timer, restarted by every
 * edit, turns a burst of edits into one write exchange. Whole-block transfers queue every entry of
 * the page's categories before starting one exchange.
 */
#include "device/ui/EditingPage.h"

EditingPage::EditingPage(PageHost* h, std::vector<uint8_t> c, int delayMs)
    : host(h), categories(std::move(c)), writeDelayMs(delayMs)
{
}

EditingPage::~EditingPage()
{
    stopTimer();
}

void EditingPage::initDefault(bool writeToDevice, bool allPresets)
{
    for (auto category : categories)
        link().resetCategoryToDefaults(category, allPresets);
    updateUiFromImage();
    if (host != nullptr)
        host->refreshFullSettings();
    if (writeToDevice)
        writeWholeBlocks();
}

void EditingPage::enableDisableAllUi(int mode)
{
    uiMode = mode;
    for (auto& c : controls)
        if (c.component != nullptr)
            c.component->setEnabled(mode == 0 || (mode == 2 && c.usableDuringExchange));
}

void EditingPage::addEditingControl(juce::Component& control, bool usableDuringExchange)
{
    controls.push_back({&control, usableDuringExchange});
    // A control registered after enableDisableAllUi gets the same enabled state that the current
    // uiMode gives the controls registered before it.
    control.setEnabled(uiMode == 0 || (uiMode == 2 && usableDuringExchange));
}

void EditingPage::settingEdited(uint8_t category, uint8_t index)
{
    auto& mc = link();
    if (mc.isWaitingForAnswer() && mc.getLastCommandType() == Read)
        heldEntries.emplace_back(category, index);
    else
        mc.queueSettingIndex(category, index);
    // Because the timer is restarted on every edit, the write fires writeDelayMs after the last
    // edit of a burst, not after the first.
    startTimer(writeDelayMs);
}

void EditingPage::flushPendingWrites()
{
    stopTimer();
    auto& mc = link();
    // Re-arming here keeps at most one exchange running. Held entries stay held until a timer tick
    // finds the link free.
    if (mc.isWaitingForAnswer())
    {
        startTimer(writeDelayMs);
        return;
    }
    for (const auto& [category, index] : heldEntries)
        mc.queueSettingIndex(category, index);
    heldEntries.clear();
    mc.writePendingSettings();
}

int EditingPage::readWholeBlocks(const juce::String& statusText)
{
    return transferWholeBlocks(Read, statusText);
}

int EditingPage::writeWholeBlocks(const juce::String& statusText)
{
    return transferWholeBlocks(Write, statusText);
}

int EditingPage::transferWholeBlocks(uint8_t type, const juce::String& statusText)
{
    auto& mc = link();
    for (auto category : categories)
        mc.queueWholeCategory(category);
    return mc.startQueuedExchange(type, statusText);
}
