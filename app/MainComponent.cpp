/*
 * Builds the main content: tab pages from PageTable, the preset bar, two global buttons, status
 * labels and a logo. It installs LookAndFeelCustom as the default and links itself to the
 * MidiController singleton before starting device scanning and a version check. Background threads
 * report back through postMessageExternal, and the mailbox delivers those messages to
 * handleMessage on the message thread. A properties file stores global and per-serial-number
 * values. The destructor tears these down in a set order, ending with the controller's deletion.
 */
#include "app/MainComponent.h"

#include "BinaryData.h"
#include "app/Application.h"
#include "app/LookAndFeelCustom.h"
#include "app/PageTable.h"
#include "device/core/MidiController.h"
#include "device/ui/Settings.h"
#include "firmware/ui/Upgrader.h"
#include "firmware/core/OnlineThreads.h"
#include "options/ui/Presets.h"
#include "ports/ui/FullMapWindow.h"
#include "ports/ui/RouterMidi.h"
#include "processors/ui/Filter.h"
#include "processors/ui/Mapper.h"

namespace
{
const juce::Colour kBackground{0xFF323E44};
const juce::Colour kTabColour = juce::Colours::lightgrey;
const juce::Colour kButtonColour = juce::Colours::coral;

juce::Font regularFont(float height)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", height);
}
} // namespace

MainComponent::MainComponent()
{
    setComponentID("MainComponent");
    // The mailbox is created first and closed first in the destructor, before the threads and
    // pages it reports to are released.
    mailbox = MessageMailbox::create(*this);

    // There is no parent component, and tips appear after 700 ms.
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    lookAndFeel = std::make_unique<LookAndFeelCustom>();
    // This opens the default properties file from getPropertiesOptions; usePropertiesFile can
    // later replace it with another file.
    properties = std::make_unique<juce::PropertiesFile>(getPropertiesOptions());

    setUpLabels();

    tabs.setComponentID("mainTabs");
    tabs.setTabBarDepth(30);
    for (const auto& row : PageTable::rows())
    {
        // Rows without a factory still get a tab, but an empty one. Only tabs that hold a page own
        // it and delete it.
        auto* page = row.create != nullptr ? row.create(*this) : nullptr;
        tabs.addTab(TRANS(row.tabName), kTabColour, page, page != nullptr);
    }
    // This index is set before unoffered tabs are removed below.
    tabs.setCurrentTabIndex(2);
    addAndMakeVisible(tabs);
    // The mapper tabs of mappers with inputs carry the active marker.
    lookAndFeel->isActiveMapperTab = [this](juce::TabBarButton& button)
    {
        // The mapper page is looked up on every paint, so the marker disappears once the page is
        // no longer among the tabs.
        auto* mapper = getMapperClassPointer();
        return mapper != nullptr && mapper->isActiveMapperTab(button);
    };

    setUpButtons();

    presets = std::make_unique<Presets>(this);
    addAndMakeVisible(*presets);
    logo = juce::ImageCache::getFromMemory(BinaryData::orvLogo_png, BinaryData::orvLogo_pngSize);

    auto* mc = MidiController::getInstance();
    // Pages that are not offered (the LFO, the audio router) go again.
    const auto rows = PageTable::rows();
    // Tab i matches row i because every row was added in order above. Walking backwards keeps the
    // indices of rows still to be checked valid as tabs are removed.
    for (int i = (int)rows.size() - 1; i >= 0; --i)
        if (!rows[(size_t)i].offered)
            tabs.removeTab(i);

    lookAndFeel->setMainComponent(this);
    // The pages, and any bar marking they do, are built before this default is installed.
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());

    // The reset button, the full-settings button and the preset controls start disabled.
    presets->initDefault(false);
    buttonReset.setEnabled(false);
    buttonViewFullSettings.setEnabled(false);
    presets->enableDisableAllUi(false);

    fullSettingsWindow = nullptr;
    setSize(800, 600);
    fwDownloadThread = nullptr;
    appVersionThread = nullptr;
    deviceReportThread = nullptr;

    // The controller learns of this component before initMidiController runs.
    mc->setMainComponent(this);
    mc->initMidiController();

    versionLabel.setText(TRANS("Version") + " " + lumaHostAppApplication::kAppVersion,
                         juce::dontSendNotification);

    restartScanningDevices();
    checkNewAppVersion(mc->getAppVersionsUrl(), 2);
}

