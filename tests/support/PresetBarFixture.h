#pragma once
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "device/core/MidiController.h"
#include "options/ui/ComboBoxWithListener.h"
#include "options/ui/Presets.h"
#include "support/FakePortBackend.h"
#include "support/Frames.h"
#include "support/MessageLoop.h"
#include "support/TempDirectory.h"

#include <optional>

namespace testing_support
{
namespace detail
{
// On a bare X server a desktop window provokes X errors that JUCE tolerates only in a standalone
// application, so the test program presents itself as one, like the tool.
inline juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
inline const bool presentsAsStandaloneApp = []
{
    juce::JUCEApplicationBase::createInstance = &noApplication;
    return true;
}();
} // namespace detail

// The real main window's content with its preset bar, connected to a product on fake ports.
// Message boxes, option boxes, file dialogs and quitting are recorded instead of shown. Tests that
// type names put it on the screen (onScreen), since the name editor needs the keyboard focus; their
// program is then listed in tests/CMakeLists.txt among those that share the display's focus.
class PresetBarFixture : public ::testing::Test
{
protected:
    static constexpr uint8_t kZarn = 0x2A; // product 6 on the wire

    void SetUp() override
    {
        MidiController::deleteInstance();
        mc = MidiController::getInstance();
        mc->setPortBackend(ports);
        mc->endpoints.updateServer = "http://127.0.0.1:9"; // nothing listens there
        main = std::make_unique<MainComponent>();
        main->stopTimerAutoDetectMidiDevice();
        main->usePropertiesFile(dir.file("test.qzProperties"));
        main->alertInterceptor = [this](bool warning, juce::String title, juce::String text)
        { alerts.add((warning ? "W:" : "I:") + title + ":" + text); };
        main->optionBoxInterceptor = [this](juce::String title, juce::String message, juce::String b1,
                                            juce::String b2, std::function<void(int)> answer)
        {
            boxes.add(title + "|" + message + "|" + b1 + "|" + b2);
            boxAnswer = std::move(answer);
        };
        bar = main->getPresetsClassPointer();
        bar->linkIdlePollMs = 1;
        bar->fileDialogInterceptor =
            [this](const Presets::FileDialogRequest& request, std::function<void(const juce::URL&)> answer)
        {
            dialogs.push_back(request);
            if (nextDialogAnswer.has_value())
            {
                const auto file = *nextDialogAnswer;
                nextDialogAnswer.reset();
                answer(file == juce::File() ? juce::URL() : juce::URL(file));
            }
            else
            {
                openDialogAnswer = std::move(answer);
            }
        };
        bar->quitHandler = [this] { ++quits; };

        main->setSize(800, 600);
        if (onScreen)
        {
            main->addToDesktop(0);
            main->setVisible(true);
        }

        ports->plug("Test");
        ASSERT_EQ(mc->OpenMidiIn(0, "in:Test"), 1);
        ASSERT_EQ(mc->OpenMidiOut(0, "out:Test"), 1);
    }

    void TearDown() override
    {
        main.reset(); // destroys the controller too
        pumpFor(10);
    }

    // A connected product with its factory settings, as after a connection and a full read, with
    // this preset current.
    void connect(int product, float reportedFirmware, int preset)
    {
        mc->changeSelectedProduct(product);
        mc->setConnected(true);
        mc->firmwareVersion = FirmwareVersion::fromReported(reportedFirmware);
        mc->deviceName = "ZarnMIDI Pro";
        mc->serialNumber = "QZ6-000123";
        mc->initDefaultSettings(false, true);
        mc->setCurrentPreset(preset);
        main->updatePresetUi(preset);
        main->enableDisableAllUi(true);
    }

    juce::ComboBox& box() { return bar->getPresetComboBox(); }
    juce::TextEditor* editor() { return bar->getNameBox().getNameEditor(); }
    template <typename Control = juce::Component> Control* find(const juce::String& id)
    {
        return dynamic_cast<Control*>(findIn(*bar, id));
    }
    bool isEnabled(const juce::String& id) { return find(id) != nullptr && find(id)->isEnabled(); }

    // Keys typed into the name editor (opened by the edit button when it is not open yet).
    void type(const juce::String& keys)
    {
        if (editor() == nullptr)
            click("buttonEditPresetName");
        ASSERT_NE(editor(), nullptr);
        for (auto c : keys)
        {
            ASSERT_NE(editor(), nullptr) << "the name editor closed: another window took the keyboard focus";
            editor()->keyPressed(juce::KeyPress((int)c, 0, c));
            pumpFor(5);
        }
    }
    void clearEditor()
    {
        ASSERT_NE(editor(), nullptr);
        editor()->setText({}, true);
        pumpFor(5);
    }
    void pressReturn()
    {
        ASSERT_NE(editor(), nullptr);
        editor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        pumpFor(20);
    }
    // Picks a preset in the list as the user does.
    void pick(int slot)
    {
        box().setSelectedItemIndex(slot, juce::sendNotificationAsync);
        pumpFor(20);
    }
    void click(const juce::String& id)
    {
        auto* button = find<juce::Button>(id);
        ASSERT_NE(button, nullptr) << id;
        button->triggerClick();
        pumpFor(10);
    }

    // The product answers the frame it was sent last.
    void acknowledgeLast()
    {
        const auto f = ports->lastSent();
        ASSERT_GE(f.size(), 10u);
        deliver(writeAck(kZarn, f[7], f[8], f[9]));
    }
    void deliver(const Bytes& frame)
    {
        const auto before = ports->sent.size();
        ports->inject(frame);
        pumpUntil([&] { return ports->sent.size() > before || !mc->isWaitingForAnswer(); }, 500);
    }
    // Acknowledges every write until the exchange ends; the frames written, in order.
    std::vector<Frame> acknowledgeAll()
    {
        std::vector<Frame> written;
        size_t seen = ports->sent.size();
        if (seen > 0 && mc->isWaitingForAnswer())
            written.push_back(ports->lastSent());
        while (mc->isWaitingForAnswer() && written.size() < 1000)
        {
            acknowledgeLast();
            if (ports->sent.size() == seen)
                break;
            seen = ports->sent.size();
            written.push_back(ports->lastSent());
        }
        return written;
    }

    static juce::File fixture(const char* name)
    {
        return juce::File(QZ_TEST_DATA_DIR).getChildFile("presets").getChildFile(name);
    }

    bool onScreen = false; // set in the constructor of a test class that types
    std::shared_ptr<FakePortBackend> ports = std::make_shared<FakePortBackend>();
    MidiController* mc = nullptr;
    TempDirectory dir;
    std::unique_ptr<MainComponent> main;
    Presets* bar = nullptr;

    juce::StringArray alerts, boxes;
    std::function<void(int)> boxAnswer;
    std::vector<Presets::FileDialogRequest> dialogs;
    // The next file dialog is answered with this file (juce::File() cancels); unset, it stays open.
    std::optional<juce::File> nextDialogAnswer;
    // The answer of the dialog left open.
    std::function<void(const juce::URL&)> openDialogAnswer;
    int quits = 0;

private:
    static juce::Component* findIn(juce::Component& parent, const juce::String& id)
    {
        if (parent.getComponentID() == id)
            return &parent;
        for (auto* child : parent.getChildren())
            if (auto* found = findIn(*child, id))
                return found;
        return nullptr;
    }
};
} // namespace testing_support
