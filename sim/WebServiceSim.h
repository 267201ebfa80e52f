#pragma once
#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

// A stand-in for the maker's web service on the loopback interface: the firmware catalogue,
// the application versions, firmware files, an installer and the attached-device report. It
// runs its own server threads; every setter may be called while it runs. Fault controls make it
// answer slowly, stall in the middle of an answer, send garbage, deeply nested JSON or a body
// without end, redirect in a loop, or fail.
//
// Served paths:
//   GET  /wy/wy_midi_firmware_v4.json          the catalogue
//   GET  /api/apps/qzmidi/linux/versions        the application versions
//   GET  /firmware/<name>                       firmware files (setFirmwareFile)
//   GET  /downloads/<name>                      installers (setInstallerFile)
//   POST /custom/postQzDevice.php               the device report (recorded)
//   GET|POST /custom/redirect/<n>               the report's redirect chain
// Texts set with setCatalogueJson / setAppVersionsJson may contain "{base}", replaced by the
// base URL when served.
class WebServiceSim
{
public:
    enum class Fault
    {
        None,
        Slow,           // wait slowDelayMs, then answer normally
        StallMidAnswer, // send half of the answer, then wait until releaseStalls() or stop()
        Garbage,        // 200 with a long text that is not JSON
        DeepJson,       // 200 with deepJsonDepth nested arrays
        ServerError,    // 500 with a long HTML body
        RedirectLoop,   // 302 back to the same path, for ever
        HugeBody,       // 200 with hugeBodyBytes of JSON-looking text, streamed without a length
    };

    struct RecordedPost
    {
        juce::String path;
        juce::String body;
        juce::StringPairArray headers;
    };

    WebServiceSim();
    ~WebServiceSim();

    // Listens on 127.0.0.1 at port (0 = any free port). Returns false if it cannot bind.
    bool start(int port = 0);
    // Ends stalled answers and the server threads; returns promptly.
    void stop();
    bool isRunning() const;
    int getPort() const;
    juce::String getBaseUrl() const; // "http://127.0.0.1:<port>"

    // ---- Firmware catalogue ---------------------------------------------------------------------
    // The generated catalogue has one entry per controller 1-12 (by default main firmware "4.6"
    // and device-side firmware "7.1", a little newer than the simulated product's 4.5 and 7.0),
    // each pointing at /firmware/<firmwareFileNameFor(id, version)>.
    void setCatalogueVersion(int productId, const juce::String& version,
                             const juce::StringArray& changelog = {});
    void setCatalogueJson(const juce::String& json); // replaces the generated catalogue
    void useGeneratedCatalogue();
    juce::String getCatalogueJson() const; // as it is served now
    static juce::String firmwareFileNameFor(int productId, const juce::String& version);
    juce::String getFirmwareUrl(const juce::String& name) const;
    void setFirmwareFile(const juce::String& name, const juce::String& content);

    // ---- Application versions -------------------------------------------------------------------
    // Generated: one "qzmidi"/"linux" item, version "8.6" by default, url /downloads/<installer>.
    void setAppVersion(const juce::String& version, const juce::StringArray& changelog = {});
    void setAppVersionsJson(const juce::String& json);
    juce::String getAppVersionsJson() const;
    void setInstallerFile(const juce::String& name, const juce::MemoryBlock& data);
    juce::String getInstallerUrl(const juce::String& name) const;

    // ---- Faults (all GET answers above) -----------------------------------------------------------
    void setFault(Fault fault);
    void setSlowDelayMs(int ms);
    void setDeepJsonDepth(int depth);
    void setHugeBodyBytes(juce::int64 bytes);
    // Bytes of huge bodies written to clients so far (a client that caps its reads stops early).
    juce::int64 getHugeBytesSent() const;
    void releaseStalls();
    // Number of answers that are stalled right now.
    int getStalledCount() const;
    // Requests received on a path ("/wy/wy_midi_firmware_v4.json", ...).
    int getRequestCount(const juce::String& path) const;

    // ---- Device report --------------------------------------------------------------------------
    void setReportStatus(int status);   // final status, 200 by default
    void setReportRedirects(int count); // 302s before the final status, 0 by default
    std::vector<RecordedPost> getRecordedPosts() const;
    int getRecordedPostCount() const;
    void clearRecordedPosts();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE(WebServiceSim)
};
