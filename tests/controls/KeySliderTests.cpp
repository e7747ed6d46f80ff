/*
 * Checks how KeySlider names, clamps, parses and drags note numbers, and when it tells its
 * listeners. The static helpers noteName and dragStep run on tables of cases; the other tests
 * drive a real slider through its label and mouse handlers. Broadcasts arrive through the message
 * loop, so each check of a listener's count follows pumpMessages: without it a count of 0 would
 * prove nothing.
 */
#include "KeySlider.h"
#include "MouseSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using dizoda::test::pumpMessages;

TEST (KeySlider, NoteNames)
{
    struct Case
    {
        int value;
        const char* name;
    };
    // Twelve notes make an octave and 0 is C-2, so 61 = 5 * 12 + 1 is C# in octave 5 - 2 = 3. -12
    // still gets a name, while -1 stands for no note.
    for (auto c : { Case { 24, "C0" }, Case { 127, "G8" }, Case { 0, "C-2" }, Case { 60, "C3" }, Case { 61, "C#3" }, Case { 71, "B3" }, Case { -1, "-" }, Case { -12, "C-3" } })
        EXPECT_EQ (KeySlider::noteName (c.value), c.name) << c.value;
}

TEST (KeySlider, SetValueClampsToTheRange)
{
    KeySlider slider (nullptr, -1, 127, {}, juce::Colours::black, juce::Colours::black);
    EXPECT_EQ (slider.getLabel().getText(), "-") << "before the first value";
    slider.setValue (-1);
    EXPECT_EQ (slider.getLabel().getText(), "-");
    slider.setRange (0, 127);
    EXPECT_EQ (slider.getValue(), -1) << "a new range leaves the value alone";
    slider.setValue (200);
    EXPECT_EQ (slider.getValue(), 127);
    EXPECT_EQ (slider.getLabel().getText(), "G8");
}

TEST (KeySlider, TypedNotes)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        int value; // after clamping to 0..127
    };
    // A name counts as (octave + 2) * 12 + note, so c4 is 72 and E#3 is 65. G#8 comes to 128 and
    // A-3 to -3, yet both are accepted and clamped, whereas a plain 128 and C9 (132) are refused.
    for (auto c : { Case { "c4", true, 72 }, Case { "60", true, 60 }, Case { "128", false, 0 }, Case { "G#8", true, 127 }, Case { "C9", false, 0 }, Case { "A-3", true, 0 }, Case { "H3", true, 3 }, Case { "#C4", false, 0 }, Case { "-5", false, 0 }, Case { "E#3", true, 65 }, Case { "B#3", true, 72 }, Case { "C", false, 0 }, Case { "", false, 0 }, Case { "d#-1", true, 15 } })
    {
        KeySlider slider (nullptr, 0, 127, {}, juce::Colours::black, juce::Colours::black);
        dizoda::test::ChangeCounter counter;
        slider.addChangeListener (&counter);
        // The listener is already attached, so the refused rows, which expect a count of 0, also
        // prove that setValue does not broadcast. A refused entry must restore this 40 and its
        // label.
        slider.setValue (40);
        slider.getLabel().setText (c.typed, juce::sendNotification);
        pumpMessages (5);
        EXPECT_EQ (counter.count, c.accepted ? 1 : 0) << c.typed;
        EXPECT_EQ (slider.getValue(), c.accepted ? c.value : 40) << c.typed;
        EXPECT_EQ (slider.getLabel().getText(), KeySlider::noteName (slider.getValue())) << c.typed;
        // The counter is destroyed before the slider, so the slider must drop its pointer first.
        slider.removeChangeListener (&counter);
    }
}

TEST (KeySlider, DragAccumulatorNeedsMoreThanSixPixels)
{
    struct Case
    {
        std::vector<int> distances; // from the drag start, negative upward
        int steps;
    };
    // Movement is summed between calls and a call gives at most one step, so a jump of -20 yields
    // 1. Resting at -4 adds nothing, and -5, 0, -5 sums to 5, 0, 5, which never passes 6.
    for (const auto& c : { Case { { -7 }, 1 }, Case { { -6 }, 0 }, Case { { -7, -14 }, 2 }, Case { { 7 }, -1 }, Case { { -3, -6, -7 }, 1 }, Case { { -5, 0, -5 }, 0 }, Case { { -20 }, 1 }, Case { { -4, -4, -4 }, 0 } })
    {
        float accumulator = 0.0f;
        int last = 0, steps = 0;
        for (auto d : c.distances)
            steps += KeySlider::dragStep (accumulator, last, d);
        EXPECT_EQ (steps, c.steps);
    }
}

TEST (KeySlider, DragAndClickBroadcastAtMouseUp)
{
    KeySlider slider (nullptr, 0, 127, {}, juce::Colours::black, juce::Colours::black);
    slider.setSize (75, 29);
    slider.setValue (60);
    dizoda::test::ChangeCounter counter;
    slider.addChangeListener (&counter);
    const juce::Point<float> start (30.0f, 15.0f);
    slider.mouseDown (dizoda::test::mouseEvent (slider, start, start));
    // Each move of 7 pixels up passes the threshold once, taking 60 to 62.
    slider.mouseDrag (dizoda::test::mouseEvent (slider, start.translated (0, -7), start, {}, 1, true));
    slider.mouseDrag (dizoda::test::mouseEvent (slider, start.translated (0, -14), start, {}, 1, true));
    pumpMessages (5);
    EXPECT_EQ (counter.count, 0) << "nothing while dragging";
    EXPECT_EQ (slider.getValue(), 62);
    slider.mouseUp (dizoda::test::mouseEvent (slider, start.translated (0, -14), start, {}, 1, true));
    pumpMessages (5);
    EXPECT_EQ (counter.count, 1);

    slider.mouseDown (dizoda::test::mouseEvent (slider, start, start));
    slider.mouseUp (dizoda::test::mouseEvent (slider, start, start));
    pumpMessages (5);
    EXPECT_EQ (counter.count, 2) << "a plain click still broadcasts";
    EXPECT_EQ (slider.getValue(), 62);

    slider.mouseWheelMove (dizoda::test::mouseEvent (slider, start, start), juce::MouseWheelDetails { 0, 1.0f, false, false, false });
    pumpMessages (5);
    EXPECT_EQ (counter.count, 2) << "the wheel does nothing";
    EXPECT_EQ (slider.getValue(), 62);
    slider.removeChangeListener (&counter);
}
