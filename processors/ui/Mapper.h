#pragma once
#include "device/core/DelayedCalls.h"
#include "device/ui/EditingPage.h"

#include <memory>
#include <vector>

class VelocityCurvesClass;
class MapperObject;

// "MIDI Mapper" tab: the product's message mappers and the velocity curve panel.
class Mapper : public EditingPage, private juce::Button::Listener
{
public:
    static constexpr int kWriteDelayMs = 1000;
    // While the device link is busy, opening the curve editor checks this often whether it may read
    // the curves.
    int curvesReadPollMs = 50;

    explicit Mapper(PageHost* host);
    ~Mapper() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    void createUiFromSelectedProduct() override;
    void enableDisableAllUi(int mode) override;
    // The device link resets all mappers.
    void initDefault(bool writeToDevice, bool allPresets) override
    {
        initDefault(writeToDevice, allPresets, false);
    }
    void initDefault(bool writeToDevice, bool allPresets, bool currentOnly);
    void deviceDisconnected() override { hideVelocityCurvesPanel(); }
    void updateUsbHostPortNameAtIdx(int usbIdx) override;
    void updatePortNameAtIdx(int inOutIdx) override;

    // ---- Mapper editors -------------------------------------------------------------------------
    // An editor's edit passed the checks: queue its mapper for the write a second later.
    void mapperChangedAtIndex();
    // Queues the current tab's mapper (currentOnly) or every mapper of the product and starts the
    // exchange; the build result, or -1 when the firmware has no mappers.
    int readWriteCompleteMapperFromConnectedDevice(uint8_t command, bool currentOnly);
    juce::TabbedButtonBar& getRefToTabbedButtonBar() { return tabs.getTabbedButtonBar(); }
    // Whether a tab button of this page's bar stands for a mapper that has inputs.
    bool isActiveMapperTab(juce::TabBarButton& button) const;
    int getNumMapperTabs() const { return tabs.getNumTabs(); }
    MapperObject* getMapperObject(int index) const;
    int getCurrentMapperIndex() const { return tabs.getCurrentTabIndex(); }
    void settingExchangeStarted(uint8_t type, uint8_t category, uint8_t index) override;
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override;

    // ---- Velocity curve panel (MapperCurves.cpp) ------------------------------------------------
    // Opens the panel ("Close curve editor"), reading the curves the first time after a
    // connection; closes it when open ("Edit curves").
    void showHideVelocityCurvesPanel();
    void hideVelocityCurvesPanel();
    bool isVelocityCurvesPanelShown() const;
    VelocityCurvesClass* getVelocityCurvesClassPointer() const { return curvesPanel.get(); }

private:
    void buttonClicked(juce::Button*) override;
    void updateUiFromImage() override;
    void buildTabs(int count);

    void setUpCurvesEditor();
    void layOutCurvesEditor();
    void createCurvesUiFromSelectedProduct();
    void enableDisableCurvesUi(int mode);
    // The first read of the curves, once the device link has nothing else to do.
    void readCurvesWhenLinkIdle();

    juce::Label title;
    juce::Label firmwareNotice;
    juce::TextButton buttonResetAll{"buttonResetAll"}, buttonResetSelected{"buttonResetSelected"};
    std::vector<std::unique_ptr<MapperObject>> editors;
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    juce::TextButton buttonEditCurves{"buttonEditCurves"};
    std::unique_ptr<VelocityCurvesClass> curvesPanel;

    // Delayed calls of this page, cancelled with it.
    DelayedCalls delayedCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Mapper)
};
