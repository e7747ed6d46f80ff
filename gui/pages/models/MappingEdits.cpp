/*
 * Edits a property tree keyed by decimal controller number, looks up a code's text in a tree keyed
 * the same way, and builds a restore message as hex text.
 */
#include "MappingEdits.h"

namespace dizoda::mapping
{
bool assignCc (juce::ValueTree& map, int cc, const juce::String& description)
{
    if (! juce::isPositiveAndBelow (cc, 128))
        return false;

    const juce::Identifier key { juce::String (cc) };

    if (description.isNotEmpty())
        for (int i = 0; i < map.getNumProperties(); ++i)
        {
            const auto name = map.getPropertyName (i);
            // Setting an empty string keeps the property in place, so the count and indices this
            // loop relies on do not shift as they would on removal.
            if (name != key && map[name].toString() == description)
                map.setProperty (name, juce::String(), nullptr);
        }

    map.setProperty (key, description, nullptr);
    return true;
}

juce::String cvLabelForCode (const juce::ValueTree& cvSpecialValues, int code)
{
    const juce::Identifier key { juce::String (code) };
    return cvSpecialValues.hasProperty (key) ? cvSpecialValues[key].toString() : juce::String();
}

juce::String restoreMappingText (int sysexId)
{
    return "F0 04 0C 18 7D 00 00 00 00 00 00 00 00 00 01 " + juce::String::toHexString (sysexId & 0x7f).paddedLeft ('0', 2) + " F7";
}
} // namespace dizoda::mapping
