/*
 * Edits the connected product's user velocity curves, which live in the shared snvSettings of the
 * device link, and keeps them in step with the product. Controls are laid out on a fixed nominal
 * grid that resized() scales, with the drawing square kept on the right. A curve edit goes through
 * velocityCurveChangedAtIndex: it is checked against the last known product copy
 * (productCurves/productKnown), then queued, or held while a read is in flight, and a write timer
 * later sends what is pending. curveExchangeStarted and curveBlockApplied keep the product copy
 * current and put held edits back over freshly read words. File load and save run through an
 * asynchronous chooser or an injected interceptor, guarded by SafePointer.
 */
#include "processors/ui/VelocityCurvesClass.h"

#include "device/core/MidiController.h"
#include "device/ui/PageProtocol.h"
#include "processors/core/CurveFile.h"
#include "processors/core/CurveGrid.h"

#include <algorithm>

namespace
{
// Background fill and the 2-pixel outline drawn by paint().
const juce::Colour kPanelBackground(0xFF323E44);
const juce::Colour kPanelOutline(0xFF505050);

// Dereferences the singleton without a check, so every device access in this file requires a live
// MidiController instance.
MidiController& link()
{
    return *MidiController::getInstance();
}

// Nominal layout of the 796 x 400 panel; resized() scales it to the panel's size.
const juce::Rectangle<int> kCurveBox(24, 24, 260, 26);
const juce::Rectangle<int> kResetThis(24, 68, 260, 28);
const juce::Rectangle<int> kResetAll(24, 104, 260, 28);
const juce::Rectangle<int> kLoad(24, 156, 260, 28);
const juce::Rectangle<int> kSave(24, 192, 260, 28);
// buttonClear and toggleClearOnStart have no rectangle of their own; resized() offsets them from
// kResetAll and kGridLabel.
const juce::Rectangle<int> kGridLabel(24, 244, 92, 26);
const juce::Rectangle<int> kGridBox(124, 244, 80, 26);
const juce::Rectangle<int> kShiftHint(24, 300, 340, 22);
const juce::Rectangle<int> kCtrlHint(24, 326, 340, 22);
} // namespace

