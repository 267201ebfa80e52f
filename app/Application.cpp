/*
 * Creates the single main window when the application starts, destroys it on shutdown, and routes
 * quit and close requests. The window's constructor makes sure the MidiController singleton exists
 * before it builds the MainComponent content. It then records the window's first height and width
 * in the controller, and the look-and-feel scales its fonts against those values.
 */
#include "app/Application.h"

#include "app/MainComponent.h"
#include "device/core/MidiController.h"

void lumaHostAppApplication::initialise(const juce::String& /*commandLine*/)
{
    mainWindow = std::make_unique<MainWindow>(getApplicationName());
}

void lumaHostAppApplication::shutdown()
{
    // Destroying the window also destroys the MainComponent it owns, and that component's
    // destructor deletes the MidiController instance.
    mainWindow = nullptr;
}

void lumaHostAppApplication::systemRequestedQuit()
{
    quit();
}

// Several instances may run at once (moreThanOneInstanceAllowed returns true), so a second launch
// needs no handling here.
void lumaHostAppApplication::anotherInstanceStarted(const juce::String& /*commandLine*/) {}

lumaHostAppApplication::MainWindow::MainWindow(const juce::String& name)
    : juce::DocumentWindow(name,
                           juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
                               juce::ResizableWindow::backgroundColourId),
                           juce::DocumentWindow::allButtons)
{
    setComponentID("MainWindow");
    setUsingNativeTitleBar(true);
    // The controller must exist before MainComponent is constructed, because the content's pages
    // and the look-and-feel read it.
    MidiController::getInstance();
    // Passing true resizes the window to the content, which sets itself to 800x600, so the 4:3
    // ratio fixed below matches the first size.
    setContentOwned(new MainComponent(), true);
    setResizable(true, true);
    centreWithSize(getWidth(), getHeight());
    setResizeLimits(654, 490, 1680, 1260);
    getConstrainer()->setFixedAspectRatio(1.3333333333333333);
    // Fonts scale with the window from this first size on.
    auto* controller = MidiController::getInstance();
    // Index 0 holds the height and index 1 the width; LookAndFeelCustom::getInitialWindowHeight
    // reads index 0 as the reference height for font scaling.
    controller->mainWindowSize[0] = (float)getHeight();
    controller->mainWindowSize[1] = (float)getWidth();
    setVisible(true);
}

void lumaHostAppApplication::MainWindow::closeButtonPressed()
{
    // Closing goes through MainComponent, which stops device reporting and prompts to save
    // presets. If the content is missing or of another type, the app quits directly.
    if (auto* main = getMainComponent())
        main->closeButtonPressed();
    else
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

MainComponent* lumaHostAppApplication::MainWindow::getMainComponent() const
{
    return dynamic_cast<MainComponent*>(getContentComponent());
}
