#include "DizodaSlider.h"

#include "KnobGestures.h"

namespace
{
// The desktop's pointer. Without a screen (a machine with no display) there is no pointer to read or move.
struct DesktopPointer : DizodaSlider::ScreenPointer
{
    static bool hasScreen() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

    juce::Point<int> getPosition() override { return hasScreen() ? juce::Desktop::getMousePosition() : juce::Point<int>(); }

    void setPosition (juce::Point<int> position) override
    {
        if (hasScreen())
            juce::Desktop::setMousePosition (position);
    }
};

DizodaSlider::ScreenPointer* pointerInUse = nullptr;
} // namespace

DizodaSlider::DizodaSlider (const juce::String& name)
    : juce::Slider (name)
{
}

DizodaSlider::~DizodaSlider() = default;

void DizodaSlider::setScreenPointer (ScreenPointer* pointer)
{
    pointerInUse = pointer;
}

DizodaSlider::ScreenPointer& DizodaSlider::screenPointer()
{
    static DesktopPointer desktop;
    return pointerInUse != nullptr ? *pointerInUse : desktop;
}

void DizodaSlider::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = screenPointer().getPosition();

    // Alt or Ctrl+Alt: back to the default; no drag starts for this press.
    if (KnobGestures::soundKnob.pressResets (*this, KnobGestures::heldKeys (e)))
        return;

    e.source.enableUnboundedMouseMovement (true, false);
    juce::Slider::mouseDown (e);
}

void DizodaSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (KnobGestures::soundKnob.dragFrozen (KnobGestures::heldKeys (e)))
        return;

    juce::Slider::mouseDrag (e);
}

void DizodaSlider::mouseUp (const juce::MouseEvent& e)
{
    e.source.enableUnboundedMouseMovement (false, false);
    juce::Slider::mouseUp (e);
    screenPointer().setPosition (pressPosition);
}

void DizodaSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Not the base's double click, which would put the knob back to its default: the sound's value would be lost
    // even when the typed-value editor is then left with Escape. The reset is Alt+click (or Ctrl+Alt+click).
    KnobGestures::soundKnob.handDoubleClickOn (*this, e);
}

void DizodaSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
}

void DizodaSlider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    juce::Slider::modifierKeysChanged (modifiers);
}
