// How the instrument's own MIDI ports are known among the listed ones: by the instrument's name in theirs. The
// engine's search at start-up and the editor's own under Pro Tools both find it this way.
#pragma once

#include <juce_core/juce_core.h>

namespace dizoda
{
inline bool isInstrumentPortName (const juce::String& name)
{
    return name.contains ("Dizoda");
}

// The last listed port that is the instrument's, or nothing.
inline juce::String lastInstrumentPortName (const juce::StringArray& names)
{
    for (int i = names.size(); --i >= 0;)
        if (isInstrumentPortName (names[i]))
            return names[i];

    return {};
}
} // namespace dizoda
