/*
 * Runs one libcurl easy transfer through a multi handle, so the caller's stop predicate, the total
 * deadline and the stall bound are checked between waits of at most kPollMs. perform sets up the
 * handle with configure, adds the POST fields when asked, and loops until the transfer ends or a
 * bound stops it. It then maps the curl result and the HTTP status to an Outcome. Received bytes
 * pass through writeCallback, which enforces maxBytes, stamps progress for the stall check and
 * forwards them to the sink. get, post, getToMemory and getToFile differ only in the sink and POST
 * data they pass.
 */
#include "firmware/core/BoundedHttp.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

namespace BoundedHttp
{
namespace
{
// Longest wait for socket activity before the stop predicate and the bounds are checked again.
constexpr int kPollMs = 20;

using Clock = std::chrono::steady_clock;

// Shared by perform and writeCallback through CURLOPT_WRITEDATA; it is a local of perform, so it
// outlives the transfer.
struct Transfer
{
    const Sink* sink = nullptr;
    juce::int64 maxBytes = 0;
    juce::int64 received = 0;
    bool tooLarge = false;
    Clock::time_point lastProgress;
};

size_t writeCallback(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Counts only accepted bytes, so the cap is exact: with maxBytes 65536 and 60000 received, a
    // piece of 8000 sets tooLarge and ends the transfer, which perform reports as TooLarge.
    if (t->received + (juce::int64)length > t->maxBytes)
    {
        t->tooLarge = true;
        return 0; // anything but length aborts the transfer
    }
    // A refusing sink also ends the transfer, but tooLarge stays false, so perform reports Failed.
    // Empty pieces skip the sink.
    if (length > 0 && !(*t->sink)(data, length))
        return 0;
    t->received += (juce::int64)length;
    // Progress is stamped only for accepted bytes, and the stall bound measures from here.
    t->lastProgress = Clock::now();
    return length;
}

struct EasyDeleter
{
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter
{
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

bool configure(CURL* easy, const juce::String& url, const Limits& limits, Transfer& transfer)
{
    // The options are chained with &&, so the first rejected one skips the rest and fails the
    // request. Timeouts are clamped to at least 1 ms because libcurl treats 0 as no limit or its
    // default. A nonpositive maxRedirects turns following off, and MAXFILESIZE lets libcurl refuse
    // an answer whose announced size is already too big.
    const bool ok =
        curl_easy_setopt(easy, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        // Only the web protocols, also after a redirect: a redirect must not reach local files.
        && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, (long)juce::jmax(0, limits.maxRedirects)) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, (long)juce::jmax(1, limits.connectTimeoutMs)) ==
            CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, (long)juce::jmax(1, limits.totalTimeoutMs)) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)limits.maxBytes) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "QzMIDI Tools") == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeCallback) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    return ok;
}

