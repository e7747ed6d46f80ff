/*
 * Holds a note number that can be changed by dragging, by the mouse wheel or by typing into a
 * child label. Drags and typed text go through setValue, which clamps to the range and rewrites
 * the label; the handlers then announce the result with a change message. Drag and wheel share one
 * accumulator, so small movements add up until they are worth a step. The updateWhileDragging flag
 * decides whether messages go out during a drag and whether the wheel works at all.
 */
#include "KeySlider.h"

KeySlider::KeySlider (juce::ChangeListener* changeListener, int minimumValue, int maximumValue, juce::String textToKeep, juce::Colour textColour, juce::Colour secondColourToKeep)
    : minimum (minimumValue), maximum (maximumValue), label ("note", "-"), listener (changeListener), text (std::move (textToKeep)), secondColour (secondColourToKeep)
{
    label.setFont (juce::Font (12.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, true, false);
    // Lets the mouse through to this component, which needs it for dragging; mouseDoubleClick
    // therefore opens the label's editor itself.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::TextEditor::textColourId, textColour);
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::lightgrey);
    label.addListener (this);
    addAndMakeVisible (label);
    // The listener may be null. Otherwise it is registered here and removed in the destructor, and
    // it is not owned.
    if (listener != nullptr)
        addChangeListener (listener);
}

KeySlider::~KeySlider()
{
    if (listener != nullptr)
        removeChangeListener (listener);
}

juce::String KeySlider::noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto remainder = note % 12;
    if (remainder < 0)
        return "-";
    // Octaves start at -2: 61 has remainder 1 and 61 / 12 - 2 = 3, giving "C#3".
    return juce::String (names[remainder]) + juce::String (note / 12 - 2);
}

KeySlider::TypedNote KeySlider::parseTypedNote (const juce::String& typed)
{
    // Other characters are dropped before parsing, so spaces and lower case do no harm. Text
    // without a digit is rejected, and digits alone are read as a note number from 0 to 127.
    const auto kept = typed.toUpperCase().retainCharacters ("0123456789ABCDEFG#-");
    if (kept.isEmpty() || ! kept.containsAnyOf ("0123456789"))
        return {};
    if (kept.containsOnly ("0123456789"))
    {
        const auto number = kept.getIntValue();
        if (number >= 0 && number <= 127)
            return { true, number };
        return {};
    }
    if (kept.startsWithChar ('-') || kept.startsWithChar ('#'))
        return {};

    // Keeps the minus sign, so "C-2" gives octave -2 and note 0 - 24 + 24 = 0.
    const auto octave = kept.removeCharacters ("ABCDEFG#").getIntValue();
    if (octave > 8)
        return {};
    int note = 0;
    switch (kept[0])
    {
        case 'D':
            note = 2;
            break;
        case 'E':
            note = 4;
            break;
        case 'F':
            note = 5;
            break;
        case 'G':
            note = 7;
            break;
        case 'A':
            note = 9;
            break;
        case 'B':
            note = 11;
            break;
        // Takes C, and also text that starts with a digit, such as "3C".
        default:
            note = 0;
            break;
    }
    if (kept.containsChar ('#'))
        ++note;
    // Undoes noteName: "C#3" gives 1 + 36 + 24 = 61. "B8" gives 131, which setValue later clamps.
    return { true, note + 12 * octave + 24 };
}

int KeySlider::dragStep (float& accumulator, int& lastDistance, int distance)
{
    if (distance == lastDistance)
        return 0;
    // Upward movement lowers the distance, so it adds here. Going from 0 to -4 gives 4 and no
    // step; going on to -7 gives 7, a step of +1 and a reset to 0. One call gives at most one
    // step, however far the mouse moved.
    accumulator += (float) (lastDistance - distance);
    lastDistance = distance;
    int step = 0;
    if (accumulator < (float) -dragThreshold)
    {
        accumulator = 0.0f;
        step -= 1;
    }
    if (accumulator > (float) dragThreshold)
    {
        accumulator = 0.0f;
        step += 1;
    }
    return step;
}

