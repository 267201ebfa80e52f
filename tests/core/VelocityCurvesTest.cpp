/*
 * Checks the velocity curve pieces against the factory settings of product 6 at firmware 4.0,
 * whose user curves serve as the reference curves. It covers how 128 points pack into curve words,
 * when a curve needs writing, and how CurveDrawModel turns presses, drags and releases into column
 * values that mouseRelease writes back into a curve's words. It also covers how CurveGeometry maps
 * pointer positions to columns and values, how CurveGrid stores its size and labels its lines, and
 * how CurveFile saves and loads curves with their error texts. File cases either read fixtures
 * from the test data folder or write raw bytes into a temporary directory.
 */
#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"
#include "processors/core/CurveDrawModel.h"
#include "processors/core/CurveFile.h"
#include "processors/core/CurveGrid.h"
#include "processors/core/VelocityCurve.h"
#include "support/TempDirectory.h"

#include <algorithm>

namespace
{
// Firmware that has curves; 3.8 reported is used below as firmware without them.
const FirmwareVersion kFw40 = FirmwareVersion::fromReported(4.0f);

// Path in the curves subfolder of the test data directory; it need not exist, as the missing-file
// case shows.
juce::File fixture(const char* name)
{
    return juce::File(QZ_TEST_DATA_DIR).getChildFile("curves").getChildFile(name);
}

// Fresh factory settings for product 6 on every call, so each test can edit its copy freely.
SnvSettings defaults()
{
    SnvSettings s;
    FactoryDefaults::applyAll(s, 6, kFw40);
    return s;
}

// A buffer with only the given columns defined, each to its value.
CurveDrawModel bufferWith(std::initializer_list<std::pair<int, int>> defined)
{
    // Each press defines one column with no drag, so only the listed columns are defined and all
    // others stay undefined.
    CurveDrawModel model;
    for (const auto& [column, value] : defined)
    {
        model.mousePress(column, value);
    }
    return model;
}
} // namespace

// ---- Curve words ---------------------------------------------------------------------------------

TEST(VelocityCurve, FirstPointOfAWordInItsTopByte)
{
    const auto s = defaults();
    EXPECT_EQ(s.userCurves[0][0], 0x00020406u); // 0, 2, 4, 6
    // Every point in the last word is 127, so points 124 to 127 are all 127.
    EXPECT_EQ(s.userCurves[0][31], 0x7F7F7F7Fu);
    EXPECT_EQ(s.userCurves[2][0], 0x000C141Bu); // 0, 12, 20, 27

    // The round trip through points and back must give the very same words, which pins the byte
    // order in both directions.
    const auto points = VelocityCurve::pointsFromWords(s.userCurves[3]);
    EXPECT_EQ(points[5], 1);
    EXPECT_EQ(points[127], 127);
    uint32_t words[SnvCapacity::kCurveWords];
    VelocityCurve::wordsFromPoints(points, words);
    EXPECT_TRUE(std::equal(std::begin(words), std::end(words), std::begin(s.userCurves[3])));
}

// needsWrite(settings, curve, nbCurves, firmware) is true here only when the index lies in 0 to
// nbCurves - 1, the firmware has curves and the curve differs from its reference; -1 and 4 with 4
// curves both fail the range.
TEST(VelocityCurve, OnlyACurveThatDiffersFromItsReferenceIsWritten)
{
    auto s = defaults();
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 1, 4, kFw40)) << "the reference itself";
    // Word 10 starts at point 40, so this flips the lowest bit of point 40 alone.
    s.userCurves[1][10] ^= 0x01000000;
    EXPECT_TRUE(VelocityCurve::needsWrite(s, 1, 4, kFw40));
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 1, 4, FirmwareVersion::fromReported(3.8f))) << "no curves yet";
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 1, 0, kFw40)) << "a product without curves";
    EXPECT_FALSE(VelocityCurve::needsWrite(s, -1, 4, kFw40));
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 4, 4, kFw40));

    // Curve 0 is spoiled first, so resetting curve 1 must leave it spoiled; the reset with -1 then
    // restores curve 0 as well.
    s.userCurves[0][0] = 0;
    VelocityCurve::resetToReference(s, 1);
    EXPECT_TRUE(VelocityCurve::equalsReference(s, 1));
    EXPECT_FALSE(VelocityCurve::equalsReference(s, 0)) << "only the curve asked for";
    VelocityCurve::resetToReference(s, -1);
    EXPECT_TRUE(VelocityCurve::equalsReference(s, 0));
}

