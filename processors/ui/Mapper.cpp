#include "processors/ui/Mapper.h"

#include "processors/ui/VelocityCurvesClass.h"

Mapper::Mapper(PageHost* pageHost) : EditingPage(pageHost, {SettingCategory::Mapper}, kWriteDelayMs)
{
    setName("Mapper");
    setComponentID("Mapper");
    title.setComponentID("mapperTitle");
    title.setText(TRANS("Mappers"), juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(title);
    setUpCurvesEditor();
    setSize(800, 448);
}

Mapper::~Mapper() = default;

void Mapper::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void Mapper::resized()
{
    title.setBounds(getLocalBounds().removeFromTop(40));
    layOutCurvesEditor();
}

void Mapper::createUiFromSelectedProduct()
{
    EditingPage::createUiFromSelectedProduct();
    createCurvesUiFromSelectedProduct();
}

void Mapper::enableDisableAllUi(int mode)
{
    EditingPage::enableDisableAllUi(mode);
    enableDisableCurvesUi(mode);
}

void Mapper::initDefault(bool writeToDevice, bool allPresets, bool currentOnly)
{
    // Resetting one mapper comes with the mapper editors; until then every mapper is reset.
    juce::ignoreUnused(currentOnly);
    // Either reset button resets the user curves too, on firmware that has them.
    if (FirmwareGates::hasUserCurves(link().firmwareVersion))
        curvesPanel->initDefault(writeToDevice, false);
    EditingPage::initDefault(writeToDevice, allPresets);
}
