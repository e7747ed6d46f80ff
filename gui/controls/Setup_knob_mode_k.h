#pragma once

#include "ChoiceWidget.h"

// Knob mode: three LEDs in a column, counted from the bottom.
class Setup_knob_mode : public ChoiceWidget
{
public:
    explicit Setup_knob_mode (const juce::String& name);
    ~Setup_knob_mode() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_knob_mode)
};
