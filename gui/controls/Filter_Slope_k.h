#pragma once

#include "ChoiceWidget.h"

// Filter slope: four LEDs in a row.
class Filter_Slope_k : public ChoiceWidget
{
public:
    explicit Filter_Slope_k (const juce::String& name);
    ~Filter_Slope_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Filter_Slope_k)
};
