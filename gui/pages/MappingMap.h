#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the mapping page's CC grid viewport. It only holds the grid's rows as children; the page owns,
// places and listens to them.
class MappingMap : public juce::Component
{
public:
    MappingMap();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappingMap)
};
