#pragma once

#include "ValueLabelSlider.h"

// Pitch variance in cents with one decimal ("22.0 c" for 220), typed after a right-button press.
class SetupVarianceSlider : public ValueLabelSlider
{
public:
    explicit SetupVarianceSlider (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

    static juce::String displayText (double value);

private:
    void typed (double number) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupVarianceSlider)
};
