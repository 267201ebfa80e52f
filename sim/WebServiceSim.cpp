#include "sim/WebServiceSim.h"

#include "sim/SimProductTable.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
constexpr const char* kCataloguePath = "/wy/wy_midi_firmware_v4.json";
constexpr const char* kVersionsPath = "/api/apps/qzmidi/linux/versions";
constexpr const char* kReportPath = "/custom/postQzDevice.php";
constexpr const char* kDefaultMainVersion = "4.6";
constexpr const char* kDefaultDeviceSideVersion = "7.1";
constexpr const char* kDefaultAppVersion = "8.6";
constexpr const char* kCatalogueDate = "2026-01-15";

// Ids 1-6 are the main controllers, 7-12 their device-side controllers.
juce::String catalogueKey(int productId)
{
    // Ids the model table knows map to their main key. Otherwise id - 6 is tried for the
    // device-side key, so id 8 resolves to the device-side key of model 2 when the table has no
    // entry 8. An id that fits neither gives an empty key.
    if (const auto* model = SimProductTable::find(productId))
        return model->catalogueKey;
    if (const auto* model = SimProductTable::find(productId - 6))
        return model->deviceSideCatalogueKey;
    return {};
}

juce::String installerNameFor(const juce::String& version)
{
    return "QzMIDI-Tools-" + version + "-linux.deb";
}

// Valid UTF-8 is decoded as such. Otherwise bytes below 0x80 are kept and every other byte becomes
// '?', so the bytes 0x41 0xFF become "A?".
juce::String textOf(const std::string& bytes)
{
    if (juce::CharPointer_UTF8::isValidString(bytes.data(), (int)bytes.size()))
        return juce::String::fromUTF8(bytes.data(), (int)bytes.size());
    juce::String text;
    for (const unsigned char c : bytes)
        text += c < 0x80 ? (juce::juce_wchar)c : (juce::juce_wchar)'?';
    return text;
}

std::string toStd(const juce::String& s)
{
    return s.toStdString();
}

juce::var stringArray(const juce::StringArray& lines)
{
    juce::Array<juce::var> items;
    for (const auto& line : lines)
        items.add(line);
    return items;
}

// The HTTP library fills lookup tables of its own (function statics) on the first request it
// parses. It is not built for ThreadSanitizer, which therefore cannot see that a later request on
// another worker only reads them once they are complete, and reports a race. So start() sends a
// few warm-up requests, each handled whole while this gate is held, and every later request
// passes the gate: their order is then visible to the sanitizer.
struct WarmUpGate
{
    std::mutex lock;
    bool warmingUp = true;

    // While warming up, the lock is held for the whole job, so warm-up requests run one at a time.
    // Afterwards each job only takes and releases the lock, which orders it after open().
    void run(const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> g(lock);
        if (!warmingUp)
            g.unlock();
        job();
    }

    void open()
    {
        const std::lock_guard<std::mutex> g(lock);
        warmingUp = false;
    }
};

class GatedThreadPool : public httplib::ThreadPool
{
public:
    GatedThreadPool(size_t n, std::shared_ptr<WarmUpGate> g) : httplib::ThreadPool(n), gate(std::move(g)) {}

    // Wraps every connection job in the gate before handing it to the library's own pool.
    void enqueue(std::function<void()> fn) override
    {
        httplib::ThreadPool::enqueue([g = gate, fn = std::move(fn)] { g->run(fn); });
    }

private:
    std::shared_ptr<WarmUpGate> gate;
};
} // namespace

struct WebServiceSim::Impl
{
    // Versions and changelogs keyed by product id 1..12.
    struct CatalogueVersion
    {
        juce::String version;
        juce::StringArray changelog;
    };

    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    // releaseStalls() bumps stallGeneration, which wakes every stall() that began before it;
    // stalled counts the handlers waiting right now.
    int stallGeneration = 0;
    int stalled = 0;

    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;
    int port = 0;

    std::map<int, CatalogueVersion> catalogue;
    bool catalogueOverridden = false;
    juce::String catalogueOverride;
    juce::String appVersion = kDefaultAppVersion;
    juce::StringArray appChangelog{"Faster connection to the product", "Fixes in the router page"};
    bool versionsOverridden = false;
    juce::String versionsOverride;
    // Both keyed by the file name taken from the request path, e.g. "x.hex" for "/firmware/x.hex".
    std::map<juce::String, std::string> firmwareFiles, installers;

