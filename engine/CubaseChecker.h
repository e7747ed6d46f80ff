#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Runs the host compatibility check at most once every 20 seconds; all its work happens in the constructor.
class CubaseChecker
{
public:
    explicit CubaseChecker (juce::PropertySet* preferences);

    // The host check proper; on this platform there is nothing to warn about.
    void checkCubaseCompatibility();

    static constexpr juce::int64 minimumIntervalMs = 20000;

    // How often the check has run in this process (for tests).
    static int getNumChecksRun();
};
