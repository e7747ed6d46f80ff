/*
 * Applies one row of modifier-key rules to a slider. The owner of a slider passes its press, drag
 * start, value changes, drag end and double click to the row, which holds only constants; what a
 * gesture changes is kept in the slider or the mouse source. Velocity mode switched on by
 * valueChanged() or dragStarted() lasts until dragEnded(), so each drag must end with that call.
 */
#include "KnobGestures.h"

// The values are positional, in the order the fields are declared: Alt, Shift, Unbounded,
// altKeepsValueEditorShut, doubleClickToPage.
const KnobGestures KnobGestures::soundKnob { Alt::defaultAtPress, Shift::nothing, Unbounded::never, true, true };
const KnobGestures KnobGestures::mainPanel { Alt::nothing, Shift::velocityAtChange, Unbounded::never, true, false };
const KnobGestures KnobGestures::extendedPage { Alt::nothing, Shift::velocityAtDragStart, Unbounded::never, true, false };
const KnobGestures KnobGestures::mappingNumber { Alt::defaultAtChange, Shift::slowerDrag, Unbounded::ctrlOnFirstDraggingSource, false, false };
const KnobGestures KnobGestures::sequencerNumber { Alt::defaultAtChange, Shift::slowerDrag, Unbounded::ctrlOnMainSource, false, false };
const KnobGestures KnobGestures::stepNumber { Alt::nothing, Shift::velocityAtChange, Unbounded::everyDraggingSource, false, false };

juce::ModifierKeys KnobGestures::heldKeys (const juce::MouseEvent& e)
{
    // The two sets of flags are joined with OR, so a key counts as held if either source reports
    // it, even when it was let go after the event.
    return juce::ModifierKeys (juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags() | e.mods.getRawFlags());
}

void KnobGestures::valueChanged (juce::Slider& slider, double defaultValue, juce::ModifierKeys keys) const
{
    // The slider changes again when the default lands; that change sets the same value, so it does
    // not go on repeating.
    if (alt == Alt::defaultAtChange && keys.isAltDown())
        slider.setValue (defaultValue, juce::sendNotificationAsync);

    // Sensitivity is written both ways because the slider remembers it. A 100-pixel drag covers
    // the full range at 100, but a quarter of it at 400.
    if (shift == Shift::velocityAtChange && keys.isShiftDown())
        slider.setVelocityBasedMode (true);
    else if (shift == Shift::slowerDrag)
        slider.setMouseDragSensitivity (keys.isShiftDown() ? 400 : 100);

    auto& desktop = juce::Desktop::getInstance();

    switch (unbounded)
    {
        case Unbounded::never:
            break;
        case Unbounded::ctrlOnMainSource:
            if (keys.isCtrlDown())
                desktop.getMainMouseSource().enableUnboundedMouseMovement (true);
            break;
        case Unbounded::ctrlOnFirstDraggingSource:
            // A value can change with no drag under way, and then there is no source to fetch.
            if (keys.isCtrlDown())
                if (auto* source = desktop.getDraggingMouseSource (0))
                    source->enableUnboundedMouseMovement (true, false);
            break;
        case Unbounded::everyDraggingSource:
            for (auto& source : desktop.getMouseSources())
                if (source.isDragging())
                    source.enableUnboundedMouseMovement (true);
            break;
    }
}

void KnobGestures::dragStarted (juce::Slider& slider, juce::ModifierKeys keys) const
{
    if (shift == Shift::velocityAtDragStart && keys.isShiftDown())
        slider.setVelocityBasedMode (true);
}

void KnobGestures::dragEnded (juce::Slider& slider)
{
    // Static, since it clears the mode whichever row switched it on.
    slider.setVelocityBasedMode (false);
}

bool KnobGestures::pressResets (juce::Slider& slider, juce::ModifierKeys keys) const
{
    if (alt != Alt::defaultAtPress || ! keys.isAltDown())
        return false;

    // Back to the default later, on the message loop.
    if (slider.isDoubleClickReturnEnabled())
        slider.setValue (slider.getDoubleClickReturnValue(), juce::sendNotificationAsync);

    // True even if the slider has no double-click value: the press is used up, though nothing is
    // set.
    return true;
}

bool KnobGestures::handDoubleClickOn (juce::Component& control, const juce::MouseEvent& e) const
{
    if (! doubleClickToPage)
        return false;

    if (auto* page = control.getParentComponent())
        page->mouseDoubleClick (e.getEventRelativeTo (page));

    // The answer depends on the row alone; without a parent the double click is simply used up.
    return true;
}
