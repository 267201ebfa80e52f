/*
 * Firmware-upgrade page: a manual-update group, a restore button, and a progress bar with a note.
 * A checkbox enables the load and start buttons. A chosen file or a downloaded text is parsed by
 * HexFileParser into the MidiController singleton's firmware, and then the parent MainComponent
 * starts the upgrade. The parser is given this object and calls back into it for the selected
 * product, status text and the product-mismatch warning. During programming the parent is expected
 * to call upgradeStarted, showUpgradeProgress and upgradeEnded.
 */
#include "firmware/ui/Upgrader.h"

#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "firmware/core/HexFileParser.h"

// parent may be null, and every use below checks it first.
Upgrader::Upgrader(MainComponent* p) : parent(p)
{
    setName("Upgrader");
    setComponentID("Upgrader");

    groupManual.setComponentID("groupManualUpdate");
    groupManual.setText(TRANS("Manual update"));
    addAndMakeVisible(groupManual);

    buttonLoad.setComponentID("buttonLoadFirmware");
    buttonLoad.setButtonText(TRANS("Load firmware"));
    buttonLoad.setTooltip(TRANS("Click to load a firmware file from your disk"));
    buttonLoad.addListener(this);
    addAndMakeVisible(buttonLoad);

    buttonStart.setComponentID("buttonStartUpgrade");
    buttonStart.setButtonText(TRANS("Start upgrade"));
    buttonStart.setTooltip(TRANS("Click to start upgrading firmware from a previoulsy loaded file"));
    buttonStart.addListener(this);
    addAndMakeVisible(buttonStart);

    toggleManual.setComponentID("manualUpdate");
    toggleManual.setButtonText(TRANS("Manual update"));
    toggleManual.setTooltip(
        TRANS("Check this box to enable upgrading the connected device with a firmware file\n\n"
              "The software automatically checks for new firmware, but you may want to use a "
              "firmware file provided by ORV, as a beta tester"));
    toggleManual.addListener(this);
    addAndMakeVisible(toggleManual);

    buttonRestore.setComponentID("buttonRestoreFirmware");
    buttonRestore.setTooltip(TRANS("Click to restore official firmware"));
    buttonRestore.addListener(this);
    addAndMakeVisible(buttonRestore);

    progressBar.setComponentID("upgradeProgress");
    progressBar.setPercentageDisplay(false);
    // Added hidden: the bar and the note appear only once an upgrade starts.
    addChildComponent(progressBar);

    upgradeNote.setComponentID("upgradeNote");
    upgradeNote.setJustificationType(juce::Justification::centred);
    upgradeNote.setFont(juce::Font(15.0f, juce::Font::bold));
    addChildComponent(upgradeNote);

    enableDisableRestoreFwButton(false);
    // Mode 1 disables both manual buttons whatever the checkbox shows.
    updateManualButton(1);
    setSize(800, 448);
}

Upgrader::~Upgrader() = default;

void Upgrader::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF323E44));
}

void Upgrader::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int buttonW = 160, buttonH = 28;
    // Everything is centred. At the default 800 by 448 the group starts at x 210, y 154 and is 380
    // wide.
    groupManual.setBounds(w / 2 - buttonW - 30, h / 2 - 70, 2 * buttonW + 60, 120);
    toggleManual.setBounds(w / 2 - buttonW, h / 2 - 45, 2 * buttonW, 24);
    buttonLoad.setBounds(w / 2 - buttonW - 10, h / 2, buttonW, buttonH);
    buttonStart.setBounds(w / 2 + 10, h / 2, buttonW, buttonH);
    buttonRestore.setBounds(w / 2 - 130, h / 2 + 80, 260, buttonH);
    // Progress and the disconnect note above the manual group, where they are seen first.
    const int barW = juce::jmin(w - 40, 460);
    // At 448 high the note sits at y 54 and the bar at y 88. The jmax floors keep both on screen
    // in short windows.
    upgradeNote.setBounds(w / 2 - barW / 2, juce::jmax(4, h / 2 - 170), barW, 24);
    progressBar.setBounds(w / 2 - barW / 2, juce::jmax(32, h / 2 - 136), barW, 26);
}

void Upgrader::buttonClicked(juce::Button* button)
{
    if (button == &buttonLoad)
    {
        loadFwFromFile();
    }
    else if (button == &buttonStart)
    {
        if (parent != nullptr)
        {
            parent->setUserStartedUpgrade(true);
            parent->startFwUpgrade();
        }
    }
    else if (button == &toggleManual)
    {
        // Checked passes mode 0, which enables Load, and enables Start only if firmware is already
        // loaded. Unchecked disables both either way.
        updateManualButton(toggleManual.getToggleState() ? 0 : 1);
    }
    else if (button == &buttonRestore)
    {
        restoreOfficialFirmware();
    }
}

