#include "options/core/SafeFileWriter.h"

#include <cstdio>

namespace SafeFileWriter
{
bool write(const juce::File& target, const std::function<bool(juce::OutputStream&)>& produce)
{
    if (target == juce::File() || target.isDirectory() || !target.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        juce::FileOutputStream out(temporary.getFile());
        if (out.openedOk())
        {
            written = produce && produce(out);
            out.flush(); // also syncs the file to the disk
            written = written && out.getStatus().wasOk();
        }
    }
    // rename() swaps the name in one step; JUCE's own replace falls back to deleting and copying.
    if (written)
        written = std::rename(temporary.getFile().getFullPathName().toRawUTF8(),
                              target.getFullPathName().toRawUTF8()) == 0;
    temporary.deleteTemporaryFile();
    return written;
}

bool writeText(const juce::File& target, const juce::String& text)
{
    return write(target, [&text](juce::OutputStream& out)
                 { return out.write(text.toRawUTF8(), text.getNumBytesAsUTF8()); });
}
} // namespace SafeFileWriter
