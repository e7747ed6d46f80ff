/*
 * Sets a starting size of 1168 by 900; painting and layout are empty.
 */
#include "MappingMap.h"

MappingMap::MappingMap()
{
    setSize (1168, 900);
}

void MappingMap::paint (juce::Graphics&) {}

void MappingMap::resized() {}
