/*
 * Flashes a logo by way of a change message. triggerLed() only posts; changeListenerCallback()
 * then switches the button on and starts the timer, and timerCallback() switches it off. The
 * button's toggle state is the only record of the light.
 */
#include "MidiLed.h"

#include <BinaryData.h>

const char* const MidiLed::zelkLogoMidiMonitorOff_png = BinaryData::zelkLogoMidiMonitorOff_png;
const int MidiLed::zelkLogoMidiMonitorOff_pngSize = BinaryData::zelkLogoMidiMonitorOff_pngSize;
const char* const MidiLed::zelkLogoMidiMonitorOn_png = BinaryData::zelkLogoMidiMonitorOn_png;
const int MidiLed::zelkLogoMidiMonitorOn_pngSize = BinaryData::zelkLogoMidiMonitorOn_pngSize;

MidiLed::MidiLed()
{
    ledButton = std::make_unique<juce::ImageButton> ("led");
    // A toggled ImageButton shows its "down" picture, so the lit logo goes in that slot. The empty
    // "over" picture falls back to the normal one.
    ledButton->setImages (false, true, true, juce::ImageCache::getFromMemory (zelkLogoMidiMonitorOff_png, zelkLogoMidiMonitorOff_pngSize), 1.0f, juce::Colours::transparentBlack, juce::Image(), 1.0f, juce::Colours::transparentBlack, juce::ImageCache::getFromMemory (zelkLogoMidiMonitorOn_png, zelkLogoMidiMonitorOn_pngSize), 1.0f, juce::Colours::transparentBlack);
    ledButton->setInterceptsMouseClicks (false, false);
    ledButton->addListener (this);
    addAndMakeVisible (*ledButton);
    addChangeListener (this);
    // Calls resized(), so the button must exist by now.
    setSize (60, 60);
}

MidiLed::~MidiLed()
{
    stopTimer (litTimer);
    removeChangeListener (this);
}

void MidiLed::triggerLed()
{
    // ChangeBroadcaster posts its message through an AsyncUpdater: safe from the MIDI, pipe or audio thread.
    sendChangeMessage();
}

void MidiLed::paint (juce::Graphics&)
{
}

void MidiLed::resized()
{
    ledButton->setBounds (getLocalBounds());
}

void MidiLed::timerCallback (int timerID)
{
    if (timerID != litTimer)
        return;
    ledButton->setToggleState (false, juce::dontSendNotification);
    stopTimer (litTimer);
}

void MidiLed::changeListenerCallback (juce::ChangeBroadcaster*)
{
    ledButton->setToggleState (true, juce::dontSendNotification);
    // Starting a running timer begins its interval again, so steady activity keeps the logo lit
    // without flicker.
    startTimer (litTimer, litMilliseconds);
}

void MidiLed::buttonClicked (juce::Button*)
{
}