MainComponent::~MainComponent()
{
    // The teardown order matters. The mailbox and timer stop first, then the threads go, and
    // unsaved properties are written. Windows, presets and pages are destroyed while the
    // look-and-feel is still installed.
    mailbox->close();
    stopTimer();
    fwDownloadThread = nullptr;
    appVersionThread = nullptr;
    deviceReportThread = nullptr;
    if (properties != nullptr)
    {
        properties->saveIfNeeded();
        properties = nullptr;
    }
    fullSettingsWindow = nullptr;
    presets = nullptr;
    tabs.clearTabs();
    tooltipWindow = nullptr;
    // Clearing the default before the owned lookAndFeel member is destroyed leaves no default
    // pointer dangling.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    if (auto* mc = MidiController::getInstanceWithoutCreating())
        mc->setMainComponent(nullptr);
    // The controller lives only as long as this component, even though MainWindow created it
    // earlier.
    MidiController::deleteInstance();
}

void MainComponent::setUpLabels()
{
    statusLabel.setComponentID("status");
    statusLabel.setFont(regularFont(15.0f));
    statusLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(statusLabel);

    usbInfoLabel.setComponentID("usbInfoLabel");
    usbInfoLabel.setFont(regularFont(14.5f).withExtraKerningFactor(-0.023f));
    usbInfoLabel.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(usbInfoLabel);

    versionLabel.setComponentID("versionLabel");
    versionLabel.setFont(regularFont(13.0f));
    versionLabel.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(versionLabel);
}

void MainComponent::setUpButtons()
{
    buttonReset.setComponentID("buttonReset");
    buttonReset.setButtonText(TRANS("Reset all to factory defaults"));
    buttonReset.setTooltip(TRANS("This will reset the entire product settings to their default values "));
    buttonReset.setColour(juce::TextButton::buttonColourId, kButtonColour);
    buttonReset.addListener(this);
    addAndMakeVisible(buttonReset);

    buttonViewFullSettings.setComponentID("buttonViewFullSettings");
    buttonViewFullSettings.setButtonText(TRANS("View full settings"));
    buttonViewFullSettings.setTooltip(TRANS("This will show a summary of all settings"));
    buttonViewFullSettings.setColour(juce::TextButton::buttonColourId, kButtonColour);
    buttonViewFullSettings.addListener(this);
    addAndMakeVisible(buttonViewFullSettings);
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
    if (logo.isValid())
    {
        const float w = (float)getWidth() * 0.15f;
        const float h = (float)getHeight() * 0.1067f;
        // The logo box is 15% of the width and 10.67% of the height, centred at 87.5% of the width
        // and touching the bottom edge.
        const juce::Rectangle<float> box((float)getWidth() * 0.875f - w / 2.0f, (float)getHeight() - h, w, h);
        g.drawImage(logo, box, juce::RectanglePlacement::centred);
    }
}

void MainComponent::resized()
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    auto px = [](float v) { return juce::roundToInt(v); };

    // All positions are fractions of the current size. At 800x600, the tabs take the top 450
    // pixels.
    tabs.setBounds(0, 0, getWidth(), px(h * 0.75f));
    usbInfoLabel.setBounds(14, px(h * 0.7667f), px(w * 0.3125f), px(h * 0.1933f));
    versionLabel.setBounds(14, getHeight() - 24, 120, 24);
    statusLabel.setBounds((getWidth() - 456) / 2, getHeight() - 24, 456, 24);

    const int presetsW = px(w * 0.195f);
    // At 800x600, this gives a width of 156 centred on 701, so x is 623.
    presets->setBounds(px(w * 0.8762f) - presetsW / 2, px(h * 0.7667f), presetsW, px(h * 0.125f));

    // The two global buttons, stacked left of the preset bar.
    const int buttonW = px(w * 0.2f);
    const int buttonH = px(h * 0.055f);
    // At 800x600, the buttons are 160x33 at x 623 - 160 - 16 = 447, with y 464 and 509.
    const int buttonX = presets->getX() - buttonW - px(w * 0.02f);
    buttonViewFullSettings.setBounds(buttonX, px(h * 0.7733f), buttonW, buttonH);
    buttonReset.setBounds(buttonX, px(h * 0.8483f), buttonW, buttonH);
}

