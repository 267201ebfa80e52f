/*
 * Tests the velocity-curves panel of the mapper page for product 6. Opening the panel reads the
 * four user curves once per connection. Mouse strokes on the drawing edit the selected curve and
 * queue a delayed write. Resets restore the factory reference curves, the grid size is kept in
 * host properties, and curves are loaded from and saved to text files through an intercepted file
 * dialog. The fixture connects at firmware 4.0. Helpers build the expected frames and mouse events
 * at curve coordinates, and decode the stored words into 128 points.
 */
#include "device/core/FactoryDefaults.h"
#include "processors/core/CurveDrawModel.h"
#include "processors/ui/Mapper.h"
#include "processors/ui/VelocityCurvesClass.h"
#include "support/Frames.h"
#include "support/PageFixture.h"
#include "support/TempDirectory.h"

#include <algorithm>

using namespace SettingCategory;
using namespace testing_support;

namespace
{
// Reported version 4.0, above the 3.8/3.9 boundary that enables curves in the tests below.
const FirmwareVersion kFw40 = FirmwareVersion::fromReported(4.0f);
constexpr uint8_t kZarn = 0x2A; // product 6

// Curve text fixtures are kept in the curves folder of the test data directory.
juce::File fixture(const char* name)
{
    return juce::File(QZ_TEST_DATA_DIR).getChildFile("curves").getChildFile(name);
}

// The Read request of curve `index`: count 32, the index, no data.
Bytes readCurve(uint8_t index)
{
    // The byte before F7 is (02 + 0B + 20 + index) & 7F; for indexes 0..3 the sum stays below
    // 0x80, so it equals 0x2D + index.
    return {0xF0, 0x00, 0x21, 0x45, 0x0F, kZarn, 0x02, 0x0B, 0x20, index, (uint8_t)(0x2D + index), 0xF7};
}

// The Write of curve `index` when every point is 64: each word 0x40404040 goes out as the five
// bytes 00 04 08 10 20 (bits 0-3, 4-10, 11-17, 18-24, 25-31).
Bytes writeConstant64(uint8_t index)
{
    Bytes f{0xF0, 0x00, 0x21, 0x45, 0x0F, kZarn, 0x03, 0x0B, 0x20, index};
    // 32 words carry 128 points, four per word, so the frame is 10 header bytes + 160 data bytes +
    // checksum + F7 = 172, the size checked in the stroke test.
    for (int w = 0; w < 32; ++w)
        for (uint8_t b : {0x00, 0x04, 0x08, 0x10, 0x20})
            f.push_back(b);
    // Each word's five bytes add up to 0x3C, and 32 x 0x3C = 0x780 is a multiple of 0x80, so it
    // drops out and leaves 0x2E + index.
    f.push_back((uint8_t)(0x2E + index)); // (03 + 0B + 20 + index + 32 x 3C) & 7F
    f.push_back(0xF7);
    return f;
}

bool sameAsReference(const SnvSettings& s, int curve)
{
    // Compares curve `curve`'s stored words with the factory reference, word by word; tests use
    // this as "untouched or restored".
    const auto& ref = FactoryDefaults::referenceVelocityCurve[curve];
    return std::equal(std::begin(ref), std::end(ref), std::begin(s.userCurves[curve]));
}

class VelocityCurvesPanelTest : public PageTest<::Mapper>
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        connect(kFw40);
    }

    void connect(FirmwareVersion fw)
    {
        // Also called again by tests to reconnect at another firmware, which rebuilds the UI and
        // re-enables it in mode 0.
        connectMain(6, fw);
        page->createUiFromSelectedProduct();
        page->enableDisableAllUi(0);
    }

    VelocityCurvesClass& panel() { return *page->getVelocityCurvesClassPointer(); }
    CurveDrawComponent& drawing() { return panel().getDrawComponent(); }

    // A mouse event on the drawing at column c and screen value s (0 at the top).
    juce::MouseEvent at(int column, int value, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        auto& d = drawing();
        // Maps column and value through CurveGeometry, so each event lands on the intended column
        // whatever the drawing's size.
        const juce::Point<float> p(CurveGeometry::xOfColumn((float)column, (float)d.getWidth()),
                                   CurveGeometry::yOfValue((float)value, (float)d.getHeight()));
        const auto now = juce::Time::getCurrentTime();
        // The drawing is both the event component and its origin; `clicks` is passed through so
        // double-click sequences can be built.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &d, &d, now,
                                p, now, clicks, false);
    }

    VelocityCurve::Points points(int curve) const
    {
        // Decodes the 32 stored words of `curve` into its 128 points.
        return VelocityCurve::pointsFromWords(mc->snvSettings.userCurves[curve]);
    }

    // The curve file dialogs answer with this file (File() cancels) and record their requests.
    void answerDialogsWith(const juce::File& file)
    {
        // Replaces the real dialog: each request is recorded, then answered at once, so the load
        // or save has run when the click returns.
        panel().fileDialogInterceptor = [this, file](const VelocityCurvesClass::FileDialogRequest& request,
                                                     std::function<void(const juce::File&)> answer)
        {
            dialogs.push_back(request);
            answer(file);
        };
    }

    // Never cleared, so requests build up across answerDialogsWith calls within a test.
    std::vector<VelocityCurvesClass::FileDialogRequest> dialogs;
};
} // namespace

