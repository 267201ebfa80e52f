#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;
class FullMap;

// The separate "View full settings" window: a read-only summary of the current preset.
class FullMapWindow : public juce::DocumentWindow
{
public:
    FullMapWindow(const juce::String& title, juce::Colour background, int requiredButtons,
                  MainComponent* parent);
    ~FullMapWindow() override;

    void closeButtonPressed() override;

    // Refreshes everything the summary shows from the settings image.
    void updateFullMapObjects();
    void updateWindowTitle();
    FullMap* getFullMap() const;

private:
    MainComponent* parent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FullMapWindow)
};