// With the product's own copy of the curve, a write is needed when either the settings or the
// product differ from the reference; nullptr falls back to comparing with the reference alone.
TEST(VelocityCurve, ACurveBackAtItsReferenceIsWrittenWhenTheProductHoldsAnother)
{
    auto s = defaults();
    uint32_t product[SnvCapacity::kCurveWords];
    std::copy(std::begin(s.userCurves[1]), std::end(s.userCurves[1]), std::begin(product));
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 1, 4, kFw40, &product)) << "the product holds the reference";
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 1, 4, kFw40, nullptr)) << "unknown: the reference rule alone";

    // Word 3 holds points 12 to 15, so this changes the lowest bit of point 13 only.
    product[3] ^= 0x00010000; // the product was given a modified curve earlier
    EXPECT_TRUE(VelocityCurve::needsWrite(s, 1, 4, kFw40, &product));
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 1, 4, FirmwareVersion::fromReported(3.8f), &product));
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 4, 4, kFw40, &product));

    // The settings now match the product but not the reference, and a write is still needed.
    s.userCurves[1][3] = product[3]; // edited to what the product holds: still differs from the reference
    EXPECT_TRUE(VelocityCurve::needsWrite(s, 1, 4, kFw40, &product));
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST(CurveDrawModel, ReleaseFillsFromTheNeighbours)
{
    // Columns 20..100 drawn: the ends take the values of the nearest drawn column.
    CurveDrawModel drawn;
    drawn.mousePress(20, 30);
    drawn.mouseDrag(100, 70, false, false, false);
    // interpolateCurve fills only undefined columns; before column 20 they take 30, after column
    // 100 they take 70.
    drawn.interpolateCurve(0, 127);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(drawn.column(i), 30) << i;
    for (int i = 101; i < 128; ++i)
        EXPECT_EQ(drawn.column(i), 70) << i;

    // Nothing drawn: a constant 63.
    CurveDrawModel empty;
    empty.interpolateCurve(0, 127);
    EXPECT_TRUE(
        std::all_of(empty.getColumns().begin(), empty.getColumns().end(), [](uint8_t v) { return v == 63; }));

    // Column 0 is never a left neighbour: with only it drawn, everything after it becomes 63.
    auto first = bufferWith({{0, 10}});
    first.interpolateCurve(0, 127);
    EXPECT_EQ(first.column(0), 10);
    EXPECT_EQ(first.column(1), 63);
    EXPECT_EQ(first.column(127), 63);

    // Two columns with different values and a gap between them: a line, within range.
    auto gap = bufferWith({{10, 0}, {20, 100}});
    // Halfway between (10, 0) and (20, 100): column 15 gets 50; columns outside take the nearer
    // end's value.
    gap.interpolateCurve(0, 127);
    EXPECT_EQ(gap.column(15), 50);
    EXPECT_EQ(gap.column(5), 0);
    EXPECT_EQ(gap.column(127), 100);
}

TEST(CurveDrawModel, DragFillsTheColumnsItSkips)
{
    CurveDrawModel model;
    model.mousePress(10, 100);
    model.mouseDrag(20, 0, false, false, false);
    // Truncated steps, a negative step raised by one: 100 + trunc(-100 * k / 10 + 0.5).
    const int expected[] = {100, 91, 81, 71, 61, 51, 41, 31, 21, 11, 0};
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(model.column(10 + k), expected[k]) << k;
    // The anchor moves to the end of each plain drag, so the next drag continues from column 20.
    EXPECT_EQ(model.getAnchorColumn(), 20);

    // Leftwards, and upwards.
    CurveDrawModel back;
    back.mousePress(30, 0);
    back.mouseDrag(26, 40, false, false, false);
    // Four columns from (30, 0) to (26, 40) is 10 per column: column 29 gets 10 and column 28 gets
    // 20.
    EXPECT_EQ(back.column(28), 20);
    EXPECT_EQ(back.column(29), 10);
}