void Upgrader::postStatus(const juce::String& text)
{
    // Every status line goes through the controller singleton, not through this page.
    MidiController::getInstance()->postMessageExternal(Status, text);
}

int Upgrader::fileChooserFlags()
{
    // The name box is read-only: only a file that exists can be chosen.
    return juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
           juce::FileBrowserComponent::filenameBoxIsReadOnly;
}

void Upgrader::loadFwFromFile()
{
    fileChooser = std::make_unique<juce::FileChooser>(TRANS("Choose a firmware Hex file..."),
                                                      juce::File::getCurrentWorkingDirectory(), "*", true);
    juce::Component::SafePointer<Upgrader> safe(this);
    // The chooser answers later. The SafePointer drops the answer if this page has been deleted
    // meanwhile, and an empty URL result is ignored.
    fileChooser->launchAsync(fileChooserFlags(),
                             [safe](const juce::FileChooser& chooser)
                             {
                                 if (safe != nullptr && chooser.getURLResult().toString(false).isNotEmpty())
                                     safe->fileSelected(chooser.getURLResult().toString(false));
                             });
}

void Upgrader::fileSelected(const juce::String& url)
{
    if (url.isEmpty())
        return;
    // The parser writes into the controller's firmware and uses this page for its callbacks.
    HexFileParser parser(MidiController::getInstance()->firmware, *this);
    const auto error = parser.parseFirmwareFromHexFile(url);
    if (error.isEmpty())
    {
        postStatus("Firmware file successfully loaded");
        enableDisableFwUpgradeButton(true);
        return;
    }
    enableDisableFwUpgradeButton(false);
    // Errors starting with "Error 9" only disable Start. They get no status line and no alert.
    if (!error.startsWith("Error 9"))
    {
        postStatus("Error while parsing firmware file : " + error);
        MidiController::getInstance()->displayAlertWithText("Error while parsing firmware file : " + error,
                                                            false, false);
    }
}

juce::String Upgrader::autoStartFwUpgradeFromHexFileString(const juce::String& text)
{
    HexFileParser parser(MidiController::getInstance()->firmware, *this);
    const auto error = parser.parseFirmwareFromHexString(text);
    if (error.isNotEmpty())
    {
        postStatus("Error while parsing firmware file : " + error);
        enableDisableFwUpgradeButton(false);
        return error;
    }
    postStatus("Firmware file successfully loaded");
    // Start stays disabled because the upgrade begins at once. The error text is returned so the
    // caller can report it.
    enableDisableFwUpgradeButton(false);
    if (parent != nullptr)
    {
        parent->setUserStartedUpgrade(true);
        parent->startFwUpgrade();
    }
    return {};
}

int Upgrader::getProductIdForSelectedProduct() const
{
    return MidiController::getInstance()->getProductIdForSelectedProduct();
}

bool Upgrader::isSelectedProductConnected() const
{
    return MidiController::getInstance()->isConnected();
}

void Upgrader::changeSelectedProduct(int productId)
{
    // Also sets the window of the image being parsed: it is the controller's own.
    MidiController::getInstance()->changeSelectedProduct(productId);
}

void Upgrader::postStatusText(const juce::String& text)
{
    postStatus(text);
}

void Upgrader::showProductMismatchWarning(const ProductMismatchWarning& warning,
                                          std::function<void(int result)> onClosed)
{
    // The answer may come after the window or the controller went away: then it is dropped.
    juce::Component::SafePointer<Upgrader> safe(this);
    auto* owner = MidiController::getInstance();
    // owner is compared with the current instance, so an answer arriving after the controller was
    // destroyed or replaced is dropped.
    auto answer = [safe, owner, onClosed = std::move(onClosed)](int result)
    {
        if (safe != nullptr && MidiController::getInstanceWithoutCreating() == owner && onClosed)
            onClosed(result);
    };
    // When the parent provides an interceptor, it replaces the modal box and receives the same
    // answer callback.
    if (parent != nullptr && parent->optionBoxInterceptor)
    {
        parent->optionBoxInterceptor(TRANS(warning.title), TRANS(warning.message),
                                     TRANS(warning.upgradeButtonText), TRANS(warning.cancelButtonText),
                                     std::move(answer));
        return;
    }
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, TRANS(warning.title),
                                       TRANS(warning.message), TRANS(warning.upgradeButtonText),
                                       TRANS(warning.cancelButtonText), this,
                                       juce::ModalCallbackFunction::create(std::move(answer)));
}

void Upgrader::upgradeStarted()
{
    // progress and barValue are reset so a new upgrade does not show the last one's figures.
    progress = barValue = 0.0;
    progressBar.setTextToDisplay(TRANS("Preparing the upgrade..."));
    progressBar.setVisible(true);
    upgradeNote.setText(TRANS("Firmware upgrade in progress: do not disconnect the device"),
                        juce::dontSendNotification);
    upgradeNote.setColour(juce::Label::textColourId, juce::Colours::orange);
    upgradeNote.setVisible(true);
}

