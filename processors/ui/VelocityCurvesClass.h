#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "processors/core/VelocityCurve.h"
#include "processors/ui/CurveDrawComponent.h"

class PageHost;

// The velocity curve editor, a panel of the mapper page: which user curve is edited, the drawing,
// its grid, resets and curve files. Curves live in the settings image; an edited curve is written
// two seconds after the last change, the curves are read when the mapper page first opens the
// panel after a connection.
class VelocityCurvesClass : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            private juce::Timer
{
public:
    static constexpr int kWriteDelayMs = 2000;
    static constexpr int kWidth = 796;
    static constexpr int kHeight = 400;

    explicit VelocityCurvesClass(PageHost* host);
    ~VelocityCurvesClass() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;
    void comboBoxChanged(juce::ComboBox*) override;

    // ---- Page protocol --------------------------------------------------------------------------
    // The grid from the properties file, the curve list of the product, curve 1 selected (none
    // with a firmware older than the curves).
    void createUiFromSelectedProduct();
    void enableDisableAllUi(bool enabled);
    // Copies the reference into the selected curve (selectedOnly) or into every curve, and with
    // writeToDevice writes all curves.
    void initDefault(bool writeToDevice, bool selectedOnly);
    // Queues every curve and starts a Read or Write of them.
    void readWriteCompleteVelocityFromConnectedDevice(uint8_t command);

    // ---- Device link events (forwarded by the mapper page) -------------------------------------
    // A curve answer arrived: redraws when it is the selected curve.
    void updateUserCurveForIndex(int index);
    // Keeps track of what the product holds, so that a curve put back to its reference over a
    // modified one on the product is written too.
    void curveExchangeStarted(uint8_t type, int index);
    void curveBlockApplied(uint8_t type, int index);

    // ---- The selected curve and its drawing -------------------------------------------------------
    int getCurveIndexSegmentIndex() const { return curveIndex; }
    void setCurveIndexSegmentIndex(int index);
    // The image's words of the selected curve, nullptr when no curve of the product is selected.
    VelocityCurve::Words* getSelectedCurveWords() const;
    // Shows the selected curve in the drawing (every column undefined when none is selected).
    void drawCurve();
    // The drawing or a file changed the selected curve: queue it (unless it needs no write) and
    // restart the write timer.
    void velocityCurveChangedAtIndex();
    bool shouldClearOnStart() const { return toggleClearOnStart.getToggleState(); }

    // ---- Grid -------------------------------------------------------------------------------------
    int getGridSize() const { return gridSize; }
    juce::String getPropertyValueForCurveEditorGridSize() const;
    void setPropertyForCurveEditorGridSize(const juce::String& value);

    // ---- Curve files ------------------------------------------------------------------------------
    void loadCurveFromFile();
    void saveCurveToFile();
    // "" or the error text.
    juce::String fileLoadCurveSelected(const juce::String& path);
    juce::String fileSaveCurveSelected(const juce::String& path);

    // ---- Write timer ------------------------------------------------------------------------------
    void stopWriteTimer() { stopTimer(); }
    bool isWriteTimerRunning() const { return isTimerRunning(); }
    // What the timer does when it fires (tests call it instead of waiting): writes what is queued.
    void writeTimerExpired();

    // ---- Seams for tests ----------------------------------------------------------------------------
    struct FileDialogRequest
    {
        juce::String title;
        bool save = false;
        juce::File initialFile;
        juce::String filter;
    };
    // When set, file dialogs go here instead of a file chooser; answer with the chosen file, or
    // File() to cancel.
    std::function<void(const FileDialogRequest&, std::function<void(const juce::File&)> answer)>
        fileDialogInterceptor;
    juce::FileChooser* getFileChooser() const { return fileChooser.get(); }
    CurveDrawComponent& getDrawComponent() { return drawComponent; }

private:
    void timerCallback() override { writeTimerExpired(); }
    bool isCurveOfProduct(int index) const;
    void queueCurve(uint8_t index);
    // Keeps an edited curve back from a running read, with the words it is to be written with.
    void holdCurve(uint8_t index);
    void openFileDialog(const FileDialogRequest& request, std::function<void(const juce::File&)> done);
    void showError(const juce::String& text);
    void refreshSummary();

    PageHost* host;
    int curveIndex = -1;
    int gridSize;

    // What the product is known to hold, per curve (nothing known until a read or a write), and
    // what the write in flight carries.
    uint32_t productCurves[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords] = {};
    uint32_t sentCurves[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords] = {};
    std::array<bool, SnvCapacity::kUserCurves> productKnown{};
    // Curves edited while a read ran: queued when the timer fires, so the read does not fetch the
    // product's old curve over them; an answer of the read for one of them gives way to the edit.
    std::vector<uint8_t> heldCurves;
    uint32_t heldWords[SnvCapacity::kUserCurves][SnvCapacity::kCurveWords] = {};

    juce::ComboBox comboCurve{"comboCurveIndex"};
    juce::TextButton buttonResetAll{"buttonResetAllCurves"};
    juce::TextButton buttonResetThis{"buttonResetCurve"};
    juce::TextButton buttonLoad{"buttonLoadCurve"};
    juce::TextButton buttonSave{"buttonSaveCurve"};
    juce::ComboBox comboGrid{"comboGridSize"};
    juce::Label labelGrid{"labelGridSize"};
    juce::Label labelShiftHint{"labelShiftHint"};
    juce::Label labelCtrlHint{"labelCtrlHint"};
    // Created but never shown.
    juce::TextButton buttonClear{"buttonClearCurve"};
    juce::ToggleButton toggleClearOnStart{"toggleClearOnStart"};
    juce::Label labelAxisMin{"labelAxisMin"};
    juce::Label labelAxisMax{"labelAxisMax"};
    CurveDrawComponent drawComponent{*this};
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelocityCurvesClass)
};
