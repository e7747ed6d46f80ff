/*
 * Builds the overlay's children, lays them out as fractions of its size and turns a Cancel click
 * into calls on a ProcessorLink. The link is either lent by the caller or wrapped round a
 * PluginAudioProcessor and owned here. Showing the overlay takes the keyboard focus, and hiding it
 * stops it from asking for the focus.
 */
#include "ProgressWindow.h"

#include "PluginProcessorLink.h"

ProgressWindow::ProgressWindow (PluginAudioProcessor* processorToUse)
    : ProgressWindow (static_cast<ProcessorLink*> (nullptr))
{
    if (processorToUse != nullptr)
    {
        ownLink = std::make_unique<PluginProcessorLink> (*processorToUse);
        processor = ownLink.get();
    }
}

ProgressWindow::ProgressWindow (ProcessorLink* processorToUse)
    : processor (processorToUse)
{
    // The bar keeps a reference to progress, so that member must outlive it.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    progressBar->setTextToDisplay (progressText);
    progressBar->setPercentageDisplay (false);
    addAndMakeVisible (*progressBar);

    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    cancelButton->setButtonText ("Cancel");
    cancelButton->addListener (this);
    addAndMakeVisible (*cancelButton);

    messageLabel = std::make_unique<juce::Label> ("message", juce::String());
    messageLabel->setFont (juce::Font (22.0f, juce::Font::plain));
    messageLabel->setJustificationType (juce::Justification::centred);
    messageLabel->setEditable (false, false, false);
    messageLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (*messageLabel);

    setSize (600, 400);
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (true);
}

ProgressWindow::~ProgressWindow() = default;

int ProgressWindow::cancelButtonHeight (int overlayWidth)
{
    // A width of 600 gives 18.6, rounded to 19; 1000 gives 31, held to 27.
    return juce::jlimit (18, 27, juce::roundToInt (0.031 * overlayWidth));
}

void ProgressWindow::visibilityChanged()
{
    // The constructor's setVisible (true) gets here before there is a parent or a window, so it
    // must not grab the focus.
    if (isVisible() && (isShowing() || isOnDesktop()))
    {
        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }
    else
    {
        setWantsKeyboardFocus (false);
    }
}

void ProgressWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));
}

bool ProgressWindow::keyPressed (const juce::KeyPress& key)
{
    // Returning true stops plain Up and Down from reaching the parents' key handlers; other keys
    // pass on.
    return isVisible() && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey);
}

void ProgressWindow::resized()
{
    messageLabel->setBounds (proportionOfWidth (0.25f), proportionOfHeight (0.3499f), proportionOfWidth (0.5006f), proportionOfHeight (0.1321f));
    progressBar->setBounds (proportionOfWidth (0.3f), proportionOfHeight (0.485f), proportionOfWidth (0.4f), proportionOfHeight (0.04f));
    cancelButton->setBounds (proportionOfWidth (0.4695f), proportionOfHeight (0.555f), proportionOfWidth (0.062f), cancelButtonHeight (getWidth()));
}

void ProgressWindow::buttonClicked (juce::Button* button)
{
    if (button != cancelButton.get())
        return;
    setVisible (false);
    if (processor == nullptr)
        return;
    // A direct call, not a posted message, so the page has handled the command before cancellGet()
    // runs.
    if (auto* page = processor->getLibrarianPage())
        page->handleCommandMessage (cancelCommand);
    processor->cancellGet();
}
