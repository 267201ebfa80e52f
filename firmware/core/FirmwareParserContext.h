#pragma once
#include <juce_core/juce_core.h>

#include <functional>

// The question asked when a chosen firmware file names another product than the selected one.
struct ProductMismatchWarning
{
    juce::String title, message, upgradeButtonText, cancelButtonText;
};

// What the HEX parser needs from the device link and the firmware page. Texts are handed over
// untranslated; whoever shows them translates them.
class FirmwareParserContext
{
public:
    virtual ~FirmwareParserContext() = default;

    // SysEx product byte of the selected product (0 when it has none).
    virtual int getProductIdForSelectedProduct() const = 0;
    // The selected product's normal firmware answered the identification query.
    virtual bool isSelectedProductConnected() const = 0;
    // Selects another product id. Must also set the firmware window of the image being parsed.
    virtual void changeSelectedProduct(int productId) = 0;
    virtual void postStatusText(const juce::String& text) = 0;
    // Shows the OK/Cancel question without waiting for it. onClosed gets 1 for the upgrade button
    // and 0 for cancel; it must not be called after the image or this context are gone.
    virtual void showProductMismatchWarning(const ProductMismatchWarning& warning,
                                            std::function<void(int result)> onClosed) = 0;
    virtual void enableDisableFwUpgradeButton(bool enable) = 0;
};