TEST(CurveDrawModel, ShiftDrawsConstantCtrlDrawsALine)
{
    CurveDrawModel constant;
    constant.mousePress(10, 40);
    // The first flag holds the press value over every column passed, ignoring the pointer's value.
    constant.mouseDrag(30, 90, true, false, false);
    for (int i = 10; i <= 30; ++i)
        EXPECT_EQ(constant.column(i), 40) << i;

    // The anchor stays at the press; a later position redraws the whole line from it.
    CurveDrawModel line;
    line.mousePress(0, 0);
    line.mouseDrag(50, 120, false, true, false);
    // The second flag draws a line from the anchor; the second drag redraws it, so column 50 is
    // 50, not the 120 of the first drag, and column 101 is never reached.
    line.mouseDrag(100, 100, false, true, false);
    EXPECT_EQ(line.getAnchorColumn(), 0);
    EXPECT_EQ(line.column(50), 50);
    EXPECT_EQ(line.column(99), 99);
    EXPECT_EQ(line.column(101), CurveDrawModel::kUndefined);
}

TEST(CurveDrawModel, AStrokeChangesOnlyTheColumnsItPasses)
{
    auto s = defaults();
    const auto before = VelocityCurve::pointsFromWords(s.userCurves[0]);
    CurveDrawModel model;
    model.showCurve(&s.userCurves[0]);
    // Columns hold 127 minus each point; point 1 of curve 0 is 2.
    EXPECT_EQ(model.column(1), 125); // 127 - 2

    model.mousePress(40, 10);
    model.mouseDrag(42, 10, false, false, false);
    model.mouseRelease(s.userCurves[0]);
    const auto after = VelocityCurve::pointsFromWords(s.userCurves[0]);
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(after[(size_t)k], k >= 40 && k <= 42 ? 117 : before[(size_t)k]) << k;
    EXPECT_TRUE(VelocityCurve::needsWrite(s, 0, 4, kFw40));

    // Drawn back to the reference: nothing to write.
    for (int k = 40; k <= 42; ++k)
    {
        // Pressing each column at 127 minus its old point and releasing writes that point back.
        model.mousePress(k, 127 - before[(size_t)k]);
        model.mouseRelease(s.userCurves[0]);
    }
    EXPECT_FALSE(VelocityCurve::needsWrite(s, 0, 4, kFw40));
}

TEST(CurveDrawModel, DoubleClickMakesAConstantSixtyFour)
{
    auto s = defaults();
    CurveDrawModel model;
    model.showCurve(&s.userCurves[2]);
    model.mouseDoubleClick();
    model.mouseRelease(s.userCurves[2]);
    const auto points = VelocityCurve::pointsFromWords(s.userCurves[2]);
    // After the double click and release every point of curve 2 is 64.
    EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](uint8_t v) { return v == 64; }));
    EXPECT_TRUE(VelocityCurve::needsWrite(s, 2, 4, kFw40));

    // Showing no curve empties the buffer, so every column reads as undefined.
    model.showCurve(nullptr);
    EXPECT_EQ(model.column(0), CurveDrawModel::kUndefined);
}

TEST(CurveDrawModel, AStrokeEndsWhenThePointerLeavesTheArea)
{
    CurveDrawModel model;
    model.mousePress(10, 10);
    // The last flag marks the pointer leaving: that drag still draws and returns true, then later
    // drags return false and draw nothing until the next press.
    EXPECT_TRUE(model.mouseDrag(11, 10, false, false, true)); // this position is still drawn
    EXPECT_FALSE(model.mouseDrag(12, 10, false, false, false));
    EXPECT_EQ(model.column(12), CurveDrawModel::kUndefined);
    model.mousePress(20, 5);
    EXPECT_TRUE(model.mouseDrag(21, 5, false, false, false)) << "a new press starts a new stroke";
}

TEST(CurveGeometry, PointerToColumnAndValue)
{
    using namespace CurveGeometry;
    // Derived edges: columns start at x = 24 and 128 columns of 2.625 end at 360; values start at
    // y = 16 and 128 values of 2.75 end at 368. So 25.4 gives (25.4 - 24) / 2.625 = 0.53, nearest
    // column 1, and positions past either end are clamped.
    const float w = 384, h = 384; // 2.625 pixels per column, 2.75 per value
    EXPECT_EQ(columnAt(24, w), 0);
    EXPECT_EQ(columnAt(25.4f, w), 1); // nearest column
    EXPECT_EQ(columnAt(24 + 127 * 2.625f, w), 127);
    EXPECT_EQ(columnAt(-50, w), 0);
    EXPECT_EQ(columnAt(5000, w), 127);
    EXPECT_EQ(valueAt(16 + 10 * 2.75f, h), 10);
    EXPECT_EQ(columnAt(10, 40), 0) << "a component too small to draw in";

    // Outside means x below 24 or from 360 on, or y from 368 on; the point (24, 16) is the first
    // one inside.
    EXPECT_TRUE(isOutside(23, 100, w, h));
    EXPECT_FALSE(isOutside(24, 16, w, h));
    EXPECT_TRUE(isOutside(360, 100, w, h));
    EXPECT_TRUE(isOutside(100, 368, w, h));
    EXPECT_FLOAT_EQ(xOfColumn(128, w), 360);
    EXPECT_FLOAT_EQ(yOfValue(0, h), 16);
}

