/*
 * Stands in for the window that the device link reports to, recording each exchange event and
 * window call in public members for tests to inspect. Exchange starts, applied blocks and endings
 * are stored in call order, and error results and refused frame codes are kept in separate lists.
 * Alerts are recorded with a W: or I: prefix and closed at once, and the upgrade flag is simply
 * stored and returned.
 */
#pragma once
#include "device/core/ControllerHost.h"

#include <vector>

namespace testing_support
{
// Records what the device link reports to the window: the exchange events and the window calls.
class FakeHost : public MidiControllerHost
{
public:
    // One exchange event; comparable with == so tests can match whole expected sequences.
    struct Entry
    {
        uint8_t type, category, index;
        bool operator==(const Entry&) const = default;
    };
    struct Ending
    {
        uint8_t type, kind;
        int result;
        bool operator==(const Ending&) const = default;
    };

    void exchangeStarted(uint8_t type, uint8_t category, uint8_t index) override
    {
        started.push_back({type, category, index});
    }
    void settingBlockApplied(uint8_t type, uint8_t category, uint8_t index) override
    {
        applied.push_back({type, category, index});
    }
    void exchangeFinished(uint8_t type, uint8_t kind, int result) override
    {
        finished.push_back({type, kind, result});
        // Results 0 and 115 are left out of finishedCodes, so that list holds only the other
        // results.
        if (result != 0 && result != 115)
            finishedCodes.push_back(result);
    }
    void frameRefused(uint8_t, uint8_t, int code) override { refusedCodes.push_back(code); }
    void deviceIdentified(bool identified) override { identifications.push_back(identified); }
    void resetPagesToDefaults(bool, bool) override { ++pageResets; }

    void updateStatus(const juce::String& t) override { statuses.add(t); }
    void updateUSBStatus(const juce::String& t) override { infos.add(t); }
    void enableDisableAllUi(bool e) override { mainEnabled = e; }
    void finishFwUpgrade(int code) override { fwFinishedCodes.push_back(code); }
    void startFwUpgrade() override { ++fwStarts; }
    void restartScanningDevices() override { ++rescans; }
    void getNewFwFiles(int mode, int product, const juce::String&, int kind) override
    {
        // The URL string is dropped, and only mode, product and kind are recorded.
        catalogueChecks.push_back({mode, product, kind});
    }
    void postAttachedDevicesToOrvServer() override { ++devicePosts; }
    void showAlert(bool warning, const juce::String&, const juce::String& text,
                   std::function<void()> onClosed) override
    {
        alerts.add((warning ? "W:" : "I:") + text);
        // The close callback runs at once, so code waiting for the alert to be dismissed carries
        // on without user input.
        if (onClosed)
            onClosed();
    }
    bool isUserStartedUpgrade() const override { return userStarted; }
    void setUserStartedUpgrade(bool v) override { userStarted = v; }
    // Dump text accumulates across calls; nothing clears it.
    void appendDescriptorDumpText(const juce::String& t) override { dump << t; }

    std::vector<Entry> started, applied;
    std::vector<Ending> finished;
    // Error results of ended exchanges, and codes of refused frames nobody asked for.
    std::vector<int> finishedCodes, refusedCodes;
    std::vector<bool> identifications;
    int pageResets = 0;
    juce::StringArray statuses, infos, alerts;
    juce::String dump;
    bool mainEnabled = true, userStarted = false;
    int fwStarts = 0, rescans = 0, devicePosts = 0;
    std::vector<int> fwFinishedCodes;
    struct Check
    {
        int mode, product, kind;
    };
    std::vector<Check> catalogueChecks;
};
} // namespace testing_support
