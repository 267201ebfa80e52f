/*
 * Hosts the full-settings summary in its own resizable window, with a FullMap as owned content and
 * a title that tracks the active preset. updateFullMapObjects is the refresh entry point: it
 * retitles first, then either asks the parent to hide the window when the product has no ports or
 * passes the refresh on to the content. Closing only hides the window and clears the parent's
 * shown flag.
 */
#include "ports/ui/FullMapWindow.h"

#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "options/ui/Presets.h"
#include "ports/ui/FullMap.h"

FullMapWindow::FullMapWindow(const juce::String& title, juce::Colour background, int requiredButtons,
                             MainComponent* p)
    : juce::DocumentWindow(title, background, requiredButtons), parent(p)
{
    setComponentID("FullMapWindow");
    setUsingNativeTitleBar(true);
    // The window owns the content, and false keeps the window at its own size rather than
    // following the content's.
    setContentOwned(new FullMap(), false);
    setResizable(true, false);
    setResizeLimits(980, 525, 1680, 900);
    updateFullMapObjects();
}

FullMapWindow::~FullMapWindow()
{
    clearContentComponent();
}

void FullMapWindow::closeButtonPressed()
{
    if (parent != nullptr)
        parent->fullSettingsShown = false;
    setVisible(false);
}

void FullMapWindow::updateWindowTitle()
{
    auto* mc = MidiController::getInstance();
    juce::String title = TRANS("Full settings");
    const int product = mc->getSelectedProduct();
    if (FirmwareGates::hasPresets(mc->firmwareVersion) && product != ProductCatalogue::kBootloader &&
        product != ProductCatalogue::kNone)
    {
        // Presets count from 0 internally but are shown from 1, so preset index 2 is titled
        // "Active preset: 3".
        title =
            juce::String::formatted(TRANS("Full settings [Active preset: %d]"), mc->getCurrentPreset() + 1);
        if (parent != nullptr)
            if (auto* presets = parent->getPresetsClassPointer())
            {
                // The controller's preset index reads the file-name list directly, so the list
                // must hold an entry for every preset.
                const auto& name = presets->getPresetFileNames()[(size_t)mc->getCurrentPreset()];
                if (name.isNotEmpty())
                    title += "[" + name + "]";
            }
    }
    setName(title);
}

void FullMapWindow::updateFullMapObjects()
{
    updateWindowTitle();
    // A product without ports has nothing to summarise.
    if (MidiController::getInstance()->getLinkContext().ports() <= 0)
    {
        if (isVisible() && parent != nullptr)
            parent->showHideFullSettings();
        return;
    }
    if (auto* content = getFullMap())
        content->updateFullMapObjects();
}

FullMap* FullMapWindow::getFullMap() const
{
    return dynamic_cast<FullMap*>(getContentComponent());
}