// The controls are set up, then the panel starts disabled until enableDisableAllUi, and every
// curve in the shared settings is reset without writing to the device.
VelocityCurvesClass::VelocityCurvesClass(PageHost* h) : host(h), gridSize(CurveGrid::kDefaultSize)
{
    setName("VelocityCurves");
    setComponentID("VelocityCurves");

    comboCurve.setComponentID("comboCurveIndex");
    comboCurve.setTextWhenNothingSelected(TRANS("Select a curve"));
    comboCurve.setTextWhenNoChoicesAvailable(TRANS("Select a curve"));
    comboCurve.setTooltip(TRANS("Curves:\n\nSelect here which user curve to edit"));
    comboCurve.addListener(this);
    addAndMakeVisible(comboCurve);

    // Table so the five buttons share one setup loop; texts go through TRANS when applied.
    const struct
    {
        juce::TextButton* button;
        const char* text;
        const char* tooltip;
    } buttons[] = {
        {&buttonResetAll, "Reset all to default", "Click to reset all curves to their default values"},
        {&buttonResetThis, "Reset this to default", "Click to reset the selected curve to default"},
        {&buttonLoad, "Load curve from file", "Load curve from text file"},
        {&buttonSave, "Save curve to file", "Save current curve to text file"},
        {&buttonClear, "Clear this curve", "Clear selected curve"},
    };
    for (const auto& b : buttons)
    {
        b.button->setComponentID(b.button->getName());
        b.button->setButtonText(TRANS(b.text));
        b.button->setTooltip(TRANS(b.tooltip));
        b.button->addListener(this);
        // Only the clear button is added hidden; the other four are visible from the start.
        if (b.button == &buttonClear)
            addChildComponent(*b.button);
        else
            addAndMakeVisible(*b.button);
    }

    comboGrid.setComponentID("comboGridSize");
    // Each item's ID is the grid size itself, while selection goes by item index through
    // CurveGrid's mapping.
    for (int size = CurveGrid::kMinSize; size <= CurveGrid::kMaxSize; ++size)
        comboGrid.addItem(juce::String(size), size);
    // dontSendNotification keeps comboBoxChanged from firing here, so the host property is not
    // written back during construction.
    comboGrid.setSelectedItemIndex(CurveGrid::itemIndexFromSize(gridSize), juce::dontSendNotification);
    comboGrid.setTooltip(TRANS("Select the grid size fot the curve drawing"));
    comboGrid.addListener(this);
    addAndMakeVisible(comboGrid);

    labelGrid.setComponentID("labelGridSize");
    labelGrid.setText(TRANS("Grid size"), juce::dontSendNotification);
    labelShiftHint.setComponentID("labelShiftHint");
    labelShiftHint.setText(TRANS("SHIFT + mouse to draw constant values"), juce::dontSendNotification);
    labelCtrlHint.setComponentID("labelCtrlHint");
    labelCtrlHint.setText(TRANS("CTRL + mouse to draw lines"), juce::dontSendNotification);
    for (auto* label : {&labelGrid, &labelShiftHint, &labelCtrlHint})
        addAndMakeVisible(*label);

    toggleClearOnStart.setComponentID("toggleClearOnStart");
    toggleClearOnStart.setButtonText(TRANS("Clear on start"));
    toggleClearOnStart.setTooltip(TRANS("Check to replace the whole curve when starting edition"));
    // Added hidden, like the two axis labels below.
    addChildComponent(toggleClearOnStart);
    labelAxisMin.setComponentID("labelAxisMin");
    labelAxisMin.setText("0", juce::dontSendNotification);
    labelAxisMax.setComponentID("labelAxisMax");
    labelAxisMax.setText("127", juce::dontSendNotification);
    addChildComponent(labelAxisMin);
    addChildComponent(labelAxisMax);

    addAndMakeVisible(drawComponent);

    setSize(kWidth, kHeight);
    setEnabled(false);
    // selectedOnly is false, so this does not depend on curveIndex, which no curve selection has
    // set yet.
    initDefault(false, false);
}

VelocityCurvesClass::~VelocityCurvesClass()
{
    // Stops the pending write delay so it cannot fire while the component is being destroyed.
    stopTimer();
}

// ---- Layout ---------------------------------------------------------------------------------------

void VelocityCurvesClass::paint(juce::Graphics& g)
{
    g.fillAll(kPanelBackground);
    g.setColour(kPanelOutline);
    g.drawRect(getLocalBounds(), 2);
}

void VelocityCurvesClass::resized()
{
    // Scale factors against the nominal size; for a panel twice the nominal size, sx = sy = 2 and
    // kCurveBox becomes (48, 48, 520, 52).
    const float sx = (float)getWidth() / (float)kWidth;
    const float sy = (float)getHeight() / (float)kHeight;
    auto scaled = [sx, sy](juce::Rectangle<int> r)
    {
        return juce::Rectangle<float>((float)r.getX() * sx, (float)r.getY() * sy, (float)r.getWidth() * sx,
                                      (float)r.getHeight() * sy)
            .toNearestInt();
    };
    comboCurve.setBounds(scaled(kCurveBox));
    buttonResetThis.setBounds(scaled(kResetThis));
    buttonResetAll.setBounds(scaled(kResetAll));
    buttonLoad.setBounds(scaled(kLoad));
    buttonSave.setBounds(scaled(kSave));
    labelGrid.setBounds(scaled(kGridLabel));
    comboGrid.setBounds(scaled(kGridBox));
    labelShiftHint.setBounds(scaled(kShiftHint));
    labelCtrlHint.setBounds(scaled(kCtrlHint));
    // The clear button sits 36 nominal units below the reset-all button, scaled vertically.
    buttonClear.setBounds(scaled(kResetAll).translated(0, juce::roundToInt(36.0f * sy)));
    toggleClearOnStart.setBounds(scaled(kGridLabel).translated(0, juce::roundToInt(30.0f * sy)));

    // The drawing keeps its square on the right, as tall as the panel allows.
    const int side = juce::jmax(64, juce::jmin(getHeight() - juce::roundToInt(16.0f * sy),
                                               getWidth() - juce::roundToInt(400.0f * sx)));
    // At the nominal 796 x 400 size, side = max(64, min(400 - 16, 796 - 400)) = 384, so x = 796 -
    // 384 - 32 = 380 and the square's top is (400 - 384) / 2 = 8.
    const int x = getWidth() - side - juce::roundToInt(32.0f * sx);
    drawComponent.setBounds(x, (getHeight() - side) / 2, side, side);
    // The axis labels sit inside the drawing's bottom-left and bottom-right corners, 24 x 16 each.
    labelAxisMin.setBounds(x, drawComponent.getBottom() - 16, 24, 16);
    labelAxisMax.setBounds(drawComponent.getRight() - 24, drawComponent.getBottom() - 16, 24, 16);
}

