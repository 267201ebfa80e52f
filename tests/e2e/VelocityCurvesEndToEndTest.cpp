/*
 * Drives the velocity curves panel against one simulated product and checks what reaches the
 * product's storage. The fixture stores a product whose first curve is a constant 100, starts the
 * rig without the web service, connects, and waits for the full read; each test then opens the
 * panel from the Mapper. Curve reads happen only when the panel opens, and writes go out only when
 * the panel's write timer fires, which the tests trigger by calling its handler directly. Small
 * helpers build expected 32-word curves and tell when the link has nothing pending.
 */
#include <gtest/gtest.h>

#include "device/core/FactoryDefaults.h"
#include "processors/ui/Mapper.h"
#include "processors/ui/VelocityCurvesClass.h"
#include "support/EndToEndRig.h"

#include <algorithm>

using namespace SettingCategory;
using namespace testing_support;

namespace
{
juce::File fixture(const char* name)
{
    // Curve fixture files live in a "curves" folder under the test data directory given at build
    // time.
    return juce::File(QZ_TEST_DATA_DIR).getChildFile("curves").getChildFile(name);
}

// The link is idle when no answer is awaited and the read/write queue holds nothing, so a pumped
// wait can end only after the last exchange.
bool linkIdle(MidiController& mc)
{
    return !mc.isWaitingForAnswer() && mc.getNextSettingIndexToReadWrite() == kQueueEmpty;
}

std::array<uint32_t, 32> constantCurve(uint8_t v)
{
    std::array<uint32_t, 32> words{};
    // Multiplying by 0x01010101 repeats the byte in all four lanes of each word, for example 100
    // (0x64) gives 0x64646464.
    words.fill(0x01010101u * v);
    return words;
}

std::array<uint32_t, 32> referenceCurve(int curve)
{
    std::array<uint32_t, 32> words{};
    // Copies the factory reference curve into a 32-word array, so it can be compared with the
    // simulated storage.
    std::copy(std::begin(FactoryDefaults::referenceVelocityCurve[curve]),
              std::end(FactoryDefaults::referenceVelocityCurve[curve]), words.begin());
    return words;
}

class VelocityCurvesEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimProductConfig config;
        config.productId = 6;
        config.mainFirmware = {4, 5};
        product = &rig.addProduct(config);
        // The product holds a modified first curve.
        auto storage = product->getFactoryDefaults();
        // Storing a non-reference first curve lets the tests tell a read or written curve apart
        // from the factory one.
        storage.curves[0] = constantCurve(100);
        ASSERT_TRUE(product->setStorage(storage));

        rig.start();
        ASSERT_TRUE(rig.connectDirectly(12, product->getPortNames()[0]));
        // The full read must have finished before a test opens the panel, so that the curve reads
        // counted afterwards come only from the panel.
        ASSERT_TRUE(rig.waitForFullRead()) << rig.status();
        mapper = rig.main->getMapperClassPointer();
        ASSERT_NE(mapper, nullptr);
        panel = mapper->getVelocityCurvesClassPointer();
    }

    // Passing false starts no web service, so the rig's endpoints point at a loopback port where
    // nothing listens.
    EndToEndRig rig{false};
    SimulatedProduct* product = nullptr;
    ::Mapper* mapper = nullptr;
    VelocityCurvesClass* panel = nullptr;
};
} // namespace

