#pragma once

#include "ChoiceWidget.h"

// Oscillator 2 keyboard control: left or right LED (0 and 3 light none).
class Osc2_KB_Ctrl_k : public ChoiceWidget
{
public:
    explicit Osc2_KB_Ctrl_k (const juce::String& name);
    ~Osc2_KB_Ctrl_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Osc2_KB_Ctrl_k)
};