// ---- Opening and closing ---------------------------------------------------------------------------

TEST_F(VelocityCurvesPanelTest, TheFirstOpeningAfterAConnectionReadsTheFourCurves)
{
    auto* button = find<juce::Button>("buttonEditCurves");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonText(), "Edit curves");
    EXPECT_FALSE(panel().isVisible());

    click("buttonEditCurves");
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(button->getButtonText(), "Close curve editor");
    // Reads go one at a time: all four indexes are queued, but only curve 0's request has been
    // sent.
    EXPECT_EQ(ports->sent, (std::vector<Frame>{readCurve(0)}));
    EXPECT_EQ(mc->getQueuedEntries(UserCurves), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_TRUE(pumpUntil([&] { return host.statuses.contains("Reading curves settings..."); }));

    // A curve answer replaces the curve and the drawing shows it.
    Bytes body{0x20, 0x00};
    // The answer body is count 0x20 and index 0, then 32 words of 0x40404040, i.e. every point 64.
    for (int w = 0; w < 32; ++w)
        body = cat({body, word(0x40404040)});
    deliver(answer(kZarn, Read, UserCurves, body));
    page->settingBlockApplied(Read, UserCurves, 0); // what the main window passes on
    // Applying curve 0 sends the request for the next curve.
    EXPECT_EQ(lastSent(), readCurve(1));
    // A point of 64 is drawn at screen value 127 - 64 = 63.
    EXPECT_EQ(drawing().getModel().column(0), 127 - 64);
    EXPECT_EQ(drawing().getModel().column(127), 127 - 64);
    // Stops the remaining reads so the later opening counts start clean.
    mc->cancelSysexExchange();
    mc->resetListOfSettingsAndInputsToReadWrite();

    click("buttonEditCurves");
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(button->getButtonText(), "Edit curves");
    const auto sentBefore = ports->sent.size();
    click("buttonEditCurves");
    EXPECT_TRUE(panel().isVisible());
    EXPECT_EQ(ports->sent.size(), sentBefore) << "read once per connection";

    // The product goes away and comes back: the next opening reads again.
    page->deviceDisconnected();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(button->getButtonText(), "Edit curves");
    mc->resetMidiBuffers();
    connect(kFw40);
    click("buttonEditCurves");
    EXPECT_EQ(lastSent(), readCurve(0));
}