struct SlistDeleter
{
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The body is borrowed: CURLOPT_POSTFIELDS does not copy it, so the block must live until perform
// returns.
struct PostData
{
    const juce::MemoryBlock* body = nullptr;
    juce::String contentType;
};

Result perform(const juce::String& url, const Limits& limits, const StopPredicate& shouldStop,
               const Sink& sink, const PostData* post)
{
    Result result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    // Result starts as Failed with status 0, and every early return reports exactly that.
    if (easy == nullptr || multi == nullptr)
        return result;

    const auto start = Clock::now();
    Transfer transfer;
    transfer.sink = &sink;
    // A negative cap becomes 0, so any nonempty answer is TooLarge.
    transfer.maxBytes = juce::jmax((juce::int64)0, limits.maxBytes);
    transfer.lastProgress = start;
    if (!configure(easy.get(), url, limits, transfer))
        return result;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (post != nullptr)
    {
        // POSTFIELDSIZE_LARGE gives the exact length, so the body may be binary and need not end
        // in a zero byte.
        headers.reset(curl_slist_append(nullptr, ("Content-Type: " + post->contentType).toRawUTF8()));
        if (headers == nullptr || curl_easy_setopt(easy.get(), CURLOPT_POST, 1L) != CURLE_OK ||
            curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, post->body->getData()) != CURLE_OK ||
            curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)post->body->getSize()) !=
                CURLE_OK ||
            curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK)
            return result;
    }
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return result;

    // This deadline backs up libcurl's own total timeout and is checked after every poll.
    const auto deadline = start + std::chrono::milliseconds(juce::jmax(1, limits.totalTimeoutMs));
    const auto stallLimit = std::chrono::milliseconds(limits.stallTimeoutMs);
    bool finished = false;
    for (;;)
    {
        // The stop predicate is checked first, so a stop asked for before the call ends it before
        // any I/O.
        if (shouldStop && shouldStop())
        {
            result.outcome = Outcome::Stopped;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        // No running transfer means it ended, well or badly; the reason is read from the info
        // queue below.
        if (running == 0)
        {
            finished = true;
            break;
        }
        const auto now = Clock::now();
        // Example: with stallTimeoutMs 5000, a last byte at 3 s and a check at 8.01 s, the result
        // is TimedOut. Before the first byte the stall time counts from start, so a slow connect
        // counts too.
        if (now >= deadline || (limits.stallTimeoutMs > 0 && now - transfer.lastProgress >= stallLimit))
        {
            result.outcome = Outcome::TimedOut;
            break;
        }
        // Waits for socket activity or kPollMs, whichever comes first, so the checks above run at
        // least that often.
        if (curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK)
            break;
    }

    // Set on every exit, also on stop or timeout, and counts only the bytes the sink took.
    result.bytesReceived = transfer.received;
    if (finished)
    {
        CURLcode code = CURLE_FAILED_INIT;
        int left = 0;
        // Drains the queue; if no DONE message names this handle, the code stays CURLE_FAILED_INIT
        // and the outcome is Failed.
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy.get())
                code = msg->data.result;

        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        result.statusCode = (int)status;

        // Example: a 404 answer that arrived completely gives HttpError with statusCode 404.
        // tooLarge is tested before the code is matched, because a cap hit in writeCallback shows
        // up as a write error.
        if (code == CURLE_OK)
            result.outcome = (status >= 200 && status < 300) ? Outcome::Ok : Outcome::HttpError;
        else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            result.outcome = Outcome::TooLarge;
        else if (code == CURLE_OPERATION_TIMEDOUT)
            result.outcome = Outcome::TimedOut;
        else
            result.outcome = Outcome::Failed;
    }
    // Every path that added the handle reaches this line, so it is removed before the unique_ptrs
    // free both handles.
    curl_multi_remove_handle(multi.get(), easy.get());
    return result;
}
} // namespace

Result get(const juce::String& url, const Limits& limits, const StopPredicate& shouldStop, const Sink& sink)
{
    return perform(url, limits, shouldStop, sink, nullptr);
}

Result post(const juce::String& url, const juce::MemoryBlock& body, const juce::String& contentType,
            const Limits& limits, const StopPredicate& shouldStop)
{
    // The answer is dropped but still counts toward maxBytes, so a large reply ends as TooLarge.
    const PostData data{&body, contentType};
    return perform(
        url, limits, shouldStop, [](const void*, size_t) { return true; }, &data);
}

Result getToMemory(const juce::String& url, const Limits& limits, const StopPredicate& shouldStop,
                   juce::MemoryBlock& body)
{
    // Cleared first; on a non-Ok outcome it keeps whatever arrived before the transfer ended.
    body.reset();
    return get(url, limits, shouldStop,
               [&body](const void* data, size_t size)
               {
                   body.append(data, size);
                   return true;
               });
}

Result getToFile(const juce::String& url, const juce::File& file, const Limits& limits,
                 const StopPredicate& shouldStop)
{
    Result result;
    // JUCE's deleteFile also succeeds when there is no file, so this fails only for a file that
    // cannot be removed, before any request is made.
    if (!file.deleteFile())
        return result;
    {
        // The stream is scoped so that it is closed before the cleanup below can delete the file.
        juce::FileOutputStream out(file);
        if (out.failedToOpen())
            return result;
        result = get(url, limits, shouldStop,
                     [&out](const void* data, size_t size) { return out.write(data, size); });
        out.flush();
        // An error found only at flush turns an Ok into Failed, and the file is then deleted.
        if (result.outcome == Outcome::Ok && out.getStatus().failed())
            result.outcome = Outcome::Failed;
    }
    if (result.outcome != Outcome::Ok)
        file.deleteFile();
    return result;
}
} // namespace BoundedHttp
