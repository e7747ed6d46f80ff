#include "SequencerModAmountSlider.h"

SequencerModAmountSlider::SequencerModAmountSlider (const juce::String& name)
    : juce::Slider (name)
{
    label = std::make_unique<juce::Label> ("percent", juce::String());
    label->setFont (juce::Font (13.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, true, false);
    label->setInterceptsMouseClicks (false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ad7b7b));
    label->setColour (juce::Label::textColourId, juce::Colour (0xfffb9532));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->addListener (this);
    addAndMakeVisible (*label);

    setSize (40, 20);
    getValueObject().addListener (this);
    setScrollWheelEnabled (false);
    refresh();
}

SequencerModAmountSlider::~SequencerModAmountSlider()
{
    getValueObject().removeListener (this);
}

juce::String SequencerModAmountSlider::displayText (double value)
{
    const auto percent = (int) ((float) value * 100.0f / 16384.0f + 0.5f);
    return percent == 0 ? juce::String ("OFF") : juce::String (percent) + "%";
}

void SequencerModAmountSlider::refresh()
{
    if (label->isBeingEdited())
        return;
    label->setText (displayText (getValue()), juce::dontSendNotification);
}

void SequencerModAmountSlider::valueChanged (juce::Value&)
{
    refresh();
}

void SequencerModAmountSlider::labelTextChanged (juce::Label* changed)
{
    if (changed != label.get())
        return;
    const auto kept = label->getText().retainCharacters (".0123456789-");
    if (kept.isEmpty())
    {
        refresh();
        return;
    }
    setValue ((float) (kept.getFloatValue() / 100.0 * 16384.0), juce::sendNotificationAsync);
}

void SequencerModAmountSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    label->showEditor();
}

void SequencerModAmountSlider::paint (juce::Graphics&)
{
}

void SequencerModAmountSlider::resized()
{
    label->setBounds (getLocalBounds());
}
