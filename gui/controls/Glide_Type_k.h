#pragma once

#include "ChoiceWidget.h"

// Glide type: left, centre or right LED.
class Glide_Type_k : public ChoiceWidget
{
public:
    explicit Glide_Type_k (const juce::String& name);
    ~Glide_Type_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Glide_Type_k)
};