TEST_F(VelocityCurvesPanelTest, TheFirstReadWaitsUntilTheLinkHasNothingElseToDo)
{
    // A mapper edit is still queued for writing: a read started now would fetch the product's old
    // mapper over it.
    mc->queueSettingIndex(SettingCategory::Mapper, 0);
    // Shortens the wait between checks of whether the link is idle.
    page->curvesReadPollMs = 5;
    click("buttonEditCurves");
    EXPECT_TRUE(ports->sent.empty());
    mc->writePendingSettings();
    ASSERT_EQ(ports->sent.size(), 1u);
    EXPECT_EQ(ports->sent[0][6], Write);
    // Even once the mapper write is sent, the read waits for its acknowledgement.
    pumpFor(30);
    EXPECT_EQ(ports->sent.size(), 1u) << "still waiting for the mapper's acknowledgement";

    deliver(writeAck(kZarn, SettingCategory::Mapper, 6, 0));
    EXPECT_TRUE(pumpUntil([&] { return lastSent() == readCurve(0); }));
}

TEST_F(VelocityCurvesPanelTest, OlderFirmwareKeepsTheEditorClosedAndWritesNothing)
{
    connect(FirmwareVersion::fromReported(3.8f));
    auto* button = find<juce::Button>("buttonEditCurves");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->getTooltip(), "Please update the device firmware to enable curves");
    EXPECT_FALSE(panel().isEnabled());
    EXPECT_EQ(panel().getCurveIndexSegmentIndex(), -1);
    EXPECT_EQ(drawing().getModel().column(0), CurveDrawModel::kUndefined);

    // Direct calls that would read or write are also refused on old firmware.
    page->showHideVelocityCurvesPanel(); // even when asked directly, nothing is read
    panel().initDefault(true, false);
    panel().readWriteCompleteVelocityFromConnectedDevice(Write);
    EXPECT_TRUE(ports->sent.empty());

    // Curves become usable between reported 3.8 and 3.9.
    connect(FirmwareVersion::fromReported(3.9f));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->getTooltip(), "This will open the curves editor");
    EXPECT_EQ(panel().getCurveIndexSegmentIndex(), 0);
}

TEST_F(VelocityCurvesPanelTest, ModesEnableThePanelAndTheButton)
{
    const struct
    {
        int mode;
        bool connected, usable;
    } cases[] = {{0, true, true}, {2, true, true}, {1, true, false}, {0, false, false}};
    for (const auto& c : cases)
    {
        mc->setConnected(c.connected);
        page->enableDisableAllUi(c.mode);
        EXPECT_EQ(find("buttonEditCurves")->isEnabled(), c.usable) << c.mode << c.connected;
        EXPECT_EQ(panel().isEnabled(), c.usable) << c.mode << c.connected;
        EXPECT_EQ(find("buttonLoadCurve")->isEnabled(), c.usable) << c.mode << c.connected;
    }
}

TEST_F(VelocityCurvesPanelTest, ControlsCarryTheirTextsAndTheHiddenOnesStayHidden)
{
    auto* curves = find<juce::ComboBox>("comboCurveIndex");
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->getNumItems(), 4);
    EXPECT_EQ(curves->getItemText(3), "User curve 4");
    EXPECT_EQ(curves->getText(), "User curve 1");
    EXPECT_EQ(curves->getTooltip(), "Curves:\n\nSelect here which user curve to edit");
    EXPECT_EQ(find<juce::Button>("buttonResetAllCurves")->getButtonText(), "Reset all to default");
    EXPECT_EQ(find<juce::Button>("buttonResetCurve")->getButtonText(), "Reset this to default");
    EXPECT_EQ(find<juce::Button>("buttonLoadCurve")->getTooltip(), "Load curve from text file");
    EXPECT_EQ(find<juce::Button>("buttonSaveCurve")->getTooltip(), "Save current curve to text file");
    // Item i holds grid size i + 1, so index 15 is "16".
    EXPECT_EQ(find<juce::ComboBox>("comboGridSize")->getNumItems(), 32);
    EXPECT_EQ(find<juce::Label>("labelShiftHint")->getText(), "SHIFT + mouse to draw constant values");
    EXPECT_EQ(find<juce::Label>("labelCtrlHint")->getText(), "CTRL + mouse to draw lines");
    // These controls exist but stay hidden, and clear-on-start is off.
    for (const char* id : {"buttonClearCurve", "toggleClearOnStart", "labelAxisMin", "labelAxisMax"})
    {
        ASSERT_NE(find(id), nullptr) << id;
        EXPECT_FALSE(find(id)->isVisible()) << id;
    }
    EXPECT_FALSE(panel().shouldClearOnStart());
    EXPECT_EQ(panel().getWidth(), 796);
    EXPECT_EQ(panel().getHeight(), 400);
    EXPECT_EQ(drawing().getWidth(), 384);

    // Without a product there is no curve to pick.
    mc->changeSelectedProduct(ProductCatalogue::kNone);
    panel().createUiFromSelectedProduct();
    EXPECT_EQ(curves->getNumItems(), 0);
    EXPECT_EQ(curves->getText(), "");
    EXPECT_EQ(panel().getCurveIndexSegmentIndex(), -1);
}

