#pragma once

// A warm data folder holds a port handler installed before the run, so its change time lies seconds back: processors
// then find it in place without reading it (one written just now is compared in full every time).
#include <juce_core/juce_core.h>

#include <ctime>
#include <sys/stat.h>

namespace dizoda::bench
{
inline void waitUntilHandlerIsSettled (const juce::File& handler)
{
    struct stat info
    {
    };

    if (::stat (handler.getFullPathName().toRawUTF8(), &info) != 0)
        return;

    while (::time (nullptr) <= info.st_ctim.tv_sec + 2)
        juce::Thread::sleep (100);
}
} // namespace dizoda::bench
