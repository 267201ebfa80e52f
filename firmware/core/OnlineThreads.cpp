#include "firmware/core/OnlineThreads.h"

#include "device/protocol/ProductCatalogue.h"
#include "firmware/core/OnlineJson.h"

#include <cstring>

namespace
{
// The read loop checks for a stop request every few tens of milliseconds; this only guards
// against a forced kill if decoding a large answer is still under way.
constexpr int kStopWaitMs = 10000;

enum class Answer
{
    Text,    // text holds the answer, "" when there was none (no network, time-out, HTTP error)
    Refused, // an answer came but is not acceptable (too large): treated like an invalid one
    Stopped, // the thread was asked to end
};

// Bytes from the network as text. Invalid UTF-8 and NUL bytes become '?', so garbage stays as
// long as it was and is rejected by the decoders instead of being cut short.
juce::String textFromBytes(const juce::MemoryBlock& body)
{
    const auto* bytes = static_cast<const char*>(body.getData());
    const auto size = (int)body.getSize();
    if (size == 0)
        return {};
    const bool hasNul = std::memchr(bytes, 0, (size_t)size) != nullptr;
    if (!hasNul && juce::CharPointer_UTF8::isValidString(bytes, size))
        return juce::String::fromUTF8(bytes, size);
    juce::MemoryBlock cleaned(body);
    auto* c = static_cast<unsigned char*>(cleaned.getData());
    for (int i = 0; i < size; ++i)
        if (c[i] == 0 || c[i] >= 0x80)
            c[i] = '?';
    return juce::String::fromUTF8(static_cast<const char*>(cleaned.getData()), size);
}

Answer fetchAnswer(const juce::String& url, const BoundedHttp::Limits& limits, juce::Thread& thread,
                   juce::String& text)
{
    text.clear();
    juce::MemoryBlock body;
    const auto result = BoundedHttp::getToMemory(
        url, limits, [&thread] { return thread.threadShouldExit(); }, body);
    switch (result.outcome)
    {
    case BoundedHttp::Outcome::Ok:
        text = textFromBytes(body);
        return Answer::Text;
    case BoundedHttp::Outcome::TooLarge:
        return Answer::Refused;
    case BoundedHttp::Outcome::Stopped:
        return Answer::Stopped;
    case BoundedHttp::Outcome::HttpError:
    case BoundedHttp::Outcome::Failed:
    case BoundedHttp::Outcome::TimedOut:
        break;
    }
    return Answer::Text;
}

void post(juce::Thread& thread, MessageMailbox* mailbox, int code, const juce::String& text,
          const FwFileModel& fw, const AppVersionModel& app)
{
    // A thread that is being replaced or deleted no longer reports.
    if (mailbox != nullptr && !thread.threadShouldExit())
        mailbox->post(new AsyncMessageCallBacks(code, text, fw, app));
}

bool has(const juce::var& object, const char* name)
{
    return object.getDynamicObject() != nullptr && object.getDynamicObject()->hasProperty(name);
}

juce::String member(const juce::var& object, const char* name)
{
    return object.getProperty(name, {}).toString();
}

// The number a version text starts with ("8.7" gives 8.7, "-1" gives -1). Only signs, digits and
// points are read: JUCE's reading of an exponent overflows when it is long, and no version has one.
double versionNumber(const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const bool negative = trimmed.startsWithChar('-');
    const double value = (negative ? trimmed.substring(1) : trimmed)
                             .initialSectionContainingOnly("0123456789.")
                             .getDoubleValue();
    return negative ? -value : value;
}
} // namespace

// ---- FileDownloadThread -----------------------------------------------------------------------

FileDownloadThread::FileDownloadThread(const juce::String& u, std::shared_ptr<MessageMailbox> box,
                                       int product, int k, const BoundedHttp::Limits& lim)
    : juce::Thread("fileDwthread"), url(u), mailbox(std::move(box)), productId(product), kind(k), limits(lim)
{
}

FileDownloadThread::~FileDownloadThread()
{
    stopThread(kStopWaitMs);
}

void FileDownloadThread::run()
{
    juce::String text;
    const auto answer = fetchAnswer(url, limits, *this, text);
    if (answer == Answer::Stopped)
        return;
    // A firmware file too large to be one is a download that failed, which the user waits to hear
    // about; a catalogue that large, or one that cannot be read (a captive portal's login page), is
    // no catalogue: it is posted as such, since a device-side controller waits for the catalogue's
    // answer before it hands over to the main one.
    if (answer == Answer::Refused && kind != FirmwareFile)
        text = {};
    if (text.length() <= kMinUsefulAnswerChars)
    {
        post(*this, mailbox.get(), FirmwareCatalogueReceived, {}, {}, {});
        return;
    }
    if (kind == FirmwareFile)
    {
        post(*this, mailbox.get(), FirmwareFileReceived, text, {}, {});
        return;
    }
    post(*this, mailbox.get(), FirmwareCatalogueReceived, {}, decodeFwJson(text, productId), {});
}

juce::String FileDownloadThread::catalogueKeyForProduct(int productId)
{
    if (const auto* info = ProductCatalogue::mainProduct(productId))
        return info->catalogueKey;
    if (ProductCatalogue::isDeviceSideProduct(productId))
        return ProductCatalogue::mainProduct(ProductCatalogue::mainProductOf(productId))
            ->deviceSideCatalogueKey;
    return {};
}

