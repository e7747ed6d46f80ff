/*
 * Each child's type becomes a key for its ID; lookup tests contains first because a missing key
 * reads as 0.
 */
#include "ParameterNameMap.h"

ParameterNameMap::ParameterNameMap (const juce::ValueTree& parameterTree)
{
    map.set ({}, -1);

    for (const auto& child : parameterTree)
        map.set (child.getType().toString(), (int) child["ID"]);
}

int ParameterNameMap::getParameterIDFromName (const juce::String& name) const
{
    return map.contains (name) ? map[name] : -1;
}
