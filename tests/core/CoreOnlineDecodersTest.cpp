/*
 * Checks the JSON decoders used for online updates. These are the firmware catalogue decoder,
 * which picks the entry for a product id, and the app version decoder, which picks the newest
 * matching item. Also covered are OnlineJson's guarded parse, which refuses over-deep nesting and
 * over-long numbers before JUCE reads the text, and the installer file name taken from a download
 * URL. The entry, catalogue and item helpers build JSON by plain concatenation without escaping,
 * so their arguments hold no quotes or backslashes. A model can carry a version and url even when
 * valid is false.
 */
#include <gtest/gtest.h>

#include "firmware/core/OnlineJson.h"
#include "firmware/core/OnlineThreads.h"

namespace
{
// The date defaults to a fixed value; the missing-date case writes its JSON by hand instead.
juce::String entry(const juce::String& product, const juce::String& version, const juce::String& url,
                   const juce::String& date = "2026-01-02")
{
    return "{\"product\":\"" + product + "\",\"version\":\"" + version + "\",\"url\":\"" + url +
           "\",\"date\":\"" + date + "\"}";
}

// Wraps the entries in a versions array next to a changelogs object, empty by default.
juce::String catalogue(const juce::StringArray& entries, const juce::String& changelogs = "{}")
{
    return "{\"versions\":[" + entries.joinIntoString(",") + "],\"changelogs\":" + changelogs + "}";
}

// valid, version, url and changelog are what the decoder's model must hold for json and productId.
struct CatalogueCase
{
    const char* name;
    juce::String json;
    int productId;
    bool valid;
    const char* version;
    const char* url;
    juce::StringArray changelog;
};

const juce::String kUrlA = "https://fw.example/a.hex";
const juce::String kUrlB = "https://fw.example/b.hex";
} // namespace

