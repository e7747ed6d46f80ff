#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A MIDI note shown and typed as a name with octave ("C0" is note 24), changed by dragging up or down, announced
// through a change broadcast.
class KeySlider : public juce::Component,
                  public juce::Label::Listener,
                  public juce::ChangeBroadcaster,
                  public juce::SettableTooltipClient
{
public:
    KeySlider (juce::ChangeListener* listener, int minimum, int maximum, juce::String text, juce::Colour textColour, juce::Colour secondColour);
    ~KeySlider() override;

    void setValue (int newValue, bool notify = false);
    int getValue() const noexcept { return value; }
    void setRange (int newMinimum, int newMaximum);
    void setColours (juce::Colour background, juce::Colour text, juce::Colour outline, juce::Colour editorText, juce::Colour editorHighlightedText, juce::Colour editorBackground);
    void shouldUpdateListenerWhileDragging (bool shouldUpdate);

    juce::Label& getLabel() noexcept { return label; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void labelTextChanged (juce::Label*) override;

    // "C-2" for 0 .. "G8" for 127; "-" for a negative value that is no multiple of 12.
    static juce::String noteName (int value);

    // A typed note: accepted with its (unclamped) note number, or rejected.
    struct TypedNote
    {
        bool accepted = false;
        int value = 0;
    };
    static TypedNote parseTypedNote (const juce::String& text);

    // One drag movement: the vertical distance from the drag start (negative upward) moves the accumulator;
    // more than the threshold of travel in one direction gives a step of +1 (up) or -1 (down).
    static constexpr int dragThreshold = 6;
    static int dragStep (float& accumulator, int& lastDistance, int distance);

private:
    int value = 0, minimum = 0, maximum = 127;
    juce::Label label;
    juce::ChangeListener* listener = nullptr;
    float dragAccumulator = 0.0f;
    int lastDragDistance = 0;
    bool updateWhileDragging = false;
    juce::String text;
    juce::Colour secondColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeySlider)
};
