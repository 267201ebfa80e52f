#pragma once
#include <juce_core/juce_core.h>

// Firmware catalogue result: the entry chosen for one product.
struct FwFileModel
{
    juce::String version, date, url, product;
    juce::StringArray changelogs;
    bool valid = false;
};

// Application version result: the newest published version of the tool.
struct AppVersionModel
{
    juce::String version, date, url, app, platform;
    juce::StringArray changelogs;
    bool valid = false;
};
