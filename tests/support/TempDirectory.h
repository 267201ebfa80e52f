#pragma once
#include <juce_core/juce_core.h>

namespace testing_support
{
// A fresh directory under the system's temporary folder, deleted with everything in it. Its name
// is unique, so test programs running side by side never share (and delete) each other's.
class TempDirectory
{
public:
    TempDirectory()
        : dir(juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .getChildFile("qz-test-" + juce::Uuid().toDashedString()))
    {
        dir.createDirectory();
    }
    ~TempDirectory() { dir.deleteRecursively(); }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const juce::File& get() const { return dir; }
    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }
    // Names of the files in the directory, hidden ones included, sorted.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(f.getFileName());
        names.sort(false);
        return names;
    }

private:
    juce::File dir;
};
} // namespace testing_support