void MainComponent::buttonClicked(juce::Button* button)
{
    if (button == &buttonReset)
    {
        auto* mc = MidiController::getInstance();
        // Default settings are initialised before the factory reset is requested from the
        // controller.
        mc->initDefaultSettings(false, true);
        mc->resetAllToFactoryDefaults();
    }
    else if (button == &buttonViewFullSettings)
    {
        showHideFullSettings();
    }
}

// ---- Pages ------------------------------------------------------------------------------------

juce::Component* MainComponent::findPage(const juce::String& key) const
{
    // Pages are matched by component name and the first match wins. Empty tabs are skipped, and
    // removed or unoffered pages give null.
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (auto* c = tabs.getTabContentComponent(i); c != nullptr && c->getName() == key)
            return c;
    return nullptr;
}

PageProtocol* MainComponent::getPage(const juce::String& key) const
{
    return dynamic_cast<PageProtocol*>(findPage(key));
}

Filter* MainComponent::getFilterClassPointer() const
{
    return dynamic_cast<Filter*>(findPage("Filter"));
}

// The page classes Mapper and Lfo share their names with settings categories, hence "class".
Mapper* MainComponent::getMapperClassPointer() const
{
    return dynamic_cast<Mapper*>(findPage("Mapper"));
}

RouterMidi* MainComponent::getRouterMidiClassPointer() const
{
    return dynamic_cast<RouterMidi*>(findPage("RouterMidi"));
}

Upgrader* MainComponent::getUpgraderClassPointer() const
{
    return dynamic_cast<Upgrader*>(findPage("Upgrader"));
}

Settings* MainComponent::getSettingsClassPointer() const
{
    return dynamic_cast<Settings*>(findPage("Settings"));
}

void MainComponent::setCurrentSelectedTabIdx(int index, bool notify)
{
    // Any out-of-range index, negative or too large, selects the first tab instead.
    if (index < 0 || index >= tabs.getNumTabs())
        index = 0;
    tabs.setCurrentTabIndex(index, notify);
}

int MainComponent::getCurrentSelectedTabIdx() const
{
    return tabs.getCurrentTabIndex();
}

// ---- Properties file --------------------------------------------------------------------------

juce::PropertiesFile::Options MainComponent::getPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "QzMidi Tools";
    options.folderName = "ORV Pro";
    options.filenameSuffix = ".qzProperties";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void MainComponent::usePropertiesFile(const juce::File& file)
{
    properties = std::make_unique<juce::PropertiesFile>(file, getPropertiesOptions());
}

juce::String MainComponent::getPropertyValueForSerialNumber(const juce::String& serial,
                                                            const juce::String& name)
{
    // Every accessor does nothing when no valid file is open: getters return an empty string or
    // array, and setters and removers return false.
    if (properties == nullptr || !properties->isValidFile())
        return {};
    // Per-device keys join serial and name with "::", so serial "A1" and name "preset" give
    // "A1::preset".
    return properties->getValue(serial + "::" + name, {});
}

bool MainComponent::setPropertyForSerialNumber(const juce::String& serial, const juce::String& name,
                                               const juce::String& value)
{
    if (properties == nullptr || !properties->isValidFile())
        return false;
    properties->setValue(serial + "::" + name, value);
    // Setters only mark the file as dirty, and saveIfNeeded in the destructor writes it.
    properties->setNeedsToBeSaved(true);
    return true;
}

bool MainComponent::removePropertyForSerialNumber(const juce::String& serial, const juce::String& name)
{
    const auto key = serial + "::" + name;
    // A missing key returns false without touching the file.
    if (properties == nullptr || !properties->isValidFile() || !properties->containsKey(key))
        return false;
    properties->removeValue(key);
    properties->setNeedsToBeSaved(true);
    // Unlike removePropertyValue, this remover writes the file at once.
    properties->saveIfNeeded();
    return true;
}

juce::String MainComponent::getPropertyValue(const juce::String& name)
{
    if (properties == nullptr || !properties->isValidFile())
        return {};
    return properties->getValue(name, {});
}

bool MainComponent::setPropertyValue(const juce::String& name, const juce::String& value)
{
    if (properties == nullptr || !properties->isValidFile())
        return false;
    properties->setValue(name, value);
    properties->setNeedsToBeSaved(true);
    return true;
}

