#pragma once
#include <cstdint>

// What the Settings page asks of each of its sub-pages (see its table of sub-pages).
class SettingsSubPage
{
public:
    virtual ~SettingsSubPage() = default;
    virtual void createUiFromSelectedProduct() {}
    // Resets the sub-page's part of the image (all preset slots or the current one) and its
    // controls, and writes it when asked.
    virtual void resetToDefaults(bool writeToDevice, bool allPresets) = 0;
    virtual void enableDisableAllUi(int mode) = 0;
    // A block was read or acknowledged; a sub-page refreshes what it shows of that category.
    virtual void settingBlockApplied(uint8_t /*type*/, uint8_t /*category*/, uint8_t /*index*/) {}
};