// ---- Page protocol --------------------------------------------------------------------------------

void VelocityCurvesClass::createUiFromSelectedProduct()
{
    // Restores the grid size stored in the host's property, leaving missing or odd values to
    // CurveGrid::sizeFromProperty.
    gridSize = CurveGrid::sizeFromProperty(getPropertyValueForCurveEditorGridSize());
    comboGrid.setSelectedItemIndex(CurveGrid::itemIndexFromSize(gridSize), juce::dontSendNotification);

    comboCurve.clear(juce::dontSendNotification);
    // Capped at the fixed capacity so indices never pass the userCurves, productCurves and
    // heldWords arrays, whatever count the device reports.
    const int count = std::min(link().getNbUserCurvesOfConnectedDevice(), (int)SnvCapacity::kUserCurves);
    for (int i = 0; i < count; ++i)
        comboCurve.addItem(TRANS("User curve %d").replace("%d", juce::String(i + 1)), i + 1);
    // A new product: no product copy is known and no held edits carry over.
    productKnown.fill(false);
    heldCurves.clear();
    // Firmware that refuses user curves gets no selection, so the drawing shows no curve.
    setCurveIndexSegmentIndex(FirmwareGates::refusesUserCurves(link().firmwareVersion) ? -1 : 0);
}

void VelocityCurvesClass::enableDisableAllUi(bool enabled)
{
    // Children and the panel are enabled only when asked and when the firmware does not refuse
    // user curves.
    const bool on = enabled && !FirmwareGates::refusesUserCurves(link().firmwareVersion);
    for (juce::Component* c : getChildren())
        c->setEnabled(on);
    setEnabled(on);
    repaint();
}

// Resets all curves (index -1) or only the selected one when it is valid, redraws and refreshes
// the host summary; a device write always sends the whole category, even for a single reset.
void VelocityCurvesClass::initDefault(bool writeToDevice, bool selectedOnly)
{
    auto& mc = link();
    if (!selectedOnly)
        VelocityCurve::resetToReference(mc.snvSettings, -1);
    else if (isCurveOfProduct(curveIndex))
        VelocityCurve::resetToReference(mc.snvSettings, curveIndex);
    drawCurve();
    refreshSummary();
    if (writeToDevice && FirmwareGates::hasUserCurves(mc.firmwareVersion))
        readWriteCompleteVelocityFromConnectedDevice(Write);
}

void VelocityCurvesClass::readWriteCompleteVelocityFromConnectedDevice(uint8_t command)
{
    auto& mc = link();
    if (!FirmwareGates::hasUserCurves(mc.firmwareVersion))
        return;
    // Write requested while a read is awaited: every curve is held instead of queued.
    if (command == Write && mc.isWaitingForAnswer() && mc.getLastCommandType() == Read)
    {
        // A read in flight would take queued curves along as reads, fetching the product's curves
        // over the ones to write: they wait for the timer.
        const int count = std::min(mc.getNbUserCurvesOfConnectedDevice(), (int)SnvCapacity::kUserCurves);
        for (int i = 0; i < count; ++i)
            holdCurve((uint8_t)i);
        startTimer(kWriteDelayMs);
        return;
    }
    // Queues every user curve, then starts the exchange with the matching status text.
    mc.queueWholeCategory(SettingCategory::UserCurves);
    mc.startQueuedExchange(command, command == Write ? TRANS("Writing curves settings...")
                                                     : TRANS("Reading curves settings..."));
}

