// The mapper page's part of the velocity curve editor: the "Edit curves" button, the panel it
// opens over the mapper editors, the first read of the curves, and the link events the panel
// follows.
#include "processors/ui/Mapper.h"

#include "processors/ui/MapperObject.h"
#include "processors/ui/VelocityCurvesClass.h"

namespace
{
// Nominal bounds on the 800 x 448 page; resized() scales them.
const juce::Rectangle<float> kEditButton(624.0f, 8.0f, 160.0f, 26.0f);
const juce::Rectangle<float> kPanel(2.0f, 44.0f, 796.0f, 400.0f);
} // namespace

void Mapper::setUpCurvesEditor()
{
    buttonEditCurves.setComponentID("buttonEditCurves");
    buttonEditCurves.setButtonText(TRANS("Edit curves"));
    buttonEditCurves.setTooltip(TRANS("This will open the curves editor"));
    buttonEditCurves.onClick = [this] { showHideVelocityCurvesPanel(); };
    buttonEditCurves.setEnabled(false);
    addAndMakeVisible(buttonEditCurves);

    curvesPanel = std::make_unique<VelocityCurvesClass>(getHost());
    addChildComponent(*curvesPanel);
}

void Mapper::layOutCurvesEditor()
{
    const float sx = (float)getWidth() / 800.0f;
    const float sy = (float)getHeight() / 448.0f;
    auto scaled = [sx, sy](juce::Rectangle<float> r)
    {
        return juce::Rectangle<float>(r.getX() * sx, r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy)
            .toNearestInt();
    };
    buttonEditCurves.setBounds(scaled(kEditButton));
    curvesPanel->setBounds(scaled(kPanel));
}

void Mapper::createCurvesUiFromSelectedProduct()
{
    if (FirmwareGates::refusesUserCurves(link().firmwareVersion))
    {
        buttonEditCurves.setEnabled(false);
        buttonEditCurves.setTooltip(TRANS("Please update the device firmware to enable curves"));
    }
    else
    {
        buttonEditCurves.setEnabled(true);
        buttonEditCurves.setTooltip(TRANS("This will open the curves editor"));
    }
    curvesPanel->createUiFromSelectedProduct();
}

void Mapper::enableDisableCurvesUi(int mode)
{
    const bool usable = mode != 1 && link().isConnected();
    buttonEditCurves.setEnabled(usable && !FirmwareGates::refusesUserCurves(link().firmwareVersion));
    curvesPanel->enableDisableAllUi(usable);
}

void Mapper::showHideVelocityCurvesPanel()
{
    if (curvesPanel->isVisible())
    {
        hideVelocityCurvesPanel();
        return;
    }
    auto& mc = link();
    const int product = mc.getSelectedProduct();
    if (!mc.areUserCurvesRead() && FirmwareGates::hasUserCurves(mc.firmwareVersion) &&
        product != ProductCatalogue::kBootloader && product != ProductCatalogue::kNone)
    {
        mc.setUserCurvesRead(true);
        readCurvesWhenLinkIdle();
    }
    curvesPanel->setVisible(true);
    curvesPanel->toFront(false);
    buttonEditCurves.setButtonText(TRANS("Close curve editor"));
    repaint();
}

void Mapper::hideVelocityCurvesPanel()
{
    curvesPanel->setVisible(false);
    buttonEditCurves.setButtonText(TRANS("Edit curves"));
}

bool Mapper::isVelocityCurvesPanelShown() const
{
    return curvesPanel->isVisible();
}

void Mapper::readCurvesWhenLinkIdle()
{
    auto& mc = link();
    if (!mc.areUserCurvesRead())
        return; // the connection ended meanwhile; the next one reads again
    // A read started now would also read whatever other page's edit is queued, or, behind a write
    // that is still going out, be sent as a write of the curves: it waits until the link is idle.
    if (mc.isWaitingForAnswer() || mc.getNextSettingIndexToReadWrite() != kQueueEmpty)
    {
        juce::Component::SafePointer<Mapper> safe(this);
        delayedCalls.call(curvesReadPollMs,
                          [safe]
                          {
                              if (safe != nullptr)
                                  safe->readCurvesWhenLinkIdle();
                          });
        return;
    }
    curvesPanel->readWriteCompleteVelocityFromConnectedDevice(Read);
}

void Mapper::settingExchangeStarted(uint8_t type, uint8_t category, uint8_t index)
{
    if (category == SettingCategory::UserCurves)
        curvesPanel->curveExchangeStarted(type, index);
}

void Mapper::settingBlockApplied(uint8_t type, uint8_t category, uint8_t index)
{
    if (category == SettingCategory::UserCurves)
        curvesPanel->curveBlockApplied(type, index);
    else if (category == SettingCategory::PresetSetting) // the current preset may be another
        updateUiFromImage();
    else if (category == SettingCategory::Mapper && type == Read)
        if (auto* editor = getMapperObject(index))
        {
            editor->updateUiFromMapperStruct();
            tabs.getTabbedButtonBar().repaint();
        }
}
