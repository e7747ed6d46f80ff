/*
 * Pins the arithmetic that turns a control's value into a source offset within an image strip, and
 * the rectangles for slider thumbs and scroll bars. Nothing is drawn: the functions take plain
 * numbers, and the expected results mark the points where rounding or clamping sets in.
 */
#include "FilmStrip.h"

#include <gtest/gtest.h>

using namespace dizoda::filmstrip;

TEST (FilmStrip, KnobFramesFollowTheFourteenBitValue)
{
    struct Case
    {
        double value;
        int frame;
    };
    // Out-of-range values draw the nearest frame of the strip, never nothing.
    for (auto c : { Case { 0, 3 }, Case { 134, 3 }, Case { 135, 4 }, Case { 16249, 123 }, Case { 16250, 124 }, Case { 16383, 124 }, Case { -1, 3 }, Case { -200, 2 }, Case { 20000, 127 }, Case { -1.0e9, 0 } })
    {
        // Both strips hold 128 frames, 126 or 78 pixels high. Value 135 picks frame 4 and so
        // starts at 504 or 312.
        EXPECT_EQ (knobSourceY (c.value, 16128), c.frame * 126) << "value " << c.value;
        EXPECT_EQ (knobSourceY (c.value, 9984), c.frame * 78) << "value " << c.value;
    }
}

TEST (FilmStrip, WheelFramesRoundAndClamp)
{
    struct Case
    {
        double value;
        int frame;
    };
    // A frame covers 128 values and is rounded to the nearest: 191 / 128 = 1.49 gives 1 and 192 /
    // 128 = 1.5 gives 2. The top value 16383 would round to 128, past the last frame, and is held
    // at 127.
    for (auto c : { Case { 0, 0 }, Case { 63, 0 }, Case { 64, 1 }, Case { 191, 1 }, Case { 192, 2 }, Case { 16191, 126 }, Case { 16192, 127 }, Case { 16383, 127 }, Case { -5000, 0 }, Case { 40000, 127 } })
        EXPECT_EQ (wheelSourceY (c.value, 21120), c.frame * 165) << "value " << c.value;
}

TEST (FilmStrip, PointerKnobValueIsTheFrameIndex)
{
    // The strip height divided by the frame count gives 88 pixels per frame. A value between two
    // positions is not rounded: 2.5 * 88 = 220.
    EXPECT_EQ (pointerKnobSourceY (5, 528, 6), 440);
    EXPECT_EQ (pointerKnobSourceY (3, 352, 4), 264);
    EXPECT_EQ (pointerKnobSourceY (2.5, 528, 6), 220);
    EXPECT_EQ (pointerKnobSourceY (0, 352, 4), 0);
}

TEST (FilmStrip, PushButtonFrames)
{
    // The first flag adds 2 and the second adds 1.
    EXPECT_EQ (pushButtonFrame (false, false), 0);
    EXPECT_EQ (pushButtonFrame (false, true), 1);
    EXPECT_EQ (pushButtonFrame (true, false), 2);
    EXPECT_EQ (pushButtonFrame (true, true), 3);
}

TEST (FilmStrip, SliderThumbScalesWithTheSliderHeight)
{
    // The thumb starts 10 pixels left of the position. That offset stays the same when a slider
    // twice as high doubles the thumb.
    EXPECT_EQ (sliderThumbBounds (100.0f, 25, 25, 25), juce::Rectangle<int> (90, 0, 25, 25));
    EXPECT_EQ (sliderThumbBounds (100.0f, 50, 25, 25), juce::Rectangle<int> (90, 0, 50, 50));
}

TEST (FilmStrip, VerticalScrollBarGeometry)
{
    auto fourteen = verticalScrollBarGeometry (0, 0, 14, 200, true, 30, 60);
    // The 4 pixel track is centred in 14, at x 5, and the thumb is one pixel shorter than its
    // given 60.
    EXPECT_EQ (fourteen.track, juce::Rectangle<int> (5, 0, 4, 200));
    EXPECT_EQ (fourteen.thumb, juce::Rectangle<int> (2, 30, 10, 59));
    EXPECT_EQ (fourteen.imageWidth, 12);
    EXPECT_EQ (fourteen.capHeight, 10);

    EXPECT_EQ (verticalScrollBarGeometry (0, 0, 9, 200, true, 30, 60).capHeight, 6);

    struct Case
    {
        int width, cap;
    };
    // Widths of 10 and more share a cap of 10, and the odd widths 7 and 9 drop to the even number
    // below.
    for (auto c : { Case { 1, 1 }, Case { 5, 5 }, Case { 7, 6 }, Case { 8, 8 }, Case { 9, 8 }, Case { 10, 10 }, Case { 30, 10 } })
        EXPECT_EQ (scrollBarCapHeight (c.width), c.cap) << "width " << c.width;

    auto horizontal = verticalScrollBarGeometry (0, 0, 300, 14, false, 40, 80);
    EXPECT_EQ (horizontal.track, juce::Rectangle<int> (0, 4, 300, 4));
    EXPECT_EQ (horizontal.thumb, juce::Rectangle<int> (40, 1, 80, 10));
}

TEST (FilmStrip, HorizontalScrollBarGeometry)
{
    auto bar = horizontalScrollBarGeometry (0, 0, 300, 18, false, 40, 80);
    EXPECT_EQ (bar.track, juce::Rectangle<int> (0, 6, 300, 5));
    EXPECT_EQ (bar.thumb, juce::Rectangle<int> (40, 1, 80, 14));
    // The flag swaps the axes: length and position now run along y. The thumb is 4 pixels thinner
    // than the bar either way, 18 to 14 and 14 to 10.
    auto vertical = horizontalScrollBarGeometry (0, 0, 14, 300, true, 40, 80);
    EXPECT_EQ (vertical.track, juce::Rectangle<int> (4, 0, 4, 300));
    EXPECT_EQ (vertical.thumb, juce::Rectangle<int> (1, 40, 10, 80));
}
