#pragma once

#include "ChoiceWidget.h"

// Modulation pitch destination: both, left or right LED.
class Mod_Pitch_Dest_k : public ChoiceWidget
{
public:
    explicit Mod_Pitch_Dest_k (const juce::String& name);
    ~Mod_Pitch_Dest_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_Pitch_Dest_k)
};
