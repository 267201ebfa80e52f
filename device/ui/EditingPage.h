#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "device/core/MidiController.h"
#include "device/ui/PageProtocol.h"

// Base of the pages that edit settings blocks (filter, mapper, router, ...). One way to use it:
//
//   - The constructor names the categories the page edits and its write delay (1000 ms for the
//     filter, mapper and router, 2000 ms for the curves).
//   - Controls read and change the current preset's blocks through link()
//     (link().currentFilterStatus(i), link().currentMapper(m), ...), never by preset index.
//   - After changing an entry, call settingEdited(category, index). It queues the entry and
//     restarts the page's one-shot timer; when the timer fires, flushPendingWrites() starts one
//     write exchange for everything edited meanwhile, and the answers carry it through.
//   - readWholeBlocks() / writeWholeBlocks() transfer every entry of the page's categories;
//     initDefault() resets them from the category table's defaults.
//   - Register each editing control with addEditingControl(); enableDisableAllUi(mode) enables
//     them in mode 0 (and in mode 2 when registered as usable during an exchange).
//   - Override updateUiFromImage() to redraw the controls from the image; it runs after a reset,
//     and settingBlockApplied() is where a page redraws after a read answer.
class EditingPage : public juce::Component, public PageProtocol, private juce::Timer
{
public:
    EditingPage(PageHost* host, std::vector<uint8_t> categories, int writeDelayMs);
    ~EditingPage() override;

    // ---- Page protocol --------------------------------------------------------------------------
    void createUiFromSelectedProduct() override { updateUiFromImage(); }
    // Resets the page's categories (all preset slots or the current one) and, when asked, writes
    // them to the product.
    void initDefault(bool writeToDevice, bool allPresets) override;
    void enableDisableAllUi(int mode) override;
    int getUiMode() const { return uiMode; }

    // ---- The edit pattern -----------------------------------------------------------------------
    // An entry of one of the page's categories changed in the image.
    void settingEdited(uint8_t category, uint8_t index);
    // The one-shot timer's action: one write exchange for the burst of edits. While another
    // command still waits for its answer it re-arms the timer instead of interleaving.
    void flushPendingWrites();
    bool isWritePending() const { return isTimerRunning() || !heldEntries.empty(); }
    int getWriteDelayMs() const { return writeDelayMs; }
    // Tests that must place every edit of a burst before the write lengthen the delay, so a slow
    // (sanitized) run cannot let the timer fire between two edits.
    void setWriteDelayMs(int ms) { writeDelayMs = ms; }

    // ---- Whole blocks ---------------------------------------------------------------------------
    // Queue every entry of the page's categories and start the exchange; the build result
    // (0 when the first frame went out).
    int readWholeBlocks(const juce::String& statusText = {});
    int writeWholeBlocks(const juce::String& statusText = {});
    const std::vector<uint8_t>& getCategories() const { return categories; }

protected:
    MidiController& link() const { return *MidiController::getInstance(); }
    PageHost* getHost() const { return host; }

    // A control that edits settings: enabled in mode 0 only, or also in mode 2 when it stays
    // usable while an exchange runs.
    void addEditingControl(juce::Component& control, bool usableDuringExchange = false);
    // Redraws the controls from the image (after a reset or a rebuild for another product).
    virtual void updateUiFromImage() {}

private:
    void timerCallback() override { flushPendingWrites(); }
    int transferWholeBlocks(uint8_t type, const juce::String& statusText);

    PageHost* host;
    std::vector<uint8_t> categories;
    int writeDelayMs;
    int uiMode = 1;
    struct Control
    {
        juce::Component::SafePointer<juce::Component> component;
        bool usableDuringExchange;
    };
    std::vector<Control> controls;
    // Edits made while a read ran: queued when the timer fires, so the read does not fetch the
    // product's old value over them.
    std::vector<std::pair<uint8_t, uint8_t>> heldEntries;
};