// ---- Device link events -----------------------------------------------------------------------------

void VelocityCurvesClass::updateUserCurveForIndex(int index)
{
    // Only the selected curve is on screen, so other indices need no redraw.
    if (index == curveIndex)
        drawCurve();
}

void VelocityCurvesClass::curveExchangeStarted(uint8_t type, int index)
{
    // Snapshots the words being sent, so the product copy records exactly what was written even if
    // the user keeps drawing during the exchange.
    if (type == Write && index >= 0 && index < SnvCapacity::kUserCurves)
        std::copy(std::begin(link().snvSettings.userCurves[index]),
                  std::end(link().snvSettings.userCurves[index]), std::begin(sentCurves[index]));
}

void VelocityCurvesClass::curveBlockApplied(uint8_t type, int index)
{
    if (index < 0 || index >= SnvCapacity::kUserCurves)
        return;
    // A read takes the words just received into the settings; a write takes the snapshot from
    // curveExchangeStarted. Other types return before productKnown is touched.
    const auto& source = type == Read ? link().snvSettings.userCurves[index] : sentCurves[index];
    if (type == Read || type == Write)
        std::copy(std::begin(source), std::end(source), std::begin(productCurves[index]));
    else
        return;
    productKnown[(size_t)index] = true;
    if (type != Read)
        return;
    // After a read, a held curve gets its held words back over the read values, so the pending
    // edit survives; the index stays in heldCurves for writeTimerExpired.
    if (std::find(heldCurves.begin(), heldCurves.end(), (uint8_t)index) != heldCurves.end())
        std::copy(std::begin(heldWords[index]), std::end(heldWords[index]),
                  std::begin(link().snvSettings.userCurves[index]));
    updateUserCurveForIndex(index);
}

// ---- Selected curve ---------------------------------------------------------------------------------

bool VelocityCurvesClass::isCurveOfProduct(int index) const
{
    // A valid curve index must fit both the fixed capacity and the device's reported count.
    return index >= 0 && index < SnvCapacity::kUserCurves &&
           index < link().getNbUserCurvesOfConnectedDevice();
}

void VelocityCurvesClass::setCurveIndexSegmentIndex(int index)
{
    // Anything out of range becomes -1 and the combo shows nothing (ID 0); item index equals curve
    // index.
    curveIndex = isCurveOfProduct(index) ? index : -1;
    if (curveIndex >= 0)
        comboCurve.setSelectedItemIndex(curveIndex, juce::dontSendNotification);
    else
        comboCurve.setSelectedId(0, juce::dontSendNotification);
    drawCurve();
}

VelocityCurve::Words* VelocityCurvesClass::getSelectedCurveWords() const
{
    // Null when there is no valid selection; drawCurve and fileSaveCurveSelected both rely on
    // that.
    return isCurveOfProduct(curveIndex) ? &link().snvSettings.userCurves[curveIndex] : nullptr;
}

void VelocityCurvesClass::drawCurve()
{
    drawComponent.getModel().showCurve(getSelectedCurveWords());
    drawComponent.repaint();
}

// Stopping the timer first makes each new edit restart the write delay, so a run of edits ends in
// one write.
void VelocityCurvesClass::velocityCurveChangedAtIndex()
{
    stopTimer();
    auto& mc = link();
    if (!isCurveOfProduct(curveIndex))
        return;
    const VelocityCurve::Words* product =
        productKnown[(size_t)curveIndex] ? &productCurves[curveIndex] : nullptr;
    // Compares against the product copy only when one is known; when no write is needed, nothing
    // is queued and the summary is not refreshed.
    if (!VelocityCurve::needsWrite(mc.snvSettings, curveIndex, mc.getNbUserCurvesOfConnectedDevice(),
                                   mc.firmwareVersion, product))
        return;
    queueCurve((uint8_t)curveIndex);
    startTimer(kWriteDelayMs);
    refreshSummary();
}