void Upgrader::showUpgradeProgress(int rowsDone, int rowsTotal)
{
    // If the first progress report comes before upgradeStarted, the bar is made visible here.
    if (!progressBar.isVisible())
        upgradeStarted();
    // rowsDone is clamped to 0..rowsTotal: 120 of 100 becomes 100, giving progress 1.0 and
    // barValue 0.999. A total of zero or less gives 0 and progress 0.
    rowsDone = juce::jlimit(0, juce::jmax(0, rowsTotal), rowsDone);
    progress = rowsTotal > 0 ? (double)rowsDone / (double)rowsTotal : 0.0;
    barValue = juce::jmin(progress, 0.999);
    progressBar.setTextToDisplay(TRANS("Programming") + " " + juce::String(rowsDone) + " / " +
                                 juce::String(rowsTotal) + " " + TRANS("rows"));
}

void Upgrader::upgradeEnded(bool success)
{
    if (success)
    {
        // Nothing left to watch: the note says what to do next.
        progress = 1.0;
        // barValue stays at 0.999 here too, matching the cap in showUpgradeProgress.
        barValue = 0.999;
        progressBar.setTextToDisplay(TRANS("Upgrade finished"));
        upgradeNote.setText(TRANS("Upgrade finished: it is now safe to disconnect the device"),
                            juce::dontSendNotification);
        upgradeNote.setColour(juce::Label::textColourId, juce::Colours::lightgreen);
    }
    else
    {
        progressBar.setTextToDisplay(TRANS("Upgrade stopped"));
        upgradeNote.setText(TRANS("Upgrade stopped: it is now safe to disconnect the device"),
                            juce::dontSendNotification);
        upgradeNote.setColour(juce::Label::textColourId, juce::Colours::orange);
    }
    // On success the bar is hidden and only the green note remains. On failure the bar stays
    // visible with "Upgrade stopped".
    progressBar.setVisible(!success);
    upgradeNote.setVisible(true);
}

void Upgrader::updateManualButton(int mode)
{
    if (toggleManual.getToggleState())
    {
        // Start also needs a non-zero firmware size, so it stays disabled until a file has been
        // parsed.
        buttonLoad.setEnabled(mode != 1);
        buttonStart.setEnabled(mode != 1 && MidiController::getInstance()->fwSize != 0);
    }
    else
    {
        buttonLoad.setEnabled(false);
        buttonStart.setEnabled(false);
    }
}

void Upgrader::enableDisableFwUpgradeButton(bool enable)
{
    buttonStart.setEnabled(enable);
}

void Upgrader::enableDisableRestoreFwButton(bool enable)
{
    auto* mc = MidiController::getInstance();
    // Device beta is checked first, so when both are beta the button offers the device firmware.
    if (enable && mc->deviceFwIsBeta)
    {
        buttonRestore.setButtonText(TRANS("Restore official Device firmware"));
        buttonRestore.setEnabled(true);
    }
    else if (enable && mc->hostFwIsBeta)
    {
        buttonRestore.setButtonText(TRANS("Restore official Host firmware"));
        buttonRestore.setEnabled(true);
    }
    else
    {
        buttonRestore.setButtonText(TRANS("Restore official firmware"));
        buttonRestore.setEnabled(false);
    }
}

void Upgrader::enableDisableAllUi(int mode)
{
    uiMode = mode;
    const int product = MidiController::getInstance()->getSelectedProduct();
    // The restore button is enabled only in mode 0 with a product selected, and then only if one
    // of the beta flags holds.
    enableDisableRestoreFwButton(mode == 0 && product != ProductCatalogue::kNone);
    updateManualButton(mode);
}

void Upgrader::restoreOfficialFirmware()
{
    auto* mc = MidiController::getInstance();
    if (parent == nullptr)
        return;
    // The flag is set on the parent before either branch runs.
    parent->restoreOfficialFirmware = true;
    // Host beta is handled first here. For device beta, a main product makes the controller switch
    // product, while a device-side product fetches the catalogue.
    if (mc->hostFwIsBeta)
    {
        parent->getNewFwFiles(1, mc->getSelectedProduct(), mc->getFirmwareCatalogueUrl(), 0);
    }
    else if (mc->deviceFwIsBeta)
    {
        if (ProductCatalogue::isMainProduct(mc->getSelectedProduct()))
            mc->switchQzToObriProduct();
        else if (ProductCatalogue::isDeviceSideProduct(mc->getSelectedProduct()))
            parent->getNewFwFiles(1, mc->getSelectedProduct(), mc->getFirmwareCatalogueUrl(), 0);
    }
}