TEST_F(VelocityCurvesEndToEnd, OpeningReadsTheCurvesAndAnEditedCurveLandsInTheProduct)
{
    EXPECT_EQ(readsByCategory(*product)[UserCurves], 0) << "curves are not part of the full read";
    mapper->showHideVelocityCurvesPanel();
    ASSERT_TRUE(
        pumpUntil([&] { return readsByCategory(*product)[UserCurves] == 4 && linkIdle(*rig.mc); }, 20000));
    EXPECT_EQ(rig.mc->snvSettings.userCurves[0][0], 0x64646464u);
    // The drawing's model stores 127 minus the curve value, so the read 100 appears as column 27.
    EXPECT_EQ(panel->getDrawComponent().getModel().column(0), 127 - 100)
        << "the drawing shows the read curve";

    // A double click on the third curve makes it a constant 64; the timer writes it.
    panel->setCurveIndexSegmentIndex(2);
    panel->getDrawComponent().getModel().mouseDoubleClick();
    panel->getDrawComponent().getModel().mouseRelease(rig.mc->snvSettings.userCurves[2]);
    panel->velocityCurveChangedAtIndex();
    // Calls the timer's handler directly instead of waiting for the timer to run.
    panel->writeTimerExpired();
    ASSERT_TRUE(pumpUntil([&] { return product->getStorage().curves[2] == constantCurve(64); }, 20000));
    EXPECT_TRUE(pumpUntil([&] { return linkIdle(*rig.mc); }, 20000));
    EXPECT_EQ(product->getStorage().curves[1], referenceCurve(1)) << "untouched curves are not written";
    // Exactly one curve write proves that only the edited curve was sent.
    EXPECT_EQ(product->countCommands(Write, UserCurves), 1);
}

TEST_F(VelocityCurvesEndToEnd, AReferenceCurveLoadedOverAModifiedOneOnTheProductIsWritten)
{
    mapper->showHideVelocityCurvesPanel();
    ASSERT_TRUE(
        pumpUntil([&] { return readsByCategory(*product)[UserCurves] == 4 && linkIdle(*rig.mc); }, 20000));
    panel->setCurveIndexSegmentIndex(0);
    // An empty return means the file was loaded, and loading only arms the write timer.
    EXPECT_EQ(panel->fileLoadCurveSelected(fixture("reference-curve-1.txt").getFullPathName()), "");
    EXPECT_TRUE(panel->isWriteTimerRunning());
    panel->writeTimerExpired();
    ASSERT_TRUE(pumpUntil([&] { return product->getStorage().curves[0] == referenceCurve(0); }, 20000));
}

// The panel at the smallest, the default and the largest window: every control inside the panel,
// none on top of another. With QZ_SCREENSHOT_DIR set, the window is also written there as PNG.
TEST_F(VelocityCurvesEndToEnd, ThePanelFitsTheMapperPageAtEveryWindowSize)
{
    // The stored window size is set before the panel opens, so the panel is laid out from this
    // size.
    rig.mc->mainWindowSize[0] = 600.0f;
    rig.mc->mainWindowSize[1] = 800.0f;
    rig.main->getTabs().setCurrentTabIndex(1);
    mapper->showHideVelocityCurvesPanel();
    ASSERT_TRUE(
        pumpUntil([&] { return linkIdle(*rig.mc) && readsByCategory(*product)[UserCurves] == 4; }, 20000));
    panel->getDrawComponent().getModel().mousePress(40, 20);

    // The smallest, the default and the largest window sizes.
    for (const auto& [w, h] : {std::pair{654, 490}, std::pair{800, 600}, std::pair{1680, 1260}})
    {
        rig.main->setSize(w, h);
        ASSERT_TRUE(panel->isVisible() && mapper->isVisible());
        const auto area = panel->getLocalBounds();
        std::vector<juce::Component*> shown;
        for (auto* c : panel->getChildren())
            if (c->isVisible())
                shown.push_back(c);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            // The pairwise check compares each visible child with every later one, so every
            // overlap is reported once together with both component IDs.
            EXPECT_TRUE(area.contains(shown[i]->getBounds())) << shown[i]->getComponentID() << " at " << w;
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->getBounds().intersects(shown[j]->getBounds()))
                    << shown[i]->getComponentID() << " / " << shown[j]->getComponentID() << " at " << w;
        }
        EXPECT_TRUE(mapper->getLocalBounds().contains(panel->getBounds())) << w;

        const auto dir = juce::SystemStats::getEnvironmentVariable("QZ_SCREENSHOT_DIR", {});
        if (dir.isNotEmpty())
        {
            const auto image = rig.main->createComponentSnapshot(rig.main->getLocalBounds(), true, 1.0f);
            juce::FileOutputStream out(juce::File(dir).getChildFile("curves-" + juce::String(w) + ".png"));
            // The stream appends to an existing file, so rewinding and truncating replaces a
            // screenshot left by an earlier run.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    }
}
