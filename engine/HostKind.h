#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace dizoda
{
/** The hosts whose behaviour the engine follows: Ableton Live (its playback of a change that came from the
    instrument must not be sent back), Logic (stepped values are nudged up before they are sent) and Pro Tools
    (inputs are opened by the editor, not at start-up). */
enum class HostKind
{
    other,
    abletonLive,
    logic,
    proTools
};

/** The host this module runs in, found once per process (JUCE looks at the host's executable to tell). */
const juce::PluginHostType& getHostOfThisProcess();

/** The kind of the host this module runs in, unless a test has chosen one (setHostKindForTesting). */
HostKind detectHostKind();

/** Makes detectHostKind give this kind from now on (tests only); other gives the real host back. */
void setHostKindForTesting (HostKind kind, bool overrideDetection);
} // namespace dizoda
