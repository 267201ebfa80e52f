#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>
#include <span>

class MainComponent;

// A set of settings categories (bit n = category n).
class CategorySet
{
public:
    constexpr CategorySet() = default;
    constexpr CategorySet(std::initializer_list<uint8_t> categories)
    {
        for (auto c : categories)
            bits |= 1u << c;
    }
    constexpr bool contains(uint8_t category) const { return category < 32 && (bits >> category & 1u) != 0; }

private:
    uint32_t bits = 0;
};

// One row per tab of the main window, in tab order: how the page is built and how it follows the
// exchanges of the device link. MainComponent builds its tabs from this table and drives every
// page from it; adding a page is its own files plus one row here.
struct PageRow
{
    const char* key;     // component name and ID of the page; findPage() looks pages up by it
    const char* tabName; // untranslated
    // Builds the page; nullptr leaves the tab empty.
    juce::Component* (*create)(MainComponent&);
    bool offered; // false: built with the others and removed again at start-up

    // Modes while an entry of a category goes out and when its answer arrives (2 = an exchange
    // of the page runs, 0 = usable again).
    CategorySet lockedWhileSent;      // mode 2 when a Read or Write of these goes out
    CategorySet enabledWhileWriting;  // mode 0 when a Write of these goes out
    CategorySet enabledByReadAnswers; // mode 0 when a Read answer of these arrives
    CategorySet enabledByWriteAnswers;
    // Rebuilt (createUiFromSelectedProduct) when a read of these goes out while it locks the page,
    // and when the read's answer arrives.
    CategorySet rebuiltByReads;

    // Place in the reset to defaults (product selection, factory reset); -1 = not reset.
    int resetRank;
    // Mode without a usable product: after a disconnection and while a firmware upgrade runs.
    int modeWithoutProduct;
    // The page works with a controller in bootloader mode too (mode 0 after any identification).
    bool usableWithBootloader;
};

namespace PageTable
{
std::span<const PageRow> rows();
const PageRow* find(const juce::String& key);
// Reads of these touch no control at all (the USB port tables are read while the user works).
bool isQuietRead(uint8_t category);
} // namespace PageTable
