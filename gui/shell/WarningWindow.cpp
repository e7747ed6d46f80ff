/*
 * Covers the main editor with a dark translucent sheet that shows a centred message and, for the
 * sync warning, an OK button. The kind passed to the constructor decides whether that warning is
 * set up at once; otherwise the button stays hidden until warnNeedGetSync() is called. OK hands
 * the work to the parent as a command and only hides the overlay, without deleting it.
 */
#include "WarningWindow.h"

WarningWindow::WarningWindow (juce::Component* overlayParent, int overlayKind)
{
    messageLabel = std::make_unique<juce::Label> ("new label", juce::String());
    messageLabel->setFont (juce::Font (18.0f, juce::Font::plain));
    messageLabel->setJustificationType (juce::Justification::centred);
    messageLabel->setEditable (false, false, false);
    messageLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (messageLabel.get());

    // Setting the size runs resized(), which uses messageLabel at once but reaches okButton only
    // when `kind` is syncWarning. The label therefore has to exist by now, while the button may
    // still be null.
    setSize (1440, 852);
    if (overlayParent != nullptr)
        setBounds (overlayParent->getBounds());
    setAlwaysOnTop (true);
    parent = overlayParent;

    okButton = std::make_unique<juce::TextButton> ("new button");
    okButton->setButtonText ("OK");
    okButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffbabcff));
    okButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    okButton->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    addChildComponent (okButton.get());
    okButton->addListener (this);
    okButton->setVisible (false);

    if (overlayKind == syncWarning)
        warnNeedGetSync();
}

WarningWindow::~WarningWindow() = default;

void WarningWindow::setMessage (juce::String message)
{
    messageLabel->setText (message, juce::dontSendNotification);
}

void WarningWindow::warnNeedGetSync()
{
    // `kind` is what makes resized() place the button and buttonClicked() answer it.
    kind = syncWarning;
    setMessage (juce::String ("The Editor and Dizoda are not synchronized.") + "\n" + "Click OK to get all presets from the hardware.");
    placeSyncWarning();
    okButton->setButtonText ("OK");
    okButton->setVisible (true);
}

void WarningWindow::placeSyncWarning()
{
    messageLabel->setBounds (proportionOfWidth (0.1f), proportionOfHeight (0.3735f), proportionOfWidth (0.8f), proportionOfHeight (0.1f));
    // The height is 4% of the width, held between 20 and 24: a width of 1440 gives about 58, cut
    // to 24, and a width of 400 gives 16, raised to 20.
    okButton->setBounds (proportionOfWidth (0.4722f), proportionOfHeight (0.49f), proportionOfWidth (0.07f),
                         juce::jlimit (20, 24, proportionOfWidth (0.04f)));
}

void WarningWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xbd000000));
}

void WarningWindow::resized()
{
    messageLabel->setBounds (proportionOfWidth (0.1f), proportionOfHeight (0.3732f), proportionOfWidth (0.8f), proportionOfHeight (0.0998f));
    messageLabel->setFont (juce::Font (22.0f, juce::Font::plain));

    // The editor keeps the overlay at its own size; the message and its button go with it, so the button can be
    // clicked at every size (the overlay takes every click meant for the editor below).
    if (kind == syncWarning)
        placeSyncWarning();
}

void WarningWindow::buttonClicked (juce::Button* button)
{
    if (button == okButton.get() && kind == syncWarning)
    {
        // Posted, not called, so the parent acts on it after this click has been dealt with.
        if (parent != nullptr)
            parent->postCommandMessage (getAllPresetsCommand);
        setVisible (false);
    }
}
