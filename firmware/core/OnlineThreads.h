#pragma once
#include <juce_events/juce_events.h>

#include "device/core/MessageMailbox.h"
#include "firmware/core/BoundedHttp.h"
#include "firmware/core/OnlineModels.h"

// Background lookups on the maker's web service. Each thread copies everything it needs when it
// is created, reads one answer with bounded time and size, decodes it on its own thread and
// posts at most one AsyncMessageCallBacks to the mailbox, which hands it to its listener on the
// message thread unless it was closed meanwhile. Deleting a thread stops it and waits for it,
// which takes at most a few tens of milliseconds.

// Answers of this many characters or fewer count as no answer.
constexpr int kMinUsefulAnswerChars = 50;

// Firmware catalogue (kind 0) or firmware file (kind 1).
class FileDownloadThread : public juce::Thread
{
public:
    enum Kind
    {
        Catalogue = 0,
        FirmwareFile = 1,
    };

    FileDownloadThread(const juce::String& url, std::shared_ptr<MessageMailbox> mailbox, int productId,
                       int kind, const BoundedHttp::Limits& limits = {});
    ~FileDownloadThread() override;

    void run() override;

    // The catalogue entry for productId (1-12): the last entry with that product's key wins.
    static FwFileModel decodeFwJson(const juce::String& text, int productId);

    // Catalogue key of a controller (main 1-6, device-side 7-12), "" for other ids.
    static juce::String catalogueKeyForProduct(int productId);

private:
    const juce::String url;
    const std::shared_ptr<MessageMailbox> mailbox;
    const int productId;
    const int kind;
    const BoundedHttp::Limits limits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FileDownloadThread)
};

// Published versions of the tool. Only mode 2 looks anything up; other modes post nothing.
class AppVersionCheckThread : public juce::Thread
{
public:
    static constexpr int kModeAppVersions = 2;

    AppVersionCheckThread(const juce::String& url, std::shared_ptr<MessageMailbox> mailbox, int mode,
                          const BoundedHttp::Limits& limits = {});
    ~AppVersionCheckThread() override;

    void run() override;

    // The highest version for this application and platform (the last of equal ones).
    static AppVersionModel decodeFwJson(const juce::String& text);

private:
    const juce::String url;
    const std::shared_ptr<MessageMailbox> mailbox;
    const int mode;
    const BoundedHttp::Limits limits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AppVersionCheckThread)
};

namespace OnlineDownloads
{
// Name used when an installer URL yields no usable file name.
extern const char* const kFallbackInstallerName;

// A plain file name for an installer taken from its URL: the last path segment without query or
// fragment, percent-decoded, with no path separators, no "..", no control characters and not
// empty or hidden; the fallback name when nothing usable is left.
juce::String installerFileNameFromUrl(const juce::String& url);

// Limits of an installer download: large files over slow links, but never an endless wait.
BoundedHttp::Limits installerLimits();
} // namespace OnlineDownloads
