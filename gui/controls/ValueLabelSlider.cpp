/*
 * Keeps a label's text and a slider's value in step, both ways. A change of value rewrites the
 * text through refresh, while typed text goes through labelTextChanged to the subclass's typed,
 * which sets the value.
 */
#include "ValueLabelSlider.h"

ValueLabelSlider::ValueLabelSlider (const juce::String& name, const Style& style)
    : juce::Slider (name), text (style.text)
{
    label = std::make_unique<juce::Label> (style.labelName, juce::String());
    label->setFont (juce::Font (style.fontHeight, juce::Font::plain));
    label->setJustificationType (style.justification);
    label->setEditable (false, true, false);
    // Clicks pass through to the slider, so subclasses open the editor themselves with showEditor.
    label->setInterceptsMouseClicks (false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ad7b7b));
    label->setColour (juce::Label::textColourId, juce::Colour (0xfffb9532));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->addListener (this);
    addAndMakeVisible (*label);

    // Calls resized at once, so the label must exist by now; a subclass's override is not reached
    // during construction.
    setSize (style.width, 20);
    getValueObject().addListener (this);
    setScrollWheelEnabled (false);
    refresh();
}

ValueLabelSlider::~ValueLabelSlider()
{
    getValueObject().removeListener (this);
}

void ValueLabelSlider::refresh()
{
    // setText would close the open editor and lose the typing.
    if (label->isBeingEdited())
        return;
    label->setText (text (getValue()), juce::dontSendNotification);
}

void ValueLabelSlider::valueChanged (juce::Value&)
{
    refresh();
}

void ValueLabelSlider::labelTextChanged (juce::Label* changed)
{
    if (changed != label.get())
        return;
    // "12.5 c" leaves 12.5 for typed; "OFF" leaves nothing, and the text for the current value
    // comes back.
    const auto kept = label->getText().retainCharacters (".0123456789-");
    if (kept.isEmpty())
    {
        refresh();
        return;
    }
    typed (kept.getFloatValue());
}

void ValueLabelSlider::paint (juce::Graphics&)
{
}

void ValueLabelSlider::resized()
{
    label->setBounds (getLocalBounds());
}