    Fault fault = Fault::None;
    int slowDelayMs = 200;
    int deepJsonDepth = 100000;
    juce::int64 hugeBodyBytes = (juce::int64)1024 * 1024 * 1024;
    // Running total over every HugeBody answer since start; nothing here resets it.
    juce::int64 hugeBytesSent = 0;
    std::map<juce::String, int> requestCounts;

    int reportStatus = 200;
    int reportRedirects = 0;
    std::vector<RecordedPost> posts;

    Impl()
    {
        // The table decides which ids are main controllers and get the main default version; the
        // others get the device-side default.
        for (int id = 1; id <= 12; ++id)
            catalogue[id] = {SimProductTable::find(id) != nullptr ? kDefaultMainVersion
                                                                  : kDefaultDeviceSideVersion,
                             {"Better handling of USB hubs", "Fixed a rare loss of MIDI clock"}};
        // Makes the default app version's download URL resolve from the start.
        installers[installerNameFor(kDefaultAppVersion)] = "QzMIDI Tools installer (simulated)\n";
    }

    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String(port); }

    // Called with lock held.
    juce::String catalogueText() const
    {
        // Any "{base}" in the override becomes the current base URL, so fixed JSON can point at
        // this server's port.
        if (catalogueOverridden)
            return catalogueOverride.replace("{base}", baseUrl());
        juce::Array<juce::var> versions;
        // Each DynamicObject is wrapped in a var, which reference-counts and frees it.
        auto* changelogs = new juce::DynamicObject();
        for (const auto& [id, entry] : catalogue)
        {
            const auto key = catalogueKey(id);
            auto* item = new juce::DynamicObject();
            item->setProperty("product", key);
            item->setProperty("version", entry.version);
            item->setProperty("url", baseUrl() + "/firmware/" + firmwareFileNameFor(id, entry.version));
            item->setProperty("date", kCatalogueDate);
            versions.add(juce::var(item));
            // Changelogs map the catalogue key to the version to {"default": lines}; an entry with
            // an empty changelog gets no changelog.
            if (!entry.changelog.isEmpty())
            {
                auto* forVersion = new juce::DynamicObject();
                forVersion->setProperty("default", stringArray(entry.changelog));
                auto* forKey = new juce::DynamicObject();
                forKey->setProperty(juce::Identifier(entry.version), juce::var(forVersion));
                changelogs->setProperty(key, juce::var(forKey));
            }
        }
        auto* root = new juce::DynamicObject();
        root->setProperty("versions", versions);
        root->setProperty("changelogs", juce::var(changelogs));
        return juce::JSON::toString(juce::var(root));
    }

    // Called with lock held.
    juce::String versionsText() const
    {
        if (versionsOverridden)
            return versionsOverride.replace("{base}", baseUrl());
        auto* item = new juce::DynamicObject();
        item->setProperty("app", "qzmidi");
        item->setProperty("platform", "linux");
        item->setProperty("version", appVersion);
        item->setProperty("url", baseUrl() + "/downloads/" + installerNameFor(appVersion));
        item->setProperty("date", kCatalogueDate);
        item->setProperty("changelogs", stringArray(appChangelog));
        juce::Array<juce::var> items;
        items.add(juce::var(item));
        auto* root = new juce::DynamicObject();
        root->setProperty("items", items);
        return juce::JSON::toString(juce::var(root));
    }

    void count(const std::string& path)
    {
        const std::lock_guard<std::mutex> l(lock);
        ++requestCounts[juce::String(path)];
    }

    bool stoppingNow()
    {
        const std::lock_guard<std::mutex> l(lock);
        return stopping;
    }

    // Waits up to ms or until stop(); returns false when stopping.
    bool pause(int ms)
    {
        std::unique_lock<std::mutex> l(lock);
        // The predicate is true only when stopping, so this returns true after a full wait of ms
        // and false as soon as stop() is called.
        return !wake.wait_for(l, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    // Waits until releaseStalls() or stop(); returns false when stopping.
    bool stall()
    {
        std::unique_lock<std::mutex> l(lock);
        // Only a release after this snapshot frees the waiter, so a stall that begins after
        // releaseStalls() waits for the next release.
        const int generation = stallGeneration;
        ++stalled;
        wake.wait(l, [&] { return stopping || stallGeneration != generation; });
        --stalled;
        return !stopping;
    }

    void serve(const httplib::Request& req, httplib::Response& res, const std::string& body, const char* type)
    {
        Fault f;
        int delay, depth;
        juce::int64 hugeBytes;
        {
            // The fault settings are copied under the lock so that no handler holds it while it
            // pauses, stalls or streams.
            const std::lock_guard<std::mutex> l(lock);
            f = fault;
            delay = slowDelayMs;
            depth = deepJsonDepth;
            hugeBytes = hugeBodyBytes;
        }
        switch (f)
        {
        case Fault::None:
            res.set_content(body, type);
            return;
        case Fault::Slow:
            // If stop() ends the pause, the answer is 503 with no body instead of the content.
            if (!pause(delay))
            {
                res.status = 503;
                return;
            }
            res.set_content(body, type);
            return;
        case Fault::Garbage:
            res.set_content("<html><head><title>Gateway</title></head><body>\x01\x02 not what you asked "
                            "for \xff\xfe; {\"versions\": [ ... ]</body></html>",
                            "text/html");
            return;
        case Fault::DeepJson:
            res.set_content(std::string((size_t)depth, '[') + std::string((size_t)depth, ']'),
                            "application/json");
            return;
        case Fault::ServerError:
            res.status = 500;
            res.set_content("<html><body><h1>500 Internal Server Error</h1><p>The server could not answer "
                            "this request.</p></body></html>",
                            "text/html");
            return;
        case Fault::RedirectLoop:
            // Redirects to the same path, so a client that follows redirects never reaches an
            // answer.
            res.set_redirect(req.path, 302);
            return;
        case Fault::HugeBody:
            // Chunked, so the client learns the size only by reading: it must stop by itself.
            res.set_chunked_content_provider(
                "application/json",
                [this, hugeBytes, sent = (juce::int64)0](size_t, httplib::DataSink& sink) mutable
                {
                    // 14 bytes of opening JSON plus padding make each chunk exactly 65536 bytes.
                    static const std::string chunk = "{\"versions\": [" + std::string(65536 - 14, ' ');
                    if (sent >= hugeBytes || stoppingNow())
                    {
                        sink.done();
                        return true;
                    }
                    // The last chunk is cut to what remains: for 100000 bytes, 65536 and then
                    // 34464 are sent.
                    const auto n = (size_t)juce::jmin((juce::int64)chunk.size(), hugeBytes - sent);
                    // Returning false when the client stops reading ends the stream.
                    if (!sink.write(chunk.data(), n))
                        return false;
                    sent += (juce::int64)n;
                    const std::lock_guard<std::mutex> l(lock);
                    hugeBytesSent += (juce::int64)n;
                    return true;
                });
            return;
        case Fault::StallMidAnswer:
        {
            auto shared = std::make_shared<std::string>(body);
            res.set_content_provider(shared->size(), type,
                                     [this, shared](size_t offset, size_t length, httplib::DataSink& sink)
                                     {
                                         // The first call sends only the first half. The next
                                         // call, starting at the half, waits in stall() before
                                         // sending the rest. A one-byte body has a half of 0, so
                                         // it stalls before its first byte.
                                         const size_t half = shared->size() / 2;
                                         if (offset < half)
                                             return sink.write(shared->data() + offset, half - offset);
                                         if (!stall())
                                             return false;
                                         return sink.write(shared->data() + offset, length);
                                     });
            return;
        }
        }
    }

    void install(httplib::Server& s)
    {
        s.Get(kCataloguePath,
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  count(req.path);
                  std::string body;
                  {
                      // The body is built under the lock and served after releasing it, so a slow
                      // or stalled answer blocks no other request.
                      const std::lock_guard<std::mutex> l(lock);
                      body = toStd(catalogueText());
                  }
                  serve(req, res, body, "application/json");
              });
        s.Get(kVersionsPath,
              [this](const httplib::Request& req, httplib::Response& res)
              {
                  count(req.path);
                  std::string body;
                  {
                      const std::lock_guard<std::mutex> l(lock);
                      body = toStd(versionsText());
                  }
                  serve(req, res, body, "application/json");
              });
        // matches[1] is the file name captured by the pattern.
        s.Get("/firmware/(.+)", [this](const httplib::Request& req, httplib::Response& res)
              { serveFile(req, res, firmwareFiles, "text/plain"); });
        s.Get("/downloads/(.+)", [this](const httplib::Request& req, httplib::Response& res)
              { serveFile(req, res, installers, "application/octet-stream"); });

        s.Post(kReportPath,
               [this](const httplib::Request& req, httplib::Response& res)
               {
                   count(req.path);
                   RecordedPost post;
                   post.path = req.path;
                   // Header names that repeat keep only their last value in the record.
                   post.body = textOf(req.body);
                   for (const auto& [name, value] : req.headers)
                       post.headers.set(name, value);
                   int redirects, status;
                   {
                       const std::lock_guard<std::mutex> l(lock);
                       // The post is recorded before any redirect, so a chain of hops still
                       // records it only once.
                       posts.push_back(post);
                       redirects = reportRedirects;
                       status = reportStatus;
                   }
                   answerReport(res, redirects, status);
               });
        // Redirect hops are counted under their own path but not recorded as posts. GET and POST
        // are both served because a client may switch method when it follows a 302.
        const auto hop = [this](const httplib::Request& req, httplib::Response& res)
        {
            count(req.path);
            int status;
            {
                const std::lock_guard<std::mutex> l(lock);
                status = reportStatus;
            }
            // The number in the path is how many redirects are still to come.
            answerReport(res, juce::String(req.matches[1].str()).getIntValue(), status);
        };
        s.Get("/custom/redirect/(\\d+)", hop);
        s.Post("/custom/redirect/(\\d+)", hop);
    }

    void serveFile(const httplib::Request& req, httplib::Response& res,
                   const std::map<juce::String, std::string>& files, const char* type)
    {
        count(req.path);
        std::string body;
        bool found = false;
        {
            const std::lock_guard<std::mutex> l(lock);
            const auto it = files.find(juce::String(req.matches[1].str()));
            if (it != files.end())
            {
                body = it->second;
                found = true;
            }
        }
        // An unknown name gets 404 whatever the fault; known files go through serve() and its
        // fault like the JSON paths.
        if (!found)
        {
            res.status = 404;
            res.set_content("Not found", "text/plain");
            return;
        }
        serve(req, res, body, type);
    }

    // remaining > 0: another redirect; otherwise the final status.
    void answerReport(httplib::Response& res, int remaining, int status)
    {
        // With reportRedirects 2, the POST redirects to /custom/redirect/1, that hop redirects to
        // /custom/redirect/0, and that hop answers with the final status.
        if (remaining > 0)
        {
            res.set_redirect(toStd(baseUrl() + "/custom/redirect/" + juce::String(remaining - 1)), 302);
            return;
        }
        res.status = status;
        res.set_content(status == 200 ? "OK" : "Error", "text/plain");
    }
};

