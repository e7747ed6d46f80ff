#pragma once

#include "ChoiceWidget.h"

// Glide oscillators: both, left or right LED.
class Glide_Osc_k : public ChoiceWidget
{
public:
    explicit Glide_Osc_k (const juce::String& name);
    ~Glide_Osc_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Glide_Osc_k)
};
