#include "SetupVarianceSlider.h"

SetupVarianceSlider::SetupVarianceSlider (const juce::String& name)
    : ValueLabelSlider (name, { "cents", 14.0f, juce::Justification::centredRight, 70, displayText })
{
    getLabel()->setMinimumHorizontalScale (1.0f);
}

juce::String SetupVarianceSlider::displayText (double value)
{
    return juce::String ((float) value / 10.0f, 1) + " c";
}

// The label shows the value the slider took (limited and rounded) at once.
void SetupVarianceSlider::typed (double number)
{
    setValue (number * 10.0, juce::sendNotificationAsync);
    refresh();
}

void SetupVarianceSlider::mouseDown (const juce::MouseEvent& event)
{
    juce::Slider::mouseDown (event);
    if (event.mods.isRightButtonDown())
        getLabel()->showEditor();
}

// A double-click is passed over, the slider's own handling of it included.
void SetupVarianceSlider::mouseDoubleClick (const juce::MouseEvent&)
{
}

void SetupVarianceSlider::resized()
{
    ValueLabelSlider::resized();
    getLabel()->setFont (getLabel()->getFont().withHeight ((float) getHeight() / 1.6f));
}