TEST(CurveGrid, SizeStorageAndLabels)
{
    const struct
    {
        const char* stored;
        int size;
    } stored[] = {{"", 8},   {"0", 8},  {"1", 1},   {"16", 16}, {"32", 32},
                  {"33", 8}, {"-4", 8}, {"abc", 8}, {"7x", 8}};
    // Only whole numbers from 1 to 32 are kept; empty, zero, negative, too large or non-numeric
    // text gives the size 8.
    for (const auto& c : stored)
        EXPECT_EQ(CurveGrid::sizeFromProperty(c.stored), c.size) << c.stored;
    // Choosing item "16" stores the size 16, which reads back as 16.
    EXPECT_EQ(CurveGrid::sizeFromItemIndex(15), 16);
    EXPECT_EQ(CurveGrid::propertyFromSize(16), "16");
    EXPECT_EQ(CurveGrid::itemIndexFromSize(CurveGrid::sizeFromProperty("16")), 15);

    const auto labels = [](const std::vector<CurveGrid::Line>& lines)
    {
        juce::StringArray texts;
        for (const auto& l : lines)
            if (l.major)
                texts.add(juce::String(l.position) + ":" + l.label);
        return texts.joinIntoString(" ");
    };
    // With size 32 a label is its position minus one, and 128 / 16 gives 8 lines for size 16.
    EXPECT_EQ(labels(CurveGrid::verticalLines(32)), "32:31 64:63 96:95 128:127");
    EXPECT_EQ(CurveGrid::verticalLines(16).size(), 8u);
    // Below 8 steps only every (8 - size)-th vertical line is labelled; below 5 every (5 - size)-th
    // horizontal one.
    EXPECT_EQ(labels(CurveGrid::verticalLines(6)),
              "12:11 24:23 36:35 48:47 60:59 72:71 84:83 96:95 108:107 120:119");
    // Size 6 is not below 5, so its first line at 6 is labelled; size 2 labels every (5 - 2) = 3rd
    // line, and its lines at 2, 4 and 6 put the first label at 6 too.
    EXPECT_EQ(labels(CurveGrid::horizontalLines(6)).upToFirstOccurrenceOf(" ", false, false), "6:5");
    EXPECT_EQ(labels(CurveGrid::horizontalLines(2)).upToFirstOccurrenceOf(" ", false, false), "6:5");
    // Size 1 gives one line for each of the 128 columns.
    EXPECT_EQ(CurveGrid::verticalLines(1).size(), 128u);
}

// ---- Curve files ---------------------------------------------------------------------------------

TEST(CurveFile, SavingTheReferenceCurve)
{
    testing_support::TempDirectory dir;
    const auto s = defaults();
    const auto file = dir.file("curve.txt");
    // The file exists with other text first, so the save must replace it and match the fixture
    // byte for byte.
    ASSERT_TRUE(file.replaceWithText("an older curve"));
    EXPECT_EQ(CurveFile::saveCurveFile(file, s.userCurves[0]), "");
    EXPECT_EQ(file.loadFileAsString(), fixture("reference-curve-1.txt").loadFileAsString());

    ASSERT_TRUE(dir.file("folder.txt").createDirectory());
    // A directory in place of the file cannot be written; the check of file names shows that no
    // extra file was created.
    EXPECT_EQ(CurveFile::saveCurveFile(dir.file("folder.txt"), s.userCurves[0]),
              CurveFile::kCannotCreateOutputFile);
    EXPECT_EQ(dir.fileNames(), juce::StringArray({"curve.txt", "folder.txt"}));
}