// ---- Drawing and writing ---------------------------------------------------------------------------

TEST_F(VelocityCurvesPanelTest, AStrokeChangesOnlyItsColumnsAndIsWrittenTwoSecondsLater)
{
    const auto before = points(0);
    const int refreshesBefore = pageHost.refreshes;
    auto& d = drawing();
    // Screen value 10 is point 127 - 10 = 117; with SHIFT the drag keeps that value, so columns
    // 40..45 all become 117.
    d.mouseDown(at(40, 10));
    d.mouseDrag(at(45, 30, juce::ModifierKeys::shiftModifier)); // SHIFT: the press's value
    d.mouseUp(at(45, 30));
    const auto after = points(0);
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(after[(size_t)k], k >= 40 && k <= 45 ? 117 : before[(size_t)k]) << k;

    // Only curve 0 is queued, and the write waits for the timer.
    EXPECT_EQ(mc->getQueuedEntries(UserCurves), (std::vector<uint8_t>{0}));
    EXPECT_TRUE(panel().isWriteTimerRunning());
    EXPECT_TRUE(ports->sent.empty()) << "nothing before the timer fires";
    EXPECT_EQ(pageHost.refreshes, refreshesBefore + 1) << "the summary shows the edit";

    // A new press stops the timer; the release starts it again.
    d.mouseDown(at(60, 20));
    EXPECT_FALSE(panel().isWriteTimerRunning());
    // CTRL: a straight line from the press, however the pointer wanders.
    d.mouseDrag(at(62, 100, juce::ModifierKeys::ctrlModifier));
    d.mouseDrag(at(70, 40, juce::ModifierKeys::ctrlModifier));
    d.mouseUp(at(70, 40));
    EXPECT_EQ(points(0)[60], 107);
    EXPECT_EQ(points(0)[65], 97); // 20 + 10 x 5 / 10 = 25 -> 127 - 30
    EXPECT_EQ(points(0)[70], 87);
    // Column 61: 20 + 20 x 1 / 10 = 22 on screen, i.e. point 105.
    EXPECT_EQ(points(0)[61], 105);
    EXPECT_TRUE(panel().isWriteTimerRunning());

    // Fires the write timer directly instead of waiting two seconds.
    panel().writeTimerExpired();
    ASSERT_EQ(ports->sent.size(), 1u);
    const auto& frame = ports->sent[0];
    ASSERT_EQ(frame.size(), 172u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 10),
              (Bytes{0xF0, 0x00, 0x21, 0x45, 0x0F, kZarn, 0x03, 0x0B, 0x20, 0x00}));
    // Word 10 holds points 40..43 (117 each) from its top byte down.
    EXPECT_EQ(Bytes(frame.begin() + 10 + 5 * 10, frame.begin() + 10 + 5 * 11), word(0x75757575));
}

