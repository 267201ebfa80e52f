#pragma once
#include <juce_events/juce_events.h>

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

// Results of the online threads, posted to MainComponent from any thread.
class AsyncMessageCallBacks : public juce::Message
{
public:
    AsyncMessageCallBacks(int c, const juce::String& t, const FwFileModel& fw, const AppVersionModel& app)
        : text(t), code(c), fwFile(fw), appVersion(app)
    {
    }
    juce::String text;
    int code;
    FwFileModel fwFile;
    AppVersionModel appVersion;
};

enum AsyncMessageCallBackCode
{
    FirmwareCatalogueReceived = 0,
    FirmwareFileReceived = 1,
    AppVersionReceived = 2,
};
