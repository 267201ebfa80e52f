/*
 * Declares the router tab frame. It owns a RouterListCommon, passes port-name updates to it and
 * holds the port reservation button, which the list retitles and enables by finding this tab among
 * its parents. RouterAudio is a component that only records its parent.
 */
#pragma once
#include "device/ui/EditingPage.h"
#include "ports/ui/RouterListCommon.h"

// The router tab's frame: "Reset router", "Clear router", the port reservation button and the
// scrolled matrix.
class RouterCommon : public EditingPage, public juce::Button::Listener
{
public:
    // Passed to EditingPage as its write delay, in milliseconds.
    static constexpr int kWriteDelayMs = 1000;

    RouterCommon(PageHost* host, std::unique_ptr<RouterListCommon> list);
    ~RouterCommon() override;

    void createUiFromSelectedProduct() override;
    // Left empty: the Reset router button calls the list's initDefault directly.
    void initDefault(bool, bool) override {}
    void enableDisableAllUi(int mode) override;
    void updatePortNameAtIdx(int inOutIdx) override { list->updatePortNameAtIdx(inOutIdx); }
    void updateUsbHostPortNameAtIdx(int usbIdx) override { list->updateUsbHostPortNameAtIdx(usbIdx); }
    void setTitleOnPortReservationButton(const juce::String& title);
    void enableDisablePortReservationButton(bool enable);
    void scrollViewPortRouterListTo(int x, int y);

    RouterListCommon& getList() { return *list; }
    juce::Viewport& getViewport() { return viewport; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

protected:
    std::unique_ptr<RouterListCommon> list;

private:
    juce::TextButton buttonReset{"buttonReset"}, buttonClear{"buttonClear"},
        buttonPortReservation{"buttonPortReservation"};
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RouterCommon)
};

// No product routes audio: the audio router keeps only its parent.
class RouterAudio : public juce::Component
{
public:
    explicit RouterAudio(juce::Component* p) : parent(p) { setComponentID("RouterAudio"); }

private:
    juce::Component* parent;
};
