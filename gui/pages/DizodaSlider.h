#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The knob of the sound pages, a slider with mouse handling of its own:
// - a press with Alt held puts the knob back to its double-click return value (the page sets it to the
//   parameter's default) without starting a drag. Ctrl+Alt is taken the same way, for the many Linux window
//   managers that keep a plain Alt+click for themselves;
// - a double click changes nothing on the knob: it is handed to the page (its parent), which opens its
//   typed-value editor on the current value (Escape there leaves the value as it was);
// - a drag is not stopped by the screen's edges (the pointer is hidden meanwhile) and the pointer comes back to
//   where it was pressed; while Alt is held the drag is frozen.
class DizodaSlider : public juce::Slider
{
public:
    explicit DizodaSlider (const juce::String& name);
    ~DizodaSlider() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    // The screen pointer as the knob reads and moves it. The desktop's own pointer unless a test puts another.
    struct ScreenPointer
    {
        virtual ~ScreenPointer() = default;
        virtual juce::Point<int> getPosition() = 0;
        virtual void setPosition (juce::Point<int> position) = 0;
    };
    static void setScreenPointer (ScreenPointer* pointer); // nullptr: the desktop's own

    // Where the pointer was at the last press, in screen coordinates ((0, 0) before any press).
    juce::Point<int> getPressPosition() const noexcept { return pressPosition; }

private:
    static ScreenPointer& screenPointer();

    juce::Point<int> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DizodaSlider)
};
