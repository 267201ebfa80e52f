// Feeds arbitrary answers of the web service to the decoders that read them: the firmware
// catalogue (for the product the first byte picks), the published versions of the tool, the
// bounded JSON parse they share, and the installer name taken from a download URL. Built as a
// libFuzzer target with clang (`make fuzz`) or with a deterministic driver that CTest runs.
#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include <cstring>

#include "firmware/core/OnlineJson.h"
#include "firmware/core/OnlineThreads.h"

namespace
{
// Answers as the download threads turn them into text: invalid UTF-8 and NUL bytes become '?'.
juce::String textFromBytes(const uint8_t* data, size_t size)
{
    // Reads the answer as raw chars; the length is passed explicitly, so the input needs no
    // terminating NUL.
    const auto* bytes = (const char*)data;
    // Text with no NUL that is valid UTF-8 is kept exactly as the bytes give it.
    if (std::memchr(bytes, 0, size) == nullptr && juce::CharPointer_UTF8::isValidString(bytes, (int)size))
        return juce::String::fromUTF8(bytes, (int)size);
    std::string cleaned(bytes, size);
    for (auto& c : cleaned)
        if (c == 0 || (unsigned char)c >= 0x80)
            c = '?';
    // The cleaned copy is pure ASCII, so every byte survives this conversion.
    return juce::String::fromUTF8(cleaned.data(), (int)cleaned.size());
}

// One input is one decoder call: the low two bits of the first byte pick the decoder, its upper
// six bits feed that decoder a parameter, and the remaining bytes are the answer text.
void run(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte, so there is nothing to run.
    if (size < 1)
        return;
    const uint8_t pick = data[0];
    const auto text = textFromBytes(data + 1, size - 1);
    switch (pick & 3)
    {
    case 0:
    {
        // The product index is (pick >> 2) % 15, from 0 to 14; e.g. pick 0x3C takes case 0 with
        // index 15 % 15 = 0.
        const auto model = FileDownloadThread::decodeFwJson(text, (pick >> 2) % 15);
        // Whatever the text, a model marked valid must carry both a version and a URL.
        if (model.valid && (model.version.isEmpty() || model.url.isEmpty()))
            __builtin_trap();
        break;
    }
    case 1:
    {
        const auto model = AppVersionCheckThread::decodeFwJson(text);
        // For the tool's versions only the version field is required of a valid model.
        if (model.valid && model.version.isEmpty())
            __builtin_trap();
        break;
    }
    case 2:
    {
        juce::var parsed;
        // The depth is measured apart from the parse, so the parse's limit can be checked against
        // it.
        const int depth = OnlineJson::nestingDepth(text);
        // The nesting limit is 1 + (pick >> 2), from 1 to 64; e.g. pick 0x0A takes case 2 with a
        // limit of 3.
        if (OnlineJson::parse(text, parsed, 1 + (pick >> 2)))
        {
            // A parse accepted deeper than its own limit breaks the bound the two decoders rely
            // on.
            if (depth > 1 + (pick >> 2))
                __builtin_trap();
            // The results are dropped: the calls only have to run without a fault on what the
            // parse accepted, the top value and each property of a top-level object.
            OnlineJson::nonEmptyStrings(parsed);
            if (auto* object = parsed.getDynamicObject())
                for (const auto& property : object->getProperties())
                    OnlineJson::nonEmptyStrings(property.value);
        }
        break;
    }
    default:
    {
        // The whole text stands in as the download URL.
        const auto name = OnlineDownloads::installerFileNameFromUrl(text);
        // A plain name: never empty or hidden, no parent reference, separator or control character.
        if (name.isEmpty() || name.startsWithChar('.') || name.containsAnyOf("/\\") || name.contains(".."))
            __builtin_trap();
        // The walk goes by code point, not by byte, so a multibyte letter counts once and only C0
        // controls and DEL trap.
        for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
            if (*p < 0x20 || *p == 0x7F)
                __builtin_trap();
        break;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // JUCE starts without an exit callback, as this target keeps no harness object between inputs.
    fuzzing::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer expects 0 here; a failed check has already trapped inside run.
    run(data, size);
    return 0;
}

#ifndef QZ_LIBFUZZER
// Deterministic driver: catalogue and version documents with random fields, nesting and cuts, and
// URLs with percent escapes, dots and separators.
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    return fuzzing::runDeterministicDriver(argc, argv, 5000, "online decoders fuzz",
                                           [](std::mt19937& rng, int)
                                           {
                                               // JSON tokens, keys and values of the catalogue and
                                               // version documents, and URL fragments with escapes,
                                               // dots and separators; joined at random they give
                                               // documents of any nesting, broken or whole, close
                                               // to the shapes each decoder reads.
                                               const char* pieces[] = {"{",
                                                                       "}",
                                                                       "[",
                                                                       "]",
                                                                       ",",
                                                                       ":",
                                                                       "\"versions\"",
                                                                       "\"changelogs\"",
                                                                       "\"items\"",
                                                                       "\"product\"",
                                                                       "\"version\"",
                                                                       "\"url\"",
                                                                       "\"date\"",
                                                                       "\"app\"",
                                                                       "\"platform\"",
                                                                       "\"default\"",
                                                                       "\"zarnmidipro\"",
                                                                       "\"qzmidi\"",
                                                                       "\"linux\"",
                                                                       "\"4.1\"",
                                                                       "\"-1\"",
                                                                       "\"https://fw.example/a.hex\"",
                                                                       "12",
                                                                       "null",
                                                                       "true",
                                                                       "\"\"",
                                                                       "%2e%2e",
                                                                       "%2F",
                                                                       "/",
                                                                       "..",
                                                                       "?x=1",
                                                                       "#frag",
                                                                       "%00",
                                                                       "%C3%A9",
                                                                       "\\u0000",
                                                                       "\\"};
                                               std::string text;
                                               // From 0 to 79 pieces; none leaves only the selector
                                               // byte, which every case handles as empty text.
                                               for (int n = (int)(rng() % 80); n > 0; --n)
                                                   text += pieces[rng() % std::size(pieces)];
                                               // The random selector byte sends each text to one of
                                               // the four decoders and sets its parameter.
                                               return fuzzing::withPrefix({(uint8_t)rng()}, text);
                                           });
}
#endif