// While a read is awaited, the curve is held rather than queued, since a queued curve would travel
// with the read (see readWriteCompleteVelocityFromConnectedDevice).
void VelocityCurvesClass::queueCurve(uint8_t index)
{
    auto& mc = link();
    if (mc.isWaitingForAnswer() && mc.getLastCommandType() == Read)
        holdCurve(index);
    else
    {
        mc.queueSettingIndex(SettingCategory::UserCurves, index);
    }
}

// Indices past capacity are ignored; each index is listed once, but its words are re-copied on
// every call, so the latest edit wins.
void VelocityCurvesClass::holdCurve(uint8_t index)
{
    if (index >= SnvCapacity::kUserCurves)
        return;
    if (std::find(heldCurves.begin(), heldCurves.end(), index) == heldCurves.end())
        heldCurves.push_back(index);
    const auto& words = link().snvSettings.userCurves[index];
    std::copy(std::begin(words), std::end(words), std::begin(heldWords[index]));
}

// While the link still waits for an answer, it retries after another delay; otherwise held curves
// join the queue and pending settings are written.
void VelocityCurvesClass::writeTimerExpired()
{
    stopTimer();
    auto& mc = link();
    if (mc.isWaitingForAnswer())
    {
        startTimer(kWriteDelayMs);
        return;
    }
    for (const auto index : heldCurves)
        mc.queueSettingIndex(SettingCategory::UserCurves, index);
    heldCurves.clear();
    mc.writePendingSettings();
}

void VelocityCurvesClass::refreshSummary()
{
    // Without a host there is no summary to refresh.
    if (host != nullptr)
        host->refreshFullSettings();
}

// ---- Controls ---------------------------------------------------------------------------------------

void VelocityCurvesClass::buttonClicked(juce::Button* button)
{
    // Both reset buttons write to the device; the clear button only clears the drawing.
    if (button == &buttonResetAll)
        initDefault(true, false);
    else if (button == &buttonResetThis)
        initDefault(true, true);
    else if (button == &buttonLoad)
        loadCurveFromFile();
    else if (button == &buttonSave)
        saveCurveToFile();
    else if (button == &buttonClear)
        drawComponent.clearCurve();
}

void VelocityCurvesClass::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &comboCurve)
    {
        // An index beyond the product's curves leaves no selection (-1), and the drawing shows no
        // curve.
        curveIndex =
            isCurveOfProduct(comboCurve.getSelectedItemIndex()) ? comboCurve.getSelectedItemIndex() : -1;
        drawCurve();
    }
    else if (box == &comboGrid)
    {
        // Stores the grid size in the host property so createUiFromSelectedProduct restores it
        // next time.
        gridSize = CurveGrid::sizeFromItemIndex(comboGrid.getSelectedItemIndex());
        drawComponent.repaint();
        setPropertyForCurveEditorGridSize(CurveGrid::propertyFromSize(gridSize));
    }
}

// ---- Grid property ----------------------------------------------------------------------------------

juce::String VelocityCurvesClass::getPropertyValueForCurveEditorGridSize() const
{
    // Without a host this returns an empty string, and CurveGrid::sizeFromProperty decides the
    // size.
    return host != nullptr ? host->getPropertyValue(CurveGrid::kPropertyKey) : juce::String();
}

void VelocityCurvesClass::setPropertyForCurveEditorGridSize(const juce::String& value)
{
    if (host != nullptr)
        host->setPropertyValue(CurveGrid::kPropertyKey, value);
}

// ---- Curve files ------------------------------------------------------------------------------------

