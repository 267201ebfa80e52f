/*
 * Frames the router tab: a bar of three buttons above a viewport that scrolls the routing list
 * vertically. The tab owns the list and shows it in the viewport without giving it up, so the
 * destructor detaches it. Product changes, enabling and button clicks are passed to the list,
 * which does the routing work. The tab itself lays out the bar and decides which buttons can be
 * used.
 */
#include "ports/ui/RouterCommon.h"

namespace
{
const juce::Colour kBackground(0xFF323E44);
constexpr int kButtonBarHeight = 40;
} // namespace

RouterCommon::RouterCommon(PageHost* pageHost, std::unique_ptr<RouterListCommon> matrix)
    : EditingPage(
          pageHost,
          {SettingCategory::Router, SettingCategory::UsbDevPorts, SettingCategory::UsbPortReservation},
          kWriteDelayMs),
      list(std::move(matrix))
{
    buttonReset.setButtonText(TRANS("Reset router"));
    buttonReset.setComponentID("buttonReset");
    buttonReset.setTooltip(TRANS("Reset all routers to their default values and update device"));
    buttonClear.setButtonText(TRANS("Clear router"));
    buttonClear.setComponentID("buttonClear");
    buttonClear.setTooltip(TRANS("Clear all routing "));
    buttonPortReservation.setComponentID("buttonPortReservation");
    for (auto* b : {&buttonReset, &buttonClear, &buttonPortReservation})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    viewport.setComponentID("routerViewport");
    viewport.setViewedComponent(list.get(), false);
    viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport);
    setSize(800, 448);
    createUiFromSelectedProduct();
    // Starts in mode 1, in which reset, clear, the reservation button and all matrix editing stay
    // off.
    enableDisableAllUi(1);
}

RouterCommon::~RouterCommon()
{
    // The viewport does not own the list, so it is detached before the members are destroyed.
    viewport.setViewedComponent(nullptr, false);
}

void RouterCommon::createUiFromSelectedProduct()
{
    const bool reservations = FirmwareGates::hasUsbPortReservation(link().firmwareVersion);
    buttonPortReservation.setTooltip(reservations ? TRANS("Define USB devices ports reservation")
                                                  : TRANS("Define USB devices ports reservation\n\nPlease "
                                                          "update the firmware to enable this feature"));
    setTitleOnPortReservationButton({});
    list->createUiFromSelectedProduct();
}

void RouterCommon::enableDisableAllUi(int mode)
{
    EditingPage::enableDisableAllUi(mode);
    const bool connected = link().isConnected();
    // Only mode 0 allows reset and clear. Any mode other than 0 or 1 still enables the reservation
    // button and the list's host side, but not its non-host outputs.
    buttonReset.setEnabled(mode == 0 && connected);
    buttonClear.setEnabled(mode == 0 && connected);
    enableDisablePortReservationButton(mode != 1 && connected &&
                                       FirmwareGates::hasUsbPortReservation(link().firmwareVersion));
    list->enableDisableAllUi(mode != 1 && connected, mode == 0 && connected);
}

void RouterCommon::setTitleOnPortReservationButton(const juce::String& title)
{
    if (title.isNotEmpty())
        buttonPortReservation.setButtonText(title);
    else
        buttonPortReservation.setButtonText(link().hasUsbCHostPorts()
                                                ? TRANS("USB-C Host Ports reservation")
                                                : TRANS("USB-A Host Ports reservation"));
}

void RouterCommon::enableDisablePortReservationButton(bool enable)
{
    buttonPortReservation.setEnabled(enable);
}

void RouterCommon::scrollViewPortRouterListTo(int x, int y)
{
    viewport.setViewPosition(x, y);
}

void RouterCommon::buttonClicked(juce::Button* b)
{
    if (b == &buttonReset)
        list->initDefault(true, false);
    else if (b == &buttonClear)
        list->clearRouter(true, false);
    else if (b == &buttonPortReservation)
        list->showHideUsbPortsReservation();
}

void RouterCommon::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}

void RouterCommon::resized()
{
    auto area = getLocalBounds();
    auto bar = area.removeFromTop(kButtonBarHeight).reduced(8, 6);
    buttonReset.setBounds(bar.removeFromLeft(130));
    bar.removeFromLeft(8);
    buttonClear.setBounds(bar.removeFromLeft(130));
    buttonPortReservation.setBounds(bar.removeFromRight(240));
    viewport.setBounds(area);
    // The list is never narrower than 640 px: a 900 px tab gives it 900 minus the scrollbar
    // thickness. A width change rebuilds it because its columns depend on width.
    const int width = std::max(area.getWidth() - viewport.getScrollBarThickness(), 640);
    if (list->getWidth() != width)
    {
        list->setSize(width, list->getHeight());
        list->createUiFromSelectedProduct();
    }
}