TEST(CoreOnlineDecoders, CatalogueSelection)
{
    // The decoder takes the last entry for the product's key, whatever its version, and passes
    // over a negative version. Product ids 6 and 12 use different keys, and 13 has none. An entry
    // whose url has 10 characters, or that lacks a date, is still chosen but marks the model
    // invalid. The change log comes from changelogs[key][version].default with empty strings
    // removed.
    const CatalogueCase cases[] = {
        {"last entry for the key wins",
         catalogue({entry("zarnmidipro", "4.0", kUrlA), entry("zarnmidipro", "3.9", kUrlB)}),
         6,
         true,
         "3.9",
         "https://fw.example/b.hex",
         {}},
        {"negative version skipped",
         catalogue({entry("zarnmidipro", "4.1", kUrlA), entry("zarnmidipro", "-1", kUrlB)}),
         6,
         true,
         "4.1",
         "https://fw.example/a.hex",
         {}},
        {"other keys skipped (main)",
         catalogue({entry("zarnmidipro", "4.1", kUrlA), entry("xelomidiproforzarnmidipro", "7.2", kUrlB),
                    entry("tavomidipro", "4.9", kUrlB)}),
         6,
         true,
         "4.1",
         "https://fw.example/a.hex",
         {}},
        {"other keys skipped (device side)",
         catalogue({entry("xelomidiproforzarnmidipro", "7.2", kUrlB), entry("zarnmidipro", "4.1", kUrlA)}),
         12,
         true,
         "7.2",
         "https://fw.example/b.hex",
         {}},
        {"change log of the chosen version, empty lines dropped",
         catalogue({entry("zarnmidipro", "4.1", kUrlA)},
                   R"({"zarnmidipro":{"4.0":{"default":["old"]},"4.1":{"default":["Fix A","","Fix [B]"]}}})"),
         6,
         true,
         "4.1",
         "https://fw.example/a.hex",
         {"Fix A", "Fix [B]"}},
        {"url of 10 characters is invalid",
         catalogue({entry("zarnmidipro", "4.1", "http://a/b")}),
         6,
         false,
         "4.1",
         "http://a/b",
         {}},
        {"missing date is invalid",
         catalogue({R"({"product":"zarnmidipro","version":"4.1","url":"https://fw.example/a.hex"})"}),
         6,
         false,
         "4.1",
         "https://fw.example/a.hex",
         {}},
        {"no entry for the key", catalogue({entry("tavomidipro", "4.1", kUrlA)}), 6, false, "", "", {}},
        {"bootloader id has no key", catalogue({entry("zarnmidipro", "4.1", kUrlA)}), 13, false, "", "", {}},
        {"not JSON",
         "<html><body>Service unavailable, please retry later</body></html>",
         6,
         false,
         "",
         "",
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = FileDownloadThread::decodeFwJson(c.json, c.productId);
        EXPECT_EQ(model.valid, c.valid);
        EXPECT_EQ(model.version, c.version);
        EXPECT_EQ(model.url, c.url);
        EXPECT_EQ(model.changelogs, c.changelog);
    }
}

TEST(CoreOnlineDecoders, AppVersionSelection)
{
    // Each item's changelogs hold "<version> notes" and an empty string, so a valid model keeps
    // only the first.
    const auto item = [](const juce::String& app, const juce::String& platform, const juce::String& version,
                         const juce::String& url, const juce::String& date = "2026-03-04")
    {
        return "{\"app\":\"" + app + "\",\"platform\":\"" + platform + "\",\"version\":\"" + version +
               "\",\"url\":\"" + url + "\",\"date\":\"" + date + "\",\"changelogs\":[\"" + version +
               " notes\",\"\"]}";
    };
    const auto items = [](const juce::StringArray& list)
    { return "{\"items\":[" + list.joinIntoString(",") + "]}"; };

    // Unlike the catalogue, here the highest version wins, and among equal ones the last. Items
    // for another app or platform are ignored, and a missing date marks the model invalid.
    struct Case
    {
        const char* name;
        juce::String json;
        bool valid;
        const char* version;
        const char* url;
    } cases[] = {
        {"highest wins",
         items({item("qzmidi", "linux", "8.4", "u84"), item("qzmidi", "linux", "8.7", "u87"),
                item("qzmidi", "linux", "8.5", "u85")}),
         true, "8.7", "u87"},
        {"last of equals",
         items({item("qzmidi", "linux", "8.7", "first"), item("qzmidi", "linux", "8.7", "second")}), true,
         "8.7", "second"},
        {"other apps and platforms skipped",
         items({item("qzmidi", "linux", "8.5", "u85"), item("wymidi", "linux", "9.9", "app"),
                item("qzmidi", "windows", "9.0", "win")}),
         true, "8.5", "u85"},
        {"missing date is invalid", items({item("qzmidi", "linux", "8.7", "u87", "")}), false, "8.7", "u87"},
        {"nothing matching", items({item("wymidi", "linux", "9.9", "app")}), false, "", ""},
        // JUCE's reading of this exponent overflows; a version is read as digits and points.
        {"exponent in a version",
         items({item("qzmidi", "linux", "8.7", "u87"), item("qzmidi", "linux", "1e1111111111", "big")}), true,
         "8.7", "u87"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto model = AppVersionCheckThread::decodeFwJson(c.json);
        EXPECT_EQ(model.valid, c.valid);
        EXPECT_EQ(model.version, c.version);
        EXPECT_EQ(model.url, c.url);
        if (c.valid)
        {
            EXPECT_EQ(model.changelogs, juce::StringArray(juce::String(c.version) + " notes"));
        }
    }
}

TEST(CoreOnlineDecoders, OverDeepJsonIsRefusedWithoutParsing)
{
    // Deep enough to overflow the stack of a recursive parser.
    const int depth = 200000;
    const auto deep = juce::String::repeatedString("[", depth) + juce::String::repeatedString("]", depth);
    // Both decoders report such text as invalid.
    EXPECT_FALSE(FileDownloadThread::decodeFwJson(deep, 6).valid);
    EXPECT_FALSE(AppVersionCheckThread::decodeFwJson("{\"items\":" + deep + "}").valid);

    juce::var parsed;
    // The limit is 64 levels: 65 brackets are refused, 64 parse.
    EXPECT_FALSE(OnlineJson::parse(
        juce::String::repeatedString("[", 65) + juce::String::repeatedString("]", 65), parsed));
    EXPECT_TRUE(OnlineJson::parse(
        juce::String::repeatedString("[", 64) + juce::String::repeatedString("]", 64), parsed));
    // Brackets inside strings, escaped quotes included, are not nesting.
    EXPECT_EQ(OnlineJson::nestingDepth("[\"\\\"[[[[\", {\"a\": \"]]]\"}]"), 2);
    // JUCE also reads strings in single quotes, and reads whatever follows a minus sign as a digit:
    // a double quote in either place starts no string, and the nesting after it counts.
    EXPECT_EQ(OnlineJson::nestingDepth("['[[\"', 1]"), 1);
    // Both texts would hide the deep nesting behind them if the depth count took that double quote
    // as the start of a string.
    EXPECT_FALSE(OnlineJson::parse("['\"', " + deep + "]", parsed));
    EXPECT_FALSE(OnlineJson::parse("[-\"1, " + deep + "]", parsed));
}

TEST(CoreOnlineDecoders, NumbersTooLongForTheParserAreRefusedWithoutParsing)
{
    // JUCE's parser reads the integer part of a number into 64 bits and its exponent into 32,
    // which longer ones overflow.
    const std::pair<const char*, bool> cases[] = {
        {"[123456789012345678]", true},
        {"[-123456789012345678, 1]", true},
        {"[1234567890123456789]", false},
        {"{\"a\": -99999999999999999999}", false},
        {"[88888888888888888888.5]", false},
        {"[0.1234567890123456789012345, 1.5e-123456789]", true},
        {"[1.5e1234567890]", false},
        {"[-.55555555555555555555]", false},
        {"[- 1234567890123456789]", false},
        {"[\"123456789012345678901234567890\"]", true},
        {"[\"\\\"\", 123456789012345678901234567890]", false},
    };
    // The cut is by digit count: 18 integer digits pass and 19 fail, though 1234567890123456789
    // fits in 64 bits. A 9-digit exponent passes and a 10-digit one fails. A long fraction after
    // 0. passes, but 20 digits after -. fail. A space after the minus does not end the number.
    // Digits inside a string do not count, and an escaped quote does not end the string early.
    for (const auto& [text, accepted] : cases)
    {
        juce::var parsed;
        EXPECT_EQ(OnlineJson::parse(text, parsed), accepted) << text;
    }
    // One overlong number anywhere, even inside changelogs, makes the whole catalogue invalid.
    EXPECT_FALSE(FileDownloadThread::decodeFwJson(
                     catalogue({entry("zarnmidipro", "4.1", kUrlA)}, "{\"n\": 99999999999999999999}"), 6)
                     .valid);
}

TEST(CoreOnlineDecoders, InstallerFileNameStaysInsideTheFolder)
{
    // The name is the URL's last path segment, without query or fragment, percent-decoded. Decoded
    // slashes and backslashes leave only what follows the last one, a decoded newline is removed,
    // and leading dots, semicolons and spaces are dropped. Each byte that forms no UTF-8 character
    // becomes _, so %FF%FEx%F0%9F gives __x__. A name that ends up empty or contains .. is
    // replaced by the fallback name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://dl.example/apps/QzMIDI-Tools-8.7.deb", "QzMIDI-Tools-8.7.deb"},
        {"https://dl.example/apps/QzMIDI-Tools-8.7.deb?token=abc/def#frag", "QzMIDI-Tools-8.7.deb"},
        {"https://dl.example/apps/QzMIDI%20Tools.deb", "QzMIDI Tools.deb"},
        {"https://dl.example/apps/..%2F..%2F.bashrc", "bashrc"},
        {"https://dl.example/apps/%2Fetc%2Fpasswd", "passwd"},
        {"https://dl.example/apps/a%5C..%5Cevil.exe", "evil.exe"},
        {"https://dl.example/apps/in%0Astall.deb", "install.deb"},
        {"https://dl.example/apps/;%20.bashrc", "bashrc"},
        {"https://dl.example/apps/%C3%A9t%C3%A9.deb", "\u00e9t\u00e9.deb"},
        // Escapes that spell no UTF-8 were read past the end of the decoded text.
        {"https://dl.example/apps/a%C3.deb", "a_.deb"},
        {"https://dl.example/apps/%FF%FEx%F0%9F.deb", "__x__.deb"},
        {"https://dl.example/apps/%2e%2e", "QzMIDI-Tools-update"},
        {"https://dl.example/apps/evil..deb", "QzMIDI-Tools-update"},
        {"https://dl.example/apps/", "QzMIDI-Tools-update"},
        {"https://dl.example", "QzMIDI-Tools-update"},
        {"", "QzMIDI-Tools-update"},
    };
    // Any folder serves; only the joined path is checked.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("desk");
    for (const auto& [url, expected] : cases)
    {
        SCOPED_TRACE(url);
        const auto name = OnlineDownloads::installerFileNameFromUrl(url);
        EXPECT_EQ(name, juce::String::fromUTF8(expected));
        // The name resolves to a direct child of the folder, never above it or inside a subfolder.
        EXPECT_EQ(folder.getChildFile(name).getParentDirectory(), folder);
    }
}