TEST(CurveFile, LoadingChecksAndErrors)
{
    const auto reference = defaults();
    const struct
    {
        const char* what;
        juce::File file;
        int curve, nbCurves;
        const char* error;
    } cases[] = {
        {"value 130 on line 5", fixture("value-130-at-line-5.txt"), 1, 4,
         "Error while parsing curve file: Value at line 5 is 130 (> 127)"},
        {"no such file", fixture("missing.txt"), 1, 4, CurveFile::kCannotOpen},
        {"no curve selected", fixture("reference-curve-1.txt"), -1, 4, CurveFile::kCurveOutOfRange},
        {"no curve selected, a stale index", fixture("reference-curve-1.txt"), 7, 4,
         CurveFile::kCurveOutOfRange},
        {"beyond the product's curves", fixture("reference-curve-1.txt"), 1, 0, CurveFile::kCurveOutOfRange},
    };
    // Each failing load leaves curve 1 equal to its reference; curve indexes of -1, 7, or any
    // index when the product has no curves give kCurveOutOfRange.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto s = reference;
        EXPECT_EQ(CurveFile::loadCurveFile(c.file, s, c.curve, c.nbCurves), c.error);
        EXPECT_TRUE(VelocityCurve::equalsReference(s, 1)) << "the curve is left as it was";
    }

    auto s = reference;
    // The fixture is what saving userCurves[0] produces, so loading it into curve 3 makes curve 3
    // equal to curve 0.
    EXPECT_EQ(CurveFile::loadCurveFile(fixture("reference-curve-1.txt"), s, 3, 4), "");
    EXPECT_TRUE(
        std::equal(std::begin(s.userCurves[3]), std::end(s.userCurves[3]), std::begin(s.userCurves[0])));
}

TEST(CurveFile, ShortAndUntidyFiles)
{
    auto s = defaults();
    // "10", "abc", "-5", " 20 " and an empty line: text counts as 0, a negative value too, and
    // the points after the last line keep their values.
    EXPECT_EQ(CurveFile::loadCurveFile(fixture("short-and-messy.txt"), s, 0, 4), "");
    const auto points = VelocityCurve::pointsFromWords(s.userCurves[0]);
    // Points 5 to 7 were never read from the file and keep their factory values.
    const int expected[] = {10, 0, 0, 20, 0, 10, 12, 14};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(points[(size_t)k], expected[k]) << k;
}

TEST(CurveFile, TextThatIsNotUtf8OrStartsWithAByteOrderMark)
{
    const struct
    {
        const char* what;
        std::string bytes;
        // -1 in a column means that point is expected to keep its value from before the load.
        int first, second, third;
    } cases[] = {
        // A sequence cut short at the end of the file was read past the end of the text.
        {"cut sequence at the end", "10\n20\n\xE2", 10, 20, 0},
        {"stray bytes", "\x80x\n30\xC0\n40", 0, 30, 40},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "30\n31\n32\n",
         30, 31, 32},
        // JUCE read one byte past a file that holds the mark alone (found by AddressSanitizer);
        // such a file is empty and changes nothing (-1: the point as it was).
        {"byte-order mark alone", "\xEF\xBB\xBF", -1, -1, -1},
    };
    testing_support::TempDirectory dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = dir.file("curve.txt");
        // Raw bytes are written as given, so no text encoding step alters the bad sequences or the
        // mark.
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));
        auto s = defaults();
        const auto before = VelocityCurve::pointsFromWords(s.userCurves[0]);
        EXPECT_EQ(CurveFile::loadCurveFile(file, s, 0, 4), "");
        const auto points = VelocityCurve::pointsFromWords(s.userCurves[0]);
        EXPECT_EQ(points[0], c.first < 0 ? before[0] : c.first);
        EXPECT_EQ(points[1], c.second < 0 ? before[1] : c.second);
        EXPECT_EQ(points[2], c.third < 0 ? before[2] : c.third);
    }
}

TEST(CurveFile, AValueTooLongForAnIntIsTooLargeNotWrappedAround)
{
    testing_support::TempDirectory dir;
    const auto file = dir.file("curve.txt");
    // 2^32 + 10 came out as 10.
    ASSERT_TRUE(file.replaceWithText("5\n4294967306\n"));
    auto s = defaults();
    // A copy of all settings, so that after the failure the whole of curve 0 can be compared with
    // its old words.
    const auto before = s;
    EXPECT_EQ(CurveFile::loadCurveFile(file, s, 0, 4),
              "Error while parsing curve file: Value at line 2 is 2147483647 (> 127)");
    EXPECT_TRUE(
        std::equal(std::begin(s.userCurves[0]), std::end(s.userCurves[0]), std::begin(before.userCurves[0])));
}
