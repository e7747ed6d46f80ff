/*
 * Keeps a slider, its number label and an optional bar in step. The slider's value is the master:
 * a change reaches valueChanged() through the value object, and refresh() then writes the label
 * and the child bar. Typing goes the other way, from labelTextChanged() into the value. The label
 * shows the value plus the offset, so the offset is added on display and subtracted on input.
 */
#include "Dizoda_NumSlider.h"

#include <cmath>

Dizoda_NumSlider::Dizoda_NumSlider (const juce::String& name)
    : juce::Slider (name)
{
    // Every style and colour change rebuilds a slider's text box: the bar starts without one while it is set up
    // and gets it once at the end.
    sliderBar = std::make_unique<juce::Slider> (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    sliderBar->setName ("bar");
    sliderBar->setRange (0, 127, 1);
    sliderBar->setColour (juce::Slider::thumbColourId, juce::Colour (0xc5605406));
    sliderBar->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x00fbd200));
    sliderBar->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    sliderBar->setInterceptsMouseClicks (false, false);
    sliderBar->addListener (this);
    // Added hidden; setDisplayBar() decides whether it shows.
    addChildComponent (*sliderBar);

    label = std::make_unique<juce::Label> ("number", juce::String());
    label->setFont (juce::Font (14.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setMinimumHorizontalScale (1.0f);
    label->setEditable (false, true, false);
    // Clicks pass through the label to the slider, whose mouseDoubleClick() opens the editor.
    label->setInterceptsMouseClicks (false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ad7b7b));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffc39604));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    label->addListener (this);
    addAndMakeVisible (*label);

    // Runs resized(), which uses both the bar and the label, so it follows their creation.
    setSize (55, 20);
    getValueObject().addListener (this);
    setScrollWheelEnabled (false);
    // No change has been reported yet, so the first text is written here.
    refresh();
}

Dizoda_NumSlider::~Dizoda_NumSlider()
{
    // The value object belongs to the Slider base, which is destroyed after this class's listener
    // part, so the link must be cut first.
    getValueObject().removeListener (this);
}

juce::String Dizoda_NumSlider::displayText (double value, int offset)
{
    // The value is cut towards zero before the offset is added: 2.9 with offset 1 gives "3".
    return juce::String ((int) value + offset);
}

juce::Range<double> Dizoda_NumSlider::centreBarExtent (double value, double width)
{
    // One unit is 1/256 of the width, and 128 is the neutral value with an empty bar. At width
    // 256, 64 gives 64 to 128 and 192 gives 128 to 192.
    const auto unit = width / 256.0;
    const auto centre = width / 2.0;
    if (value < 128.0)
        return { centre - unit * (128.0 - value), centre };
    return { centre, centre + unit * value - width / 2.0 };
}

void Dizoda_NumSlider::setOffset (int newOffset)
{
    offset = newOffset;
    // Moves to the value that reads 0, as far as the range allows: offset -64 in a range of 0 to
    // 127 gives value 64.
    setValue (-offset, juce::dontSendNotification);
    // When the range keeps the value where it was, the value object reports nothing: the label must still show
    // the new offset (a ratchet count of 0 reads 1).
    refresh();
}

void Dizoda_NumSlider::setDisplayBar (bool shouldDisplayBar, bool shouldGrowFromCentre)
{
    displayBar = shouldDisplayBar;
    barFromCentre = shouldGrowFromCentre;
    // The child bar serves only the style that grows from the left; paint() draws the centred one.
    sliderBar->setVisible (displayBar && ! barFromCentre);
}

void Dizoda_NumSlider::refresh()
{
    // Writing the label now would disturb the text being typed.
    if (label->isBeingEdited())
        return;
    const auto shown = (int) getValue() + offset;
    label->setText (juce::String (shown), juce::dontSendNotification);
    const auto top = getMaximum() + offset;
    // A range whose top reads 0 has no bar to show (and must not divide by zero).
    const auto bar = top != 0.0 ? (float) ((double) shown / top * 127.0) : 0.0f;
    sliderBar->setValue (std::isfinite (bar) ? bar : 0.0f, juce::dontSendNotification);
}

void Dizoda_NumSlider::valueChanged (juce::Value&)
{
    refresh();
}

// Nothing to pass on: the bar takes no clicks and refresh() sets it without notification.
void Dizoda_NumSlider::sliderValueChanged (juce::Slider*)
{
}

void Dizoda_NumSlider::labelTextChanged (juce::Label* changed)
{
    if (changed != label.get())
        return;
    // Units or other letters are dropped, so "12 st" counts as 12. If nothing is left, the value
    // stays and its number is put back.
    const auto kept = label->getText().retainCharacters ("0123456789-");
    if (kept.isEmpty())
    {
        label->setText (juce::String (getValue() + offset), juce::dontSendNotification);
        return;
    }
    setValue (kept.getFloatValue() - (float) offset, juce::sendNotificationAsync);
    // Shows the number the range accepted, even if the value did not change and nothing is
    // reported: 500 typed with a maximum of 127 and offset 0 reads 127.
    refresh();
}

void Dizoda_NumSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    label->showEditor();
}

void Dizoda_NumSlider::resized()
{
    sliderBar->setBounds (getLocalBounds());
    label->setBounds (getLocalBounds());
    // Only the height changes, so a typeface set from outside is kept. A height of 20 gives 12.5.
    label->setFont (label->getFont().withHeight ((float) getHeight() / 1.6f));
}

void Dizoda_NumSlider::paint (juce::Graphics& g)
{
    if (! (displayBar && barFromCentre))
        return;
    g.setColour (findColour (juce::Slider::textBoxOutlineColourId));
    g.drawRect (getLocalBounds(), 1);

    const auto extent = centreBarExtent (getValue(), (double) getWidth());
    // The bar is 40 high whatever the slider's height and is clipped at the bottom. At a height of
    // 20 only the part of the gradient above its middle shows.
    const juce::Rectangle<float> bar ((float) extent.getStart(), 1.0f, (float) extent.getLength(), 40.0f);
    const juce::Colour base (0xc5605406);
    juce::ColourGradient fill (base, 0.0f, bar.getY(), base.overlaidWith (juce::Colour (0x070000ff)), 0.0f, bar.getBottom(), false);
    fill.addColour (0.5, base.overlaidWith (juce::Colour (0x33ffffff)));
    fill.addColour (0.51, base.overlaidWith (juce::Colour (0x110000ff)));
    juce::Path shape;
    shape.addRectangle (bar);
    g.setGradientFill (fill);
    g.fillPath (shape);
    g.setColour (juce::Colour (0x80000000));
    g.strokePath (shape, juce::PathStrokeType (0.9f));
}
