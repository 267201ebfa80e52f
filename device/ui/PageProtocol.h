#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The page protocol every page offers. Modes of enableDisableAllUi: 0 normal use, 1 everything
// disabled (no device, disconnection, firmware upgrade), 2 an exchange of this page's categories
// is running (each page decides which controls stay usable then).
class PageProtocol
{
public:
    virtual ~PageProtocol() = default;
    virtual void createUiFromSelectedProduct() = 0;
    virtual void initDefault(bool flag, bool flag2) = 0;
    virtual void enableDisableAllUi(int mode) = 0;

    // Events of the device link, given to every page after the window has applied the modes of
    // its page table; a page refreshes what it shows of the category here.
    virtual void settingExchangeStarted(uint8_t /*type*/, uint8_t /*category*/, uint8_t /*index*/) {}
    virtual void settingBlockApplied(uint8_t /*type*/, uint8_t /*category*/, uint8_t /*index*/) {}
    // The product went away; the window has reset the page and disables it next.
    virtual void deviceDisconnected() {}
    // Port names to build again: after a rename (inOutIdx: inputs, then outputs) and after a
    // device report for a USB host slot (usbIdx). Pages that show no port names ignore them.
    virtual void updatePortNameAtIdx(int /*inOutIdx*/) {}
    virtual void updateUsbHostPortNameAtIdx(int /*usbIdx*/) {}
};

// What a page needs from the window around it: MainComponent, or a fake in the page tests.
class PageHost
{
public:
    virtual ~PageHost() = default;
    // Redraws the full settings summary, when it is open.
    virtual void refreshFullSettings() = 0;
    // The properties file, keyed by the product's serial number.
    virtual juce::String getPropertyValueForSerialNumber(const juce::String& serial,
                                                         const juce::String& name) = 0;
    virtual bool setPropertyForSerialNumber(const juce::String& serial, const juce::String& name,
                                            const juce::String& value) = 0;
    virtual bool removePropertyForSerialNumber(const juce::String& serial, const juce::String& name) = 0;
    // The user's own keys of the properties file, not tied to a product (the curve editor's grid).
    virtual juce::String getPropertyValue(const juce::String& /*name*/) { return {}; }
    virtual bool setPropertyValue(const juce::String& /*name*/, const juce::String& /*value*/)
    {
        return false;
    }
    // Every key of the properties file, in its order, and removal of a user's own key (the
    // remembered USB devices of the reservation panel).
    virtual juce::StringArray getPropertyKeys() { return {}; }
    virtual bool removePropertyValue(const juce::String& /*name*/) { return false; }
    // Another page by its key (the component ID its page table row gives it), or nullptr.
    virtual juce::Component* findPage(const juce::String& key) const = 0;
};
