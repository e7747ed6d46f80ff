#pragma once

#include "ChoiceWidget.h"

// LFO high range: one push button, lit for the high range (2), unlit for the low one (1).
class Editor_HighRange : public ChoiceWidget
{
public:
    explicit Editor_HighRange (const juce::String& name);
    ~Editor_HighRange() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor_HighRange)
};