FwFileModel FileDownloadThread::decodeFwJson(const juce::String& text, int productId)
{
    FwFileModel model;
    const auto key = catalogueKeyForProduct(productId);
    juce::var json;
    if (key.isEmpty() || !OnlineJson::parse(text, json))
        return model;

    if (const auto* entries = json.getProperty("versions", {}).getArray())
    {
        for (const auto& entry : *entries)
        {
            if (has(entry, "product") && member(entry, "product") != key)
                continue;
            if (has(entry, "version") && versionNumber(member(entry, "version")) < 0.0)
                continue;
            if (has(entry, "product"))
                model.product = member(entry, "product");
            if (has(entry, "version"))
                model.version = member(entry, "version");
            if (has(entry, "url"))
                model.url = member(entry, "url");
            if (has(entry, "date"))
                model.date = member(entry, "date");
        }
    }

    if (model.version.isNotEmpty())
    {
        const auto forVersion = json.getProperty("changelogs", {})
                                    .getProperty(key, {})
                                    .getProperty(juce::Identifier(model.version), {});
        model.changelogs = OnlineJson::nonEmptyStrings(forVersion.getProperty("default", {}));
    }

    model.valid = model.url.length() > 10 && model.date.isNotEmpty() && model.product.isNotEmpty() &&
                  model.version.isNotEmpty();
    return model;
}

// ---- AppVersionCheckThread --------------------------------------------------------------------

AppVersionCheckThread::AppVersionCheckThread(const juce::String& u, std::shared_ptr<MessageMailbox> box,
                                             int m, const BoundedHttp::Limits& lim)
    : juce::Thread("appVersionCheckThread"), url(u), mailbox(std::move(box)), mode(m), limits(lim)
{
}

AppVersionCheckThread::~AppVersionCheckThread()
{
    stopThread(kStopWaitMs);
}

void AppVersionCheckThread::run()
{
    if (mode != kModeAppVersions)
        return;
    juce::String text;
    if (fetchAnswer(url, limits, *this, text) != Answer::Text)
        return;
    if (text.length() <= kMinUsefulAnswerChars)
    {
        post(*this, mailbox.get(), AppVersionReceived, {}, {}, {});
        return;
    }
    const auto model = decodeFwJson(text);
    if (model.valid)
        post(*this, mailbox.get(), AppVersionReceived, {}, {}, model);
}

AppVersionModel AppVersionCheckThread::decodeFwJson(const juce::String& text)
{
    AppVersionModel model;
    juce::var json;
    if (!OnlineJson::parse(text, json))
        return model;

    double best = 0.0;
    if (const auto* items = json.getProperty("items", {}).getArray())
    {
        for (const auto& item : *items)
        {
            if (has(item, "app") && member(item, "app") != "qzmidi")
                continue;
            if (has(item, "platform") && member(item, "platform") != "linux")
                continue;
            if (has(item, "version"))
            {
                const auto value = versionNumber(member(item, "version"));
                if (value < best)
                    continue;
                model.version = member(item, "version");
                best = value;
            }
            if (has(item, "app"))
                model.app = member(item, "app");
            if (has(item, "platform"))
                model.platform = member(item, "platform");
            if (has(item, "url"))
                model.url = member(item, "url");
            if (has(item, "date"))
                model.date = member(item, "date");
            if (has(item, "changelogs"))
                model.changelogs = OnlineJson::nonEmptyStrings(item.getProperty("changelogs", {}));
        }
    }

    model.valid = model.date.isNotEmpty() && model.app.isNotEmpty() && model.platform.isNotEmpty() &&
                  model.version.isNotEmpty();
    return model;
}

// ---- Installer downloads ----------------------------------------------------------------------

namespace OnlineDownloads
{
const char* const kFallbackInstallerName = "QzMIDI-Tools-update";

namespace
{
// Percent escapes decoded (and '+' read as a space, as JUCE's URL does). Escapes may spell bytes
// that are not UTF-8, which JUCE's own decoder would put into a string read past its end; such
// bytes become '_'.
juce::String decodedUrlText(const juce::String& text)
{
    const std::string in = text.replaceCharacter('+', ' ').toStdString();
    std::string bytes;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const int high =
            i + 2 < in.size() ? juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)in[i + 1]) : -1;
        const int low =
            i + 2 < in.size() ? juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)in[i + 2]) : -1;
        if (in[i] == '%' && high >= 0 && low >= 0)
        {
            bytes += (char)((high << 4) | low);
            i += 2;
        }
        else
        {
            bytes += in[i];
        }
    }
    if (!juce::CharPointer_UTF8::isValidString(bytes.data(), (int)bytes.size()))
        for (auto& c : bytes)
            if ((unsigned char)c >= 0x80)
                c = '_';
    return juce::String::fromUTF8(bytes.data(), (int)bytes.size());
}
} // namespace

juce::String installerFileNameFromUrl(const juce::String& url)
{
    auto path = url.upToFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    if (path.contains("://"))
        path = path.fromFirstOccurrenceOf("://", false, false).fromFirstOccurrenceOf("/", false, false);
    auto name = decodedUrlText(path.fromLastOccurrenceOf("/", false, false));
    // Escaped separators only appear after decoding.
    name = name.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);

    juce::String cleaned;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p >= 0x20 && *p != 0x7F)
            cleaned += *p;
    cleaned = juce::File::createLegalFileName(cleaned.trim());
    // Until neither is left at the start: spaces can stand in front of a dot ("; .deb").
    for (juce::String previous; previous != cleaned;)
    {
        previous = cleaned;
        cleaned = cleaned.trim().trimCharactersAtStart(".");
    }

    if (cleaned.isEmpty() || cleaned.contains(".."))
        return kFallbackInstallerName;
    return cleaned;
}

BoundedHttp::Limits installerLimits()
{
    BoundedHttp::Limits limits;
    limits.connectTimeoutMs = 10000;
    limits.totalTimeoutMs = 30 * 60 * 1000;
    limits.stallTimeoutMs = 60 * 1000;
    limits.maxBytes = (juce::int64)1024 * 1024 * 1024;
    return limits;
}
} // namespace OnlineDownloads
