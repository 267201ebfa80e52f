/*
 * Sets up the Settings page on its own. SetUp opens the controller's ports. showFor then connects
 * a main product, resets its settings and builds the page in mode 0. TearDown destroys the page
 * before the base fixture tears down the controller. Tests look up controls with find and read
 * combo box entries with itemTexts.
 */
#pragma once
#include "device/ui/Settings.h"
#include "support/ControllerFixture.h"

#include <memory>

namespace testing_support
{
// The Settings page alone, for a connected main product, with its sub-pages built for it.
class SettingsPageTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        openPorts();
    }

    void TearDown() override
    {
        // The page goes first, while the controller it was built against still exists.
        settings.reset();
        ControllerTest::TearDown();
    }

    // Connects a product as identification does and builds the page for it, in mode 0.
    void showFor(int product, FirmwareVersion fw, FirmwareVersion deviceFw = 7.005f)
    {
        connectMain(product, fw, deviceFw);
        if (const auto* info = ProductCatalogue::mainProduct(product))
            mc->deviceName = info->displayName;
        // The settings are reset before the page is built, so createUiFromSelectedProduct starts
        // from them.
        mc->resetSettingsToDefaults(true);
        settings = std::make_unique<Settings>(nullptr);
        settings->setBounds(0, 0, 800, 448);
        settings->createUiFromSelectedProduct();
        settings->enableDisableAllUi(0);
    }

    template <typename Control = juce::Component>
    static Control* find(juce::Component* parent, const juce::String& id)
    {
        // A null parent yields null, so a lookup under a page that was not built just fails.
        if (parent == nullptr)
            return nullptr;
        // A match of the wrong type yields null at once, and its children are not searched.
        if (parent->getComponentID() == id)
            return dynamic_cast<Control*>(parent);
        for (auto* child : parent->getChildren())
            if (auto* found = find<Control>(child, id))
                return found;
        return nullptr;
    }

    static juce::StringArray itemTexts(const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add(box.getItemText(i));
        return texts;
    }

    std::unique_ptr<Settings> settings;
};
} // namespace testing_support
