// The smallest JUCE program with a window, built like the tool (same JUCE library and flags). The
// idle benchmark runs it beside the tool: what it costs at rest is what JUCE itself needs.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class Content : public juce::Component
{
public:
    Content() { setSize(800, 600); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF323E44)); }
};

class MinimalWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "qz-idle-baseline"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow>(getApplicationName(), juce::Colours::darkgrey,
                                                        juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar(true);
        window->setContentOwned(new Content(), true);
        window->setResizable(true, true);
        window->centreWithSize(window->getWidth(), window->getHeight());
        window->setVisible(true);
    }

    void shutdown() override { window = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION(MinimalWindowApplication)