TEST_F(VelocityCurvesPanelTest, ADoubleClickMakesTheCurveAConstantSixtyFourAndWritesIt)
{
    // A synchronous notification switches the panel to the third curve before the strokes.
    find<juce::ComboBox>("comboCurveIndex")->setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(panel().getCurveIndexSegmentIndex(), 2);
    auto& d = drawing();
    // The single click, second press and double-click arrive in the order an OS delivers them; the
    // double click then sets every point to 64.
    d.mouseDown(at(10, 10));
    d.mouseUp(at(10, 10));
    d.mouseDown(at(10, 10, {}, 2));
    d.mouseUp(at(10, 10, {}, 2));
    d.mouseDoubleClick(at(10, 10, {}, 2));
    const auto p = points(2);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](uint8_t v) { return v == 64; }));
    EXPECT_TRUE(sameAsReference(mc->snvSettings, 0)) << "only the selected curve";

    panel().writeTimerExpired();
    // Exactly one frame, for index 2 alone.
    EXPECT_EQ(ports->sent, (std::vector<Frame>{writeConstant64(2)}));
}

TEST_F(VelocityCurvesPanelTest, ACurveDrawnBackToItsReferenceIsNotWritten)
{
    const auto reference = points(1);
    find<juce::ComboBox>("comboCurveIndex")->setSelectedItemIndex(1, juce::sendNotificationSync);
    auto& d = drawing();
    d.mouseDown(at(50, 5));
    d.mouseUp(at(50, 5));
    EXPECT_EQ(mc->getQueuedEntries(UserCurves), (std::vector<uint8_t>{1}));
    // The queue row is cleared so the next check sees only what the second stroke queues.
    mc->clearQueueRow(UserCurves);

    // Drawing the reference point back leaves the curve equal to the reference, so nothing is
    // queued and the write timer is stopped.
    d.mouseDown(at(50, 127 - reference[50]));
    d.mouseUp(at(50, 127 - reference[50]));
    EXPECT_EQ(points(1), reference);
    EXPECT_FALSE(panel().isWriteTimerRunning());
    EXPECT_TRUE(mc->getQueuedEntries(UserCurves).empty());
}

TEST_F(VelocityCurvesPanelTest, AReleaseWithoutASelectedCurveChangesNoCurve)
{
    mc->changeSelectedProduct(ProductCatalogue::kNone);
    panel().createUiFromSelectedProduct();
    drawing().mouseDown(at(30, 30));
    drawing().mouseUp(at(30, 30));
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(sameAsReference(mc->snvSettings, c)) << c;
    EXPECT_FALSE(panel().isWriteTimerRunning());
}

// ---- Resets ----------------------------------------------------------------------------------------

