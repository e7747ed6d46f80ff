#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the modifier keys and the double click do to the sliders that edit a value, in one table: one row a kind of
    control, one column a key.

    | row               | Alt                                | Shift (fine)                       | Ctrl (unbounded)                     |
    |-------------------|------------------------------------|------------------------------------|--------------------------------------|
    | soundKnob         | default at the press, drag frozen; | -                                  | always while pressed (the knob's own)|
    |                   | no typed-value editor              |                                    |                                      |
    | mainPanel         | no typed-value editor              | velocity dragging, at every change | -                                    |
    | extendedPage      | no typed-value editor              | velocity dragging, at a drag start | -                                    |
    | mappingNumber     | default at a change                | 400 pixels for the range, else 100 | the first dragging mouse source      |
    | sequencerNumber   | default at a change                | 400 pixels for the range, else 100 | the main mouse source                |
    | stepNumber        | -                                  | velocity dragging, at every change | every dragging source, without Ctrl  |

    Velocity dragging, once on, stays on until the slider's next drag ends (dragEnded). The sound knob hands its
    double click to its page (the typed-value editor); the other rows keep their slider's own.

    The keys are those of the latest input event (juce::ModifierKeys::getCurrentModifiers), except at the knob's press
    and drag, which read them as they are now or as the event carries them.
*/
struct KnobGestures
{
    enum class Alt
    {
        nothing,
        defaultAtPress, // the press puts the knob at its double-click return value and starts no drag
        defaultAtChange // a value change puts the slider at the given default (announced asynchronously)
    };

    enum class Shift
    {
        nothing,
        velocityAtChange,
        velocityAtDragStart,
        slowerDrag // the drag sensitivity is set at every change: 400 pixels for the range with Shift, else 100
    };

    enum class Unbounded
    {
        never,
        ctrlOnMainSource,
        ctrlOnFirstDraggingSource,
        everyDraggingSource // at every change, whatever the keys
    };

    Alt alt = Alt::nothing;
    Shift shift = Shift::nothing;
    Unbounded unbounded = Unbounded::never;
    bool altKeepsValueEditorShut = false; // the page's typed-value editor does not open with Alt held
    bool doubleClickToPage = false; // the double click goes to the parent, not to the slider

    static const KnobGestures soundKnob, mainPanel, extendedPage, mappingNumber, sequencerNumber, stepNumber;

    // The keys of the latest input event.
    static juce::ModifierKeys heldKeys() { return juce::ModifierKeys::getCurrentModifiers(); }
    // The keys now, or as the event saw them (a synthesised or replayed event carries its own).
    static juce::ModifierKeys heldKeys (const juce::MouseEvent& e);

    // The slider's value changed. Alt here moves it to `defaultValue` (the row's Alt::defaultAtChange).
    void valueChanged (juce::Slider& slider, double defaultValue, juce::ModifierKeys keys = heldKeys()) const;
    void dragStarted (juce::Slider& slider, juce::ModifierKeys keys = heldKeys()) const;
    static void dragEnded (juce::Slider& slider);

    // At the knob's press: true when the press resets (and so starts no drag); the reset is then already asked for.
    bool pressResets (juce::Slider& slider, juce::ModifierKeys keys) const;
    // While dragging: true when the drag is held still.
    bool dragFrozen (juce::ModifierKeys keys) const { return alt == Alt::defaultAtPress && keys.isAltDown(); }
    // Whether a double click may open the page's typed-value editor.
    bool valueEditorMayOpen (juce::ModifierKeys keys = heldKeys()) const { return ! (altKeepsValueEditorShut && keys.isAltDown()); }
    // The knob's double click: handed to the parent, in its coordinates. True when it was handed on.
    bool handDoubleClickOn (juce::Component& control, const juce::MouseEvent& e) const;
};
