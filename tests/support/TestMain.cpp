#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "device/core/MidiController.h"

namespace
{
// On a bare X server (no window manager) desktop windows provoke X errors that JUCE tolerates
// only in a standalone application, so every test program presents itself as one, like the tool.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
// JUCE loads the X11 libraries at run time and unloads them at shutdown, before LeakSanitizer
// looks: the caches they keep for the process's lifetime would then be reported as leaks of no
// module. Held here, they stay mapped (and their caches reachable) until exit.
void keepRuntimeLoadedLibraries()
{
    for (const char* name : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                             "libXrender.so.1", "libXrandr.so.2"})
        dlopen(name, RTLD_NOW | RTLD_NODELETE);
}
} // namespace

int main(int argc, char** argv)
{
    keepRuntimeLoadedLibraries();
    juce::JUCEApplicationBase::createInstance = &noApplication;
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    MidiController::deleteInstance();
    return result;
}