WebServiceSim::WebServiceSim() : impl(std::make_unique<Impl>()) {}

WebServiceSim::~WebServiceSim()
{
    stop();
}

bool WebServiceSim::start(int port)
{
    // Stops any running server first, so start() can be called again to restart on another port.
    stop();
    auto server = std::make_unique<httplib::Server>();
    auto gate = std::make_shared<WarmUpGate>();
    // Every connection's job runs through the same gate that is opened below.
    server->new_task_queue = [gate] { return new GatedThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT, gate); };
    // One request per connection: each request is handled whole before its connection is closed.
    server->set_keep_alive_max_count(1);
    server->set_read_timeout(2, 0);
    server->set_write_timeout(2, 0);
    impl->install(*server);

    int bound = port;
    // Port 0 lets the system pick a free port; the bound port is then read from the server.
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        bound = -1;
    if (bound <= 0)
        return false;

    {
        const std::lock_guard<std::mutex> l(impl->lock);
        impl->stopping = false;
        impl->port = bound;
    }
    auto* raw = server.get();
    impl->server = std::move(server);
    // The server object is owned by impl, which outlives the thread because stop() joins it before
    // resetting the server.
    impl->serverThread = std::thread([raw] { raw->listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs; connections queue on the bound
    // socket meanwhile, so this wait is short.
    for (int i = 0; i < 2000 && !raw->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Paths no handler serves: nothing is counted or recorded.
    httplib::Client warmUp("127.0.0.1", bound);
    warmUp.set_connection_timeout(2, 0);
    warmUp.Get("/warm-up");
    warmUp.Post("/warm-up", "{}", "application/json");
    // Opened only after both warm-up requests have been answered.
    gate->open();
    return true;
}

void WebServiceSim::stop()
{
    {
        const std::lock_guard<std::mutex> l(impl->lock);
        // Stays set until the next start(), so a handler that pauses or stalls after stop()
        // returns at once.
        impl->stopping = true;
    }
    // Wakes handlers in pause() or stall() so the server's stop and the join below do not wait on
    // them.
    impl->wake.notify_all();
    if (impl->server != nullptr)
        impl->server->stop();
    if (impl->serverThread.joinable())
        impl->serverThread.join();
    impl->server = nullptr;
}

bool WebServiceSim::isRunning() const
{
    return impl->server != nullptr && impl->server->is_running();
}

int WebServiceSim::getPort() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->port;
}

juce::String WebServiceSim::getBaseUrl() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->baseUrl();
}