juce::StringArray MainComponent::getPropertyKeys()
{
    if (properties == nullptr || !properties->isValidFile())
        return {};
    return properties->getAllProperties().getAllKeys();
}

bool MainComponent::removePropertyValue(const juce::String& name)
{
    if (properties == nullptr || !properties->isValidFile() || !properties->containsKey(name))
        return false;
    properties->removeValue(name);
    properties->setNeedsToBeSaved(true);
    return true;
}

// ---- Messages ---------------------------------------------------------------------------------

void MainComponent::postMessageExternal(int code, const juce::String& text, const FwFileModel& fwFile,
                                        const AppVersionModel& appVersion)
{
    // Threads call this to hand results to the message thread, where handleMessage receives them.
    mailbox->post(new AsyncMessageCallBacks(code, text, fwFile, appVersion));
}

void MainComponent::handleMessage(const juce::Message& message)
{
    // The lock is taken before dispatch. Messages of any other type, and unknown codes, are
    // ignored.
    const juce::MessageManagerLock mml;
    const auto* m = dynamic_cast<const AsyncMessageCallBacks*>(&message);
    if (m == nullptr)
        return;
    switch (m->code)
    {
    case FirmwareCatalogueReceived:
        fileDownloadThreadCallBackFwFilesJson(m->fwFile);
        break;
    case FirmwareFileReceived:
        fileDownloadThreadCallBackFwFileHex(m->text);
        break;
    case AppVersionReceived:
        appDownloadThreadCallBackAppVersionJson(m->appVersion);
        break;
    default:
        break;
    }
}

void MainComponent::showAlert(bool warning, const juce::String& title, const juce::String& text,
                              std::function<void()> onClosed)
{
    // When an interceptor is set, no box is shown. The interceptor gets the untranslated title and
    // text, and onClosed runs immediately.
    if (alertInterceptor)
    {
        alertInterceptor(warning, title, text);
        if (onClosed)
            onClosed();
        return;
    }
    // Title and text are translated here, so callers pass untranslated strings.
    const auto options = juce::MessageBoxOptions()
                             .withIconType(warning ? juce::MessageBoxIconType::WarningIcon
                                                   : juce::MessageBoxIconType::InfoIcon)
                             .withTitle(TRANS(title))
                             .withMessage(TRANS(text))
                             .withButton(TRANS("OK"))
                             .withAssociatedComponent(this);
    // The call returns at once, and onClosed runs only after the user dismisses the box.
    juce::NativeMessageBox::showAsync(options,
                                      [onClosed](int)
                                      {
                                          if (onClosed)
                                              onClosed();
                                      });
}

// ---- Summary window and closing ---------------------------------------------------------------

void MainComponent::showHideFullSettings()
{
    // An existing window with content is only shown or hidden, and is never rebuilt.
    if (fullSettingsWindow != nullptr && fullSettingsWindow->getContentComponent() != nullptr)
    {
        fullSettingsWindow->setVisible(!fullSettingsWindow->isVisible());
        return;
    }
    fullSettingsWindow =
        std::make_unique<FullMapWindow>("",
                                        juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(
                                            juce::ResizableWindow::backgroundColourId),
                                        juce::DocumentWindow::allButtons, this);
    juce::Rectangle<int> area(0, 0, 1280, 1024);
    // A 1280x1024 area is the fallback when there is no primary display.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    fullSettingsWindow->setBounds(
        juce::Rectangle<int>(1120, 620).withCentre(area.getCentre()).translated(100, 100));
    fullSettingsWindow->setOpaque(true);
    fullSettingsWindow->setVisible(true);
    // This flag is set only when the window is first created, not when it is toggled.
    fullSettingsShown = true;
}

void MainComponent::closeButtonPressed()
{
    // A nonzero result skips the delay and prompts to save presets at once.
    if (MidiController::getInstance()->sendStopReportingSysexs() != 0)
    {
        presets->promptToSaveModifiedPresetsToFiles(true);
        return;
    }
    // Give the product time to receive the stop message before the ports close.
    juce::Component::SafePointer<MainComponent> safe(this);
    delayedCalls.call(closeAfterStopReportsDelayMs,
                      [safe]
                      {
                          // The SafePointer check skips the prompt if this component was destroyed
                          // during the delay.
                          if (safe != nullptr && safe->presets != nullptr)
                              safe->presets->promptToSaveModifiedPresetsToFiles(true);
                      });
}
