/*
 * Declares a component that is both sender and receiver of its change message, which moves the
 * work to the message thread.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The maker's logo, lit for 50 ms after MIDI activity. triggerLed() may be called from any thread.
class MidiLed : public juce::Component,
                public juce::MultiTimer,
                public juce::ChangeBroadcaster,
                public juce::ChangeListener,
                public juce::Button::Listener
{
public:
    MidiLed();
    ~MidiLed() override;

    void triggerLed();
    // Reads a component's state, so unlike triggerLed() it belongs on the message thread.
    bool isLit() const { return ledButton->getToggleState(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    // An identifier within MultiTimer, not a duration.
    static constexpr int litTimer = 2;
    // Counted from the latest change message handled, not from the first.
    static constexpr int litMilliseconds = 50;

    static const char* const zelkLogoMidiMonitorOff_png;
    static const int zelkLogoMidiMonitorOff_pngSize;
    static const char* const zelkLogoMidiMonitorOn_png;
    static const int zelkLogoMidiMonitorOn_pngSize;

    std::unique_ptr<juce::ImageButton> ledButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLed)
};
