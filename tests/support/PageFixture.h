#pragma once
#include "device/ui/PageProtocol.h"
#include "support/ControllerFixture.h"

#include <functional>
#include <map>
#include <memory>

namespace testing_support
{
// The window around a page under test: counts summary refreshes, keeps properties in memory and
// hands out the other pages a test registers.
class FakePageHost : public PageHost
{
public:
    void refreshFullSettings() override
    {
        ++refreshes;
        if (onRefreshFullSettings)
            onRefreshFullSettings();
    }
    juce::String getPropertyValueForSerialNumber(const juce::String& serial,
                                                 const juce::String& name) override
    {
        const auto it = properties.find(serial + "::" + name);
        return it != properties.end() ? it->second : juce::String();
    }
    bool setPropertyForSerialNumber(const juce::String& serial, const juce::String& name,
                                    const juce::String& value) override
    {
        properties[serial + "::" + name] = value;
        return true;
    }
    bool removePropertyForSerialNumber(const juce::String& serial, const juce::String& name) override
    {
        return properties.erase(serial + "::" + name) > 0;
    }
    juce::String getPropertyValue(const juce::String& name) override
    {
        const auto it = properties.find(name);
        return it != properties.end() ? it->second : juce::String();
    }
    bool setPropertyValue(const juce::String& name, const juce::String& value) override
    {
        properties[name] = value;
        return true;
    }
    juce::StringArray getPropertyKeys() override
    {
        juce::StringArray keys;
        for (const auto& [key, value] : properties)
            keys.add(key);
        return keys;
    }
    bool removePropertyValue(const juce::String& name) override { return properties.erase(name) > 0; }
    juce::Component* findPage(const juce::String& key) const override
    {
        const auto it = pages.find(key);
        return it != pages.end() ? it->second : nullptr;
    }

    int refreshes = 0;
    std::function<void()> onRefreshFullSettings; // what the summary window would do
    std::map<juce::String, juce::String> properties;
    std::map<juce::String, juce::Component*> pages;
};

// One page, built alone against a FakePageHost, with a fresh controller whose ports are open.
// Controls are found by their component ID, as a user finds them by their place.
template <typename Page> class PageTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        openPorts();
        page = std::make_unique<Page>(&pageHost);
        page->setBounds(0, 0, 800, 448);
    }

    void TearDown() override
    {
        page.reset();
        ControllerTest::TearDown();
    }

    template <typename Control = juce::Component> Control* find(const juce::String& id) const
    {
        return dynamic_cast<Control*>(findIn(*page, id));
    }

    // Clicks a button as the user does and lets the click be handled.
    void click(const juce::String& id)
    {
        auto* button = find<juce::Button>(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->triggerClick();
        pumpFor(5);
    }

    FakePageHost pageHost;
    std::unique_ptr<Page> page;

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
