#pragma once

#include "ValueLabelSlider.h"

// The sequencer's modulation amount in percent of 0..16383, "OFF" for 0 %, typed on double-click.
class SequencerModAmountSlider : public ValueLabelSlider
{
public:
    explicit SequencerModAmountSlider (const juce::String& name);

    void mouseDoubleClick (const juce::MouseEvent&) override;

    static juce::String displayText (double value);

private:
    void typed (double number) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerModAmountSlider)
};
