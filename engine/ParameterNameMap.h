#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The processor's lookup from a parameter's "Name" (the component name of the control that edits it) to its index.

    Filled once from the parameter tree and only read afterwards, so any thread may look names up. The empty name
    is held with -1, like every name that is not a parameter.
*/
class ParameterNameMap
{
public:
    ParameterNameMap() = default;

    /** Fills the map from a parameter tree: every child's type with its "ID". */
    explicit ParameterNameMap (const juce::ValueTree& parameterTree);

    /** The index of the parameter called name (compared exactly), or -1. */
    int getParameterIDFromName (const juce::String& name) const;

    int size() const noexcept { return map.size(); }

private:
    juce::HashMap<juce::String, int> map { 101 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterNameMap)
};
