#pragma once

#include <juce_core/juce_core.h>

/** Orders files by name as a musician reads them: natural order (2.syx before 10.syx), case ignored (a.syx and
    A.syx are equal). The name compared is the file name with its extension. Used with juce::Array::sort. */
class FileSorter
{
public:
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return compareNames (a.getFileName(), b.getFileName());
    }

    static int compareNames (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false); }
};
