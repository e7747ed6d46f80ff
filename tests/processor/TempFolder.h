#pragma once

#include "PortHandlerClient.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace dizoda::test
{
// A fresh folder under the system's temporary directory, deleted with everything in it at the end of the test.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::createTempFile ("dizoda-test"))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// Points HOME at a temporary folder for the test's lifetime, so the data folder lands in <tmp>/.config.
// Plug-in processors made meanwhile open their ports directly (no port handler is installed or started).
struct TempHome : TempFolder
{
    TempHome()
    {
        PortHandlerClient::setDirectTransportForTesting (true);

        if (auto* old = std::getenv ("HOME"))
            previous = old;

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        PortHandlerClient::setDirectTransportForTesting (false);

        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
    }

    juce::File dataFolder() const { return folder.getChildFile (".config/Zelk Music Inc./Dizoda"); }

    juce::String previous;
};
} // namespace dizoda::test
