#pragma once

#include "ChoiceWidget.h"

// MIDI output filter: lower LED for off, upper for on.
class Setup_OutFiltersSwitch : public ChoiceWidget
{
public:
    explicit Setup_OutFiltersSwitch (const juce::String& name);
    ~Setup_OutFiltersSwitch() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_OutFiltersSwitch)
};