TEST_F(VelocityCurvesPanelTest, ResetsRestoreTheReferenceAndWriteEveryCurve)
{
    // Spoils word 5 of every curve so that each reset's reach can be seen.
    for (int c = 0; c < 4; ++c)
        mc->snvSettings.userCurves[c][5] = 0;
    find<juce::ComboBox>("comboCurveIndex")->setSelectedItemIndex(1, juce::sendNotificationSync);
    click("buttonResetCurve");
    EXPECT_TRUE(sameAsReference(mc->snvSettings, 1));
    EXPECT_FALSE(sameAsReference(mc->snvSettings, 0));
    // Column 127 at screen value 0 means the reference's last point is 127.
    EXPECT_EQ(drawing().getModel().column(127), 0);
    EXPECT_EQ(lastSent()[6], Write);
    EXPECT_EQ(lastSent()[7], UserCurves);
    // Resetting one curve still queues and writes all four.
    EXPECT_EQ(mc->getQueuedEntries(UserCurves), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_TRUE(pumpUntil([&] { return host.statuses.contains("Writing curves settings..."); }));
    mc->cancelSysexExchange();
    mc->resetListOfSettingsAndInputsToReadWrite();

    click("buttonResetAllCurves");
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(sameAsReference(mc->snvSettings, c)) << c;
}

TEST_F(VelocityCurvesPanelTest, TheMapperResetsResetTheCurvesFromFirmware385)
{
    for (const auto& [fw, reset] : {std::pair{3.9f, true}, std::pair{3.8f, false}})
    {
        // The mapper reset restores curve 3 at 3.9 but not at 3.8.
        connect(FirmwareVersion::fromReported(fw));
        mc->snvSettings.userCurves[3][0] = 0x01020304;
        page->initDefault(false, false, false);
        EXPECT_EQ(sameAsReference(mc->snvSettings, 3), reset) << fw;
    }
}

// ---- Grid ------------------------------------------------------------------------------------------

TEST_F(VelocityCurvesPanelTest, TheGridSizeIsChosenStoredAndRestored)
{
    auto* grid = find<juce::ComboBox>("comboGridSize");
    EXPECT_EQ(panel().getGridSize(), 8);
    EXPECT_EQ(grid->getText(), "8");
    grid->setSelectedItemIndex(15, juce::sendNotificationSync); // "16"
    EXPECT_EQ(panel().getGridSize(), 16);
    // The choice is stored as text under CurveEditorGrid.
    EXPECT_EQ(pageHost.properties["CurveEditorGrid"], "16");

    const struct
    {
        const char* stored;
        int size;
    } cases[] = {{"5", 5}, {"32", 32}, {"0", 8}, {"", 8}, {"33", 8}, {"x", 8}};
    for (const auto& c : cases)
    {
        pageHost.properties["CurveEditorGrid"] = c.stored;
        panel().createUiFromSelectedProduct();
        EXPECT_EQ(panel().getGridSize(), c.size) << c.stored;
        EXPECT_EQ(grid->getText(), juce::String(c.size)) << c.stored;
    }
}

// ---- Curve files -----------------------------------------------------------------------------------

TEST_F(VelocityCurvesPanelTest, SavingReferenceCurveOneGivesItsPointsOneALine)
{
    TempDirectory dir;
    const auto file = dir.get().getChildFile("curve.txt");
    answerDialogsWith(file);
    click("buttonSaveCurve");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Save curve to file...");
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].filter, "*.txt");
    EXPECT_EQ(dialogs[0].initialFile.getFileName(), "curve.txt");
    // The saved text is compared with the fixture character for character.
    EXPECT_EQ(file.loadFileAsString(), fixture("reference-curve-1.txt").loadFileAsString());
    EXPECT_TRUE(host.alerts.isEmpty());
}

TEST_F(VelocityCurvesPanelTest, AFailedSaveIsReportedAndKeepsTheFileThere)
{
    TempDirectory dir;
    const auto existing = dir.get().getChildFile("keep.txt");
    ASSERT_TRUE(existing.replaceWithText("1\n2\n3\n"));
    const auto kept = existing.loadFileAsString();

    // No curve to save: the file stays as it was.
    answerDialogsWith(existing);
    mc->changeSelectedProduct(ProductCatalogue::kNone);
    panel().createUiFromSelectedProduct();
    click("buttonSaveCurve");
    EXPECT_EQ(existing.loadFileAsString(), kept);
    // With no curve selected, an alert is raised and the existing file keeps its text.
    EXPECT_EQ(host.alerts, juce::StringArray{"I:Error: User curve selected is out of range"});

    // A place that cannot take a file.
    connect(kFw40);
    // A directory as target cannot become a file; alerts are not cleared, so this is the second.
    answerDialogsWith(dir.get());
    click("buttonSaveCurve");
    EXPECT_EQ(host.alerts[1], "I:Error: Cannot create output file");
    EXPECT_TRUE(dir.get().isDirectory());
    EXPECT_EQ(existing.loadFileAsString(), kept);
}

TEST_F(VelocityCurvesPanelTest, LoadingAFileReplacesTheSelectedCurveAndWritesIt)
{
    answerDialogsWith(fixture("short-and-messy.txt"));
    find<juce::ComboBox>("comboCurveIndex")->setSelectedItemIndex(3, juce::sendNotificationSync);
    click("buttonLoadCurve");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Load curve from file...");
    EXPECT_FALSE(dialogs[0].save);
    // Loading offers every file, while saving filters on *.txt.
    EXPECT_EQ(dialogs[0].filter, "*");
    EXPECT_TRUE(host.alerts.isEmpty());
    EXPECT_FALSE(sameAsReference(mc->snvSettings, 3));
    // The loaded curve is queued and written on the timer, as after a stroke.
    EXPECT_EQ(drawing().getModel().column(0), 127 - points(3)[0]);
    EXPECT_EQ(mc->getQueuedEntries(UserCurves), (std::vector<uint8_t>{3}));
    EXPECT_TRUE(panel().isWriteTimerRunning());
}

