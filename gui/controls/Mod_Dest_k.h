#pragma once

#include "ChoiceWidget.h"

// Modulation destination: two columns of three LEDs around a square button.
class Mod_Dest_k : public ChoiceWidget
{
public:
    explicit Mod_Dest_k (const juce::String& name);
    ~Mod_Dest_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mod_Dest_k)
};