void WebServiceSim::setCatalogueVersion(int productId, const juce::String& version,
                                        const juce::StringArray& changelog)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    // Also drops a JSON override, so the generated catalogue, which includes this entry, is served
    // again.
    impl->catalogue[productId] = {version, changelog};
    impl->catalogueOverridden = false;
}

void WebServiceSim::setCatalogueJson(const juce::String& json)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->catalogueOverride = json;
    impl->catalogueOverridden = true;
}

void WebServiceSim::useGeneratedCatalogue()
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->catalogueOverridden = false;
}

juce::String WebServiceSim::getCatalogueJson() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->catalogueText();
}

juce::String WebServiceSim::firmwareFileNameFor(int productId, const juce::String& version)
{
    return catalogueKey(productId) + "-" + version + ".hex";
}

juce::String WebServiceSim::getFirmwareUrl(const juce::String& name) const
{
    return getBaseUrl() + "/firmware/" + name;
}

void WebServiceSim::setFirmwareFile(const juce::String& name, const juce::String& content)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->firmwareFiles[name] = toStd(content);
}

void WebServiceSim::setAppVersion(const juce::String& version, const juce::StringArray& changelog)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->appVersion = version;
    impl->appChangelog = changelog;
    impl->versionsOverridden = false;
    // Makes sure the new version's download URL serves an installer, without replacing one set
    // with setInstallerFile().
    auto& installer = impl->installers[installerNameFor(version)];
    if (installer.empty())
        installer = "QzMIDI Tools installer (simulated)\n";
}

