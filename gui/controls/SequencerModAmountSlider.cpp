#include "SequencerModAmountSlider.h"

SequencerModAmountSlider::SequencerModAmountSlider (const juce::String& name)
    : ValueLabelSlider (name, { "percent", 13.0f, juce::Justification::centredLeft, 40, displayText })
{
}

juce::String SequencerModAmountSlider::displayText (double value)
{
    const auto percent = (int) ((float) value * 100.0f / 16384.0f + 0.5f);
    return percent == 0 ? juce::String ("OFF") : juce::String (percent) + "%";
}

// The label keeps the typed text until the new value comes back through the value's listener.
void SequencerModAmountSlider::typed (double number)
{
    setValue ((float) (number / 100.0 * 16384.0), juce::sendNotificationAsync);
}

void SequencerModAmountSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    getLabel()->showEditor();
}