void KeySlider::setValue (int newValue, bool)
{
    value = newValue;
    // The maximum is applied last, so it wins if the limits are crossed.
    if (value < minimum)
        value = minimum;
    if (maximum < value)
        value = maximum;
    // Leaves text that is being typed alone. Suppressing the notification keeps labelTextChanged
    // from being called for a change made here.
    if (! label.isBeingEdited())
        label.setText (noteName (value), juce::dontSendNotification);
    repaint();
}

void KeySlider::setRange (int newMinimum, int newMaximum)
{
    // The current value stays as it is until a later setValue or wheel step clamps it.
    minimum = newMinimum;
    maximum = newMaximum;
}

void KeySlider::setColours (juce::Colour background, juce::Colour textColour, juce::Colour outline, juce::Colour editorText, juce::Colour editorHighlightedText, juce::Colour editorBackground)
{
    label.setColour (juce::Label::backgroundColourId, background);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::Label::outlineColourId, outline);
    label.setColour (juce::TextEditor::textColourId, editorText);
    label.setColour (juce::TextEditor::highlightedTextColourId, editorHighlightedText);
    label.setColour (juce::TextEditor::backgroundColourId, editorBackground);
}

void KeySlider::shouldUpdateListenerWhileDragging (bool shouldUpdate)
{
    updateWhileDragging = shouldUpdate;
}

void KeySlider::mouseDown (const juce::MouseEvent& event)
{
    lastDragDistance = 0;
    dragAccumulator = 0.0f;
    // Lets a long drag continue past the edge of the screen.
    event.source.enableUnboundedMouseMovement (true);
    if (updateWhileDragging)
        sendChangeMessage();
}

void KeySlider::mouseDrag (const juce::MouseEvent& event)
{
    const auto distance = event.getDistanceFromDragStartY();
    if (distance == lastDragDistance)
        return;
    value += dragStep (dragAccumulator, lastDragDistance, distance);
    // Clamps the value just stepped and refreshes the label.
    setValue (value);
    if (updateWhileDragging)
        sendChangeMessage();
}

void KeySlider::mouseUp (const juce::MouseEvent&)
{
    // Sent whatever the flag says, so a listener without live updates still hears the final value.
    sendChangeMessage();
}

void KeySlider::mouseDoubleClick (const juce::MouseEvent&)
{
    label.showEditor();
}

void KeySlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! updateWhileDragging)
        return;
    if (event.mods.isAltDown())
    {
        // Alt with the wheel goes to 0, or to the nearest limit if 0 is out of range.
        setValue (0);
    }
    else
    {
        // A wheel delta of 0.25 adds 7.5, enough for one step.
        dragAccumulator += 30.0f * wheel.deltaY;
        if (dragAccumulator < (float) -dragThreshold)
        {
            dragAccumulator = 0.0f;
            --value;
        }
        if (dragAccumulator > (float) dragThreshold)
        {
            dragAccumulator = 0.0f;
            ++value;
        }
        // The inner jmax keeps the upper limit from falling below the lower one, as jlimit
        // requires.
        value = juce::jlimit (minimum, juce::jmax (minimum, maximum), value);
    }
    repaint();
    sendChangeMessage();
}

void KeySlider::paint (juce::Graphics&)
{
}

void KeySlider::resized()
{
    label.setBounds (getLocalBounds());
    label.setFont (label.getFont().withHeight ((float) getHeight() / 1.7f));
}

void KeySlider::labelTextChanged (juce::Label* changed)
{
    if (changed != &label)
        return;
    const auto typed = parseTypedNote (label.getText());
    if (! typed.accepted)
    {
        // Puts the old note's name back over the rejected text, without a change message.
        setValue (value);
        return;
    }
    setValue (typed.value);
    sendChangeMessage();
}
