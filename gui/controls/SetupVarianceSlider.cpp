#include "SetupVarianceSlider.h"

SetupVarianceSlider::SetupVarianceSlider (const juce::String& name)
    : juce::Slider (name)
{
    label = std::make_unique<juce::Label> ("cents", juce::String());
    label->setFont (juce::Font (14.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredRight);
    label->setMinimumHorizontalScale (1.0f);
    label->setEditable (false, true, false);
    label->setInterceptsMouseClicks (false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ad7b7b));
    label->setColour (juce::Label::textColourId, juce::Colour (0xfffb9532));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->addListener (this);
    addAndMakeVisible (*label);

    setSize (70, 20);
    getValueObject().addListener (this);
    setScrollWheelEnabled (false);
    refresh();
}

SetupVarianceSlider::~SetupVarianceSlider()
{
    getValueObject().removeListener (this);
}

juce::String SetupVarianceSlider::displayText (double value)
{
    return juce::String ((float) value / 10.0f, 1) + " c";
}

void SetupVarianceSlider::refresh()
{
    if (label->isBeingEdited())
        return;
    label->setText (displayText (getValue()), juce::dontSendNotification);
}

void SetupVarianceSlider::valueChanged (juce::Value&)
{
    refresh();
}

void SetupVarianceSlider::labelTextChanged (juce::Label* changed)
{
    if (changed != label.get())
        return;
    const auto kept = label->getText().retainCharacters (".0123456789-");
    if (kept.isEmpty())
    {
        refresh();
        return;
    }
    setValue (kept.getFloatValue() * 10.0, juce::sendNotificationAsync);
    refresh();
}

void SetupVarianceSlider::mouseDown (const juce::MouseEvent& event)
{
    juce::Slider::mouseDown (event);
    if (event.mods.isRightButtonDown())
        label->showEditor();
}

void SetupVarianceSlider::mouseDoubleClick (const juce::MouseEvent&)
{
}

void SetupVarianceSlider::paint (juce::Graphics&)
{
}

void SetupVarianceSlider::resized()
{
    label->setBounds (getLocalBounds());
    label->setFont (label->getFont().withHeight ((float) getHeight() / 1.6f));
}