void VelocityCurvesClass::openFileDialog(const FileDialogRequest& request,
                                         std::function<void(const juce::File&)> done)
{
    // When set, the interceptor gets the request and callback in place of the permission request
    // and the chooser.
    if (fileDialogInterceptor)
    {
        fileDialogInterceptor(request, std::move(done));
        return;
    }
    // Saving asks for write access, loading for read access.
    const auto permission = request.save ? juce::RuntimePermissions::writeExternalStorage
                                         : juce::RuntimePermissions::readExternalStorage;
    // The permission and chooser callbacks run later, so each checks that the component still
    // exists.
    juce::Component::SafePointer<VelocityCurvesClass> safe(this);
    juce::RuntimePermissions::request(
        permission,
        [safe, request, done = std::move(done)](bool granted) mutable
        {
            if (safe == nullptr)
                return;
            // A refused permission only warns; the chooser still opens.
            if (!granted)
                juce::AlertWindow::showMessageBoxAsync(
                    juce::MessageBoxIconType::WarningIcon, TRANS("Permissions warning"),
                    TRANS("External storage access permission not granted, some files may be inaccessible."));
            // A new dialog replaces the previous one.
            safe->fileChooser =
                std::make_unique<juce::FileChooser>(request.title, request.initialFile, request.filter, true);
            // Save mode warns before overwriting; open mode makes the file name box read-only.
            const int flags = juce::FileBrowserComponent::canSelectFiles |
                              (request.save ? juce::FileBrowserComponent::saveMode |
                                                  juce::FileBrowserComponent::warnAboutOverwriting
                                            : juce::FileBrowserComponent::openMode |
                                                  juce::FileBrowserComponent::filenameBoxIsReadOnly);
            // The chooser is owned by the component, which keeps it alive while it runs
            // asynchronously.
            safe->fileChooser->launchAsync(flags,
                                           [safe, done = std::move(done)](const juce::FileChooser& chooser)
                                           {
                                               if (safe != nullptr)
                                                   done(chooser.getResult());
                                           });
        });
}

void VelocityCurvesClass::showError(const juce::String& text)
{
    // An empty text means success; errors are shown only when a main component exists.
    if (text.isEmpty())
        return;
    if (auto* shell = link().getMainComponent())
        shell->showAlert(false, TRANS("Error"), text, nullptr);
}

void VelocityCurvesClass::loadCurveFromFile()
{
    FileDialogRequest request;
    request.title = TRANS("Load curve from file...");
    request.initialFile = juce::File::getCurrentWorkingDirectory();
    // Loading starts in the working directory and accepts any file.
    request.filter = "*";
    juce::Component::SafePointer<VelocityCurvesClass> safe(this);
    openFileDialog(request,
                   [safe](const juce::File& file)
                   {
                       // A cancelled chooser returns a default File, which is skipped.
                       if (safe != nullptr && file != juce::File())
                           safe->showError(safe->fileLoadCurveSelected(file.getFullPathName()));
                   });
}

void VelocityCurvesClass::saveCurveToFile()
{
    FileDialogRequest request;
    request.title = TRANS("Save curve to file...");
    request.save = true;
    // Saving proposes curve.txt in the working directory, filtered to .txt files.
    request.initialFile = juce::File::getCurrentWorkingDirectory().getChildFile("curve.txt");
    request.filter = "*.txt";
    juce::Component::SafePointer<VelocityCurvesClass> safe(this);
    openFileDialog(request,
                   [safe](const juce::File& file)
                   {
                       // A save that did not happen is said, so nobody relies on a file that was not written.
                       if (safe != nullptr && file != juce::File())
                           safe->showError(safe->fileSaveCurveSelected(file.getFullPathName()));
                   });
}

juce::String VelocityCurvesClass::fileLoadCurveSelected(const juce::String& path)
{
    auto& mc = link();
    // A relative path becomes a default File, leaving CurveFile to report the error.
    const juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // Loads into the selected curve index, bounded by the same capped curve count as the combo.
    const auto error = CurveFile::loadCurveFile(
        file, mc.snvSettings, curveIndex,
        std::min(mc.getNbUserCurvesOfConnectedDevice(), (int)SnvCapacity::kUserCurves));
    if (error.isNotEmpty())
        return error;
    drawCurve();
    // A loaded curve takes the same path as a drawn edit, so it may be queued for writing.
    velocityCurveChangedAtIndex();
    return {};
}

juce::String VelocityCurvesClass::fileSaveCurveSelected(const juce::String& path)
{
    // No valid selection and a relative path are refused with CurveFile's error texts; otherwise
    // saveCurveFile's result is returned, where an empty text means success to showError.
    const auto* curve = getSelectedCurveWords();
    if (curve == nullptr)
        return CurveFile::kCurveOutOfRange;
    if (!juce::File::isAbsolutePath(path))
        return CurveFile::kCannotCreateOutputFile;
    return CurveFile::saveCurveFile(juce::File(path), *curve);
}