TEST_F(VelocityCurvesPanelTest, FileErrorsAreShownAndLeaveTheCurveAsItWas)
{
    TempDirectory dir;
    const struct
    {
        juce::File file;
        bool curveSelected;
        const char* alert;
    } cases[] = {
        {fixture("value-130-at-line-5.txt"), true,
         "I:Error while parsing curve file: Value at line 5 is 130 (> 127)"},
        {dir.get().getChildFile("missing.txt"), true, "I:Error: Cannot create file input stream"},
        {fixture("reference-curve-1.txt"), false, "I:Error: User curve selected is out of range"},
    };
    for (const auto& c : cases)
    {
        host.alerts.clear();
        if (c.curveSelected)
            connect(kFw40);
        else
        {
            mc->changeSelectedProduct(ProductCatalogue::kNone);
            panel().createUiFromSelectedProduct();
        }
        // A marker word shows whether a failed load touched curve 0, the selected one.
        mc->snvSettings.userCurves[0][1] = 0x11111111;
        const auto image = mc->snvSettings.userCurves[0][1];
        answerDialogsWith(c.file);
        // Called directly; the intercepted dialog still answers.
        panel().loadCurveFromFile();
        EXPECT_EQ(host.alerts, juce::StringArray{c.alert});
        EXPECT_EQ(mc->snvSettings.userCurves[0][1], image) << c.alert;
        EXPECT_TRUE(mc->getQueuedEntries(UserCurves).empty()) << c.alert;
    }
}

TEST_F(VelocityCurvesPanelTest, ACancelledDialogDoesNothing)
{
    answerDialogsWith(juce::File());
    click("buttonLoadCurve");
    click("buttonSaveCurve");
    // Both dialogs were asked, and a cancelled answer leaves no alert and no queued curve.
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(host.alerts.isEmpty());
    EXPECT_TRUE(mc->getQueuedEntries(UserCurves).empty());
}

TEST_F(VelocityCurvesPanelTest, AnEditWhileTheCurvesAreReadIsKeptAndWrittenAfterTheRead)
{
    click("buttonEditCurves");
    ASSERT_EQ(lastSent(), readCurve(0));
    auto& d = drawing();
    d.mouseDown(at(10, 10));
    d.mouseUp(at(10, 10));
    // The double click edits curve index 0 while its read is still pending.
    d.mouseDoubleClick(at(10, 10, {}, 2)); // curve 1 becomes a constant 64 before its answer arrives

    // The product answers with a constant 100 for every curve.
    Bytes words;
    // 0x64 is 100 in each of the four points of a word.
    for (int w = 0; w < 32; ++w)
        words = cat({words, word(0x64646464)});
    for (uint8_t c = 0; c < 4; ++c)
    {
        deliver(answer(kZarn, Read, UserCurves, cat({{0x20, c}, words})));
        page->settingBlockApplied(Read, UserCurves, c);
    }
    EXPECT_EQ(points(0)[0], 64) << "the edit wins over the answer";
    EXPECT_EQ(points(1)[0], 100);
    EXPECT_EQ(drawing().getModel().column(0), 127 - 64);

    // The first read of the connection starts the reports; the write waits for their answer.
    EXPECT_EQ(lastSent()[6], System);
    panel().writeTimerExpired();
    // While the reports wait for their answer, an expired timer only re-arms and sends nothing.
    EXPECT_TRUE(panel().isWriteTimerRunning());
    deliver(answer(kZarn, System, SystemKind::StartReports, {0x00}));
    panel().writeTimerExpired();
    // Once the reports are answered, the kept edit goes out as a constant-64 write of curve 0.
    EXPECT_EQ(lastSent(), writeConstant64(0));
}