void WebServiceSim::setAppVersionsJson(const juce::String& json)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->versionsOverride = json;
    impl->versionsOverridden = true;
}

juce::String WebServiceSim::getAppVersionsJson() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->versionsText();
}

void WebServiceSim::setInstallerFile(const juce::String& name, const juce::MemoryBlock& data)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->installers[name] = std::string(static_cast<const char*>(data.getData()), data.getSize());
}

juce::String WebServiceSim::getInstallerUrl(const juce::String& name) const
{
    return getBaseUrl() + "/downloads/" + name;
}

void WebServiceSim::setFault(Fault fault)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->fault = fault;
}

void WebServiceSim::setSlowDelayMs(int ms)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    // Negative delays are clamped to 0, a depth below 1 to 1, and negative sizes to 0.
    impl->slowDelayMs = juce::jmax(0, ms);
}

void WebServiceSim::setDeepJsonDepth(int depth)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->deepJsonDepth = juce::jmax(1, depth);
}

void WebServiceSim::setHugeBodyBytes(juce::int64 bytes)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->hugeBodyBytes = juce::jmax((juce::int64)0, bytes);
}

juce::int64 WebServiceSim::getHugeBytesSent() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->hugeBytesSent;
}

void WebServiceSim::releaseStalls()
{
    {
        const std::lock_guard<std::mutex> l(impl->lock);
        // Frees every handler stalled now; later ones wait for the next call.
        ++impl->stallGeneration;
    }
    impl->wake.notify_all();
}

int WebServiceSim::getStalledCount() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->stalled;
}

int WebServiceSim::getRequestCount(const juce::String& path) const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    // Keyed by the exact request path, so a download counts under its full path, e.g.
    // "/firmware/x.hex".
    const auto it = impl->requestCounts.find(path);
    return it == impl->requestCounts.end() ? 0 : it->second;
}

void WebServiceSim::setReportStatus(int status)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->reportStatus = status;
}

void WebServiceSim::setReportRedirects(int count)
{
    const std::lock_guard<std::mutex> l(impl->lock);
    // Negative counts are clamped to 0, which means no redirect at all.
    impl->reportRedirects = juce::jmax(0, count);
}

std::vector<WebServiceSim::RecordedPost> WebServiceSim::getRecordedPosts() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return impl->posts;
}

int WebServiceSim::getRecordedPostCount() const
{
    const std::lock_guard<std::mutex> l(impl->lock);
    return (int)impl->posts.size();
}

void WebServiceSim::clearRecordedPosts()
{
    const std::lock_guard<std::mutex> l(impl->lock);
    impl->posts.clear();
}
