/*
 * Shows a value in a small bubble next to a control, fading it in and out. A caller sets the text
 * and parameter id, then calls showAt(), which picks the side, moves the bubble and starts the
 * fade; paint() uses the side chosen there to select the image. While the label is being edited,
 * setText() and the two-argument showAt() do nothing, so the text and the id being edited stay
 * together.
 */
#include "DizodaPopValue.h"

#include <BinaryData.h>

const char* const DizodaPopValue::hoverhint_png = BinaryData::hoverhint_png;
const int DizodaPopValue::hoverhint_pngSize = BinaryData::hoverhint_pngSize;
const char* const DizodaPopValue::hoverhintMirror_png = BinaryData::hoverhintMirror_png;
const int DizodaPopValue::hoverhintMirror_pngSize = BinaryData::hoverhintMirror_pngSize;

DizodaPopValue::DizodaPopValue()
{
    label = std::make_unique<juce::Label> ("value", "value");
    label->setFont (juce::Font (13.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xff362314));
    label->setColour (juce::Label::textColourId, juce::Colour (0xffe1b251));
    label->setColour (juce::Label::outlineColourId, juce::Colour (0xffd5a120));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (200, 150, 50));
    label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (200, 150, 50));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colour (200, 150, 50));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff362314));
    addAndMakeVisible (*label);

    bubbleImage = juce::ImageCache::getFromMemory (hoverhint_png, hoverhint_pngSize);
    mirroredBubbleImage = juce::ImageCache::getFromMemory (hoverhintMirror_png, hoverhintMirror_pngSize);

    // setSize() runs resized(), which uses the label, so the label has to exist by now.
    setSize (60, 33);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

DizodaPopValue::~DizodaPopValue()
{
    // A running fade refers to this component, so it is stopped before the component goes away;
    // false means it does not jump to its end state.
    animator.cancelAllAnimations (false);
}

void DizodaPopValue::setText (juce::String text, int newParamId)
{
    if (label->isBeingEdited())
        return;
    label->setText (text, juce::dontSendNotification);
    paramId = newParamId;
}

void DizodaPopValue::showAt (juce::Component* control, int newParamId)
{
    if (label->isBeingEdited())
        return;
    paramId = newParamId;
    showAt (control);
}

void DizodaPopValue::showAt (juce::Component* control)
{
    // A null control is recorded too; the bubble then appears at its last position.
    attachedComponent = control;
    if (control != nullptr && control->getParentComponent() != nullptr)
    {
        // Reached with an open editor only through a direct call of this overload. The typed text
        // is discarded.
        if (label->isBeingEdited())
            label->hideEditor (true);
        int x = 0;
        // Coordinates are those of the control's parent, so the bubble must share that parent to
        // land beside the control. On a page 800 wide, a control at x = 500 gets the bubble at
        // 440, and one at 100 that is 40 wide gets it at 140.
        if (control->getX() > control->getParentComponent()->getWidth() / 2)
        {
            mirrored = true;
            x = control->getX() - getWidth();
        }
        else
        {
            mirrored = false;
            x = control->getRight();
        }
        // The bubble's bottom edge meets the control's vertical centre, unless the limit at the
        // top of the page pushes it down.
        const auto y = juce::jlimit (0, 1000, control->getBounds().getCentreY() - getHeight());
        setTopLeftPosition (x, y);
    }
    setVisible (true);
    animator.fadeIn (this, 100);
}

void DizodaPopValue::hide()
{
    animator.fadeOut (this, 250);
}

void DizodaPopValue::paint (juce::Graphics& g)
{
    const auto& image = mirrored ? mirroredBubbleImage : bubbleImage;
    if (! image.isValid())
        return;
    // The image is larger than the bubble and shifted so that the wanted part shows. At 60 x 33 it
    // is drawn 105 x 36 at y = -3, with x = -41, or -5 when mirrored.
    const auto x = mirrored ? proportionOfWidth (-0.0833f) : proportionOfWidth (-0.6833f);
    g.drawImage (image, x, proportionOfHeight (-0.0909f), proportionOfWidth (1.75f), proportionOfHeight (1.0909f), 0, 0, image.getWidth(), image.getHeight(), false);
}

void DizodaPopValue::resized()
{
    // At the default height of 33 the label gets the top 20 pixels, and the rest is left to the
    // image.
    label->setBounds (0, 0, getWidth(), proportionOfHeight (0.6061f));
}
