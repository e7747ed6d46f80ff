#pragma once

#include "ChoiceWidget.h"

// Envelope attack curve: upper and lower LED.
class Extended_AttackCurve : public ChoiceWidget
{
public:
    explicit Extended_AttackCurve (const juce::String& name);
    ~Extended_AttackCurve() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Extended_AttackCurve)
};
