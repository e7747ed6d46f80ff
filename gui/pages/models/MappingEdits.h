// The mapping page's edits of the engine's data, apart from any component: the CC map, the CV-input codes and
// the factory-mapping restore message. (A label's code is the engine's findCvCodeForLabel.)
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace dizoda::mapping
{
constexpr const char* unassignedText = "--Unassigned--";
constexpr const char* reservedText = "--Reserved--";
constexpr const char* disabledText = "--Disabled--";

/** Gives controller `cc` the target `description` ("" = unassigned) in a "CCMAPPING" tree. A target belongs to one
    controller at most: a controller that held it before keeps its entry, now empty, so the next map message tells
    the instrument to let go of it. An existing entry keeps its place; a new one is appended. Controllers outside
    0..127 change nothing (false). The caller holds the engine's guard of the tree. */
bool assignCc (juce::ValueTree& map, int cc, const juce::String& description);

/** The label of a CV-input code, or "" when the code has none. */
juce::String cvLabelForCode (const juce::ValueTree& cvSpecialValues, int code);

/** "F0 04 0C 18 7D 00 .. 00 01 id F7": restores the instrument's factory CC mapping. The device number is kept
    to the 7 bits a data byte can carry. */
juce::String restoreMappingText (int sysexId);
} // namespace dizoda::mapping
