/*
 * Declares the JUCE application object, which reports a fixed name and version and allows several
 * instances. It owns one nested MainWindow, a DocumentWindow whose content is the MainComponent.
 * Code outside the application object can read the name and version constants.
 */
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

class lumaHostAppApplication : public juce::JUCEApplication
{
public:
    // Also needed where no application object exists (tests, the descriptor dump header).
    static constexpr const char* kAppName = "QzMIDI Tools";
    static constexpr const char* kAppVersion = "8.6";

    lumaHostAppApplication() = default;

    const juce::String getApplicationName() override { return kAppName; }
    const juce::String getApplicationVersion() override { return kAppVersion; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        // Builds, sizes and shows the window. The window becomes visible as soon as construction
        // ends.
        explicit MainWindow(const juce::String& name);

        void closeButtonPressed() override;
        // Returns null when the content component is absent or is not a MainComponent.
        MainComponent* getMainComponent() const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainWindow)
    };

    MainWindow* getMainWindow() const { return mainWindow.get(); }

private:
    // Created in initialise and reset in shutdown, so it is null before the app starts and after
    // it stops.
    std::unique_ptr<MainWindow> mainWindow;
};
