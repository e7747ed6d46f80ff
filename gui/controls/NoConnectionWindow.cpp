/*
 * Covers the editor with a half-transparent sheet, a message and a button that hides it. The
 * constructor builds the children before giving the window a size, because resized() uses both,
 * and all positions are shares of the window's size.
 */
#include "NoConnectionWindow.h"

NoConnectionWindow::NoConnectionWindow (juce::Component* coveredComponent)
{
    // Each TRANS text is a lookup key for the translations, so changing its wording loses the
    // translation; the line breaks stay outside the keys.
    messageLabel = std::make_unique<juce::Label> ("message",
                                                  TRANS ("The Editor cannot connect to the hardware. ") + "\n"
                                                      + TRANS ("Please connect your Zelk synth and set MIDI In and Out "
                                                               "on Setup page.")
                                                      + "\n");
    messageLabel->setFont (juce::Font (24.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    messageLabel->setJustificationType (juce::Justification::centred);
    messageLabel->setEditable (false, false, false);
    messageLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (*messageLabel);

    continueButton = std::make_unique<juce::TextButton> ("continue");
    continueButton->setButtonText (TRANS ("Continue"));
    continueButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffbabcff));
    continueButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    continueButton->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    continueButton->addListener (this);
    addAndMakeVisible (*continueButton);

    setSize (1440, 852);
    // The bounds are copied once, in the coordinates of the covered component's parent. Without a
    // component the size above stays.
    if (coveredComponent != nullptr)
        setBounds (coveredComponent->getBounds());
    setAlwaysOnTop (true);
}

NoConnectionWindow::~NoConnectionWindow() = default;

void NoConnectionWindow::setMessage (juce::String message)
{
    messageLabel->setText (message, juce::dontSendNotification);
}

void NoConnectionWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xad000000));
}

void NoConnectionWindow::resized()
{
    messageLabel->setBounds (proportionOfWidth (0.2201f), proportionOfHeight (0.3732f), proportionOfWidth (0.5403f), proportionOfHeight (0.0822f));
    continueButton->setBounds (proportionOfWidth (0.4722f), proportionOfHeight (0.4695f), proportionOfWidth (0.05f), proportionOfHeight (0.0282f));
    // Guards the division below against an empty window.
    if (getWidth() > 0)
    {
        // The font follows the width: at 720 pixels s is 2 and the height 12, at 1440 it is 24.
        const auto s = (float) (1440.0 / getWidth());
        messageLabel->setFont (juce::Font (24.0f / s, juce::Font::plain));
    }
}

void NoConnectionWindow::buttonClicked (juce::Button* button)
{
    // Only hidden, so the owner can show the same window again.
    if (button == continueButton.get())
        setVisible (false);
}
