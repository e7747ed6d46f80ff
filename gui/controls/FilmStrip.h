#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Frame choice and geometry of the image look-and-feels, as plain functions so they can be checked alone.
namespace dizoda::filmstrip
{
constexpr int knobFrames = 128;
constexpr int wheelFrames = 128;
constexpr int pushButtonFrames = 4;

// Knob strips: values 0..16383 show frames 3..124; values outside reach the outer frames, clamped.
int knobFrame (double value);
int knobSourceY (double value, int imageHeight);

// Pointer knobs: the value is the frame index; not clamped (a value outside draws what lies in the strip).
int pointerKnobSourceY (double value, int imageHeight, int frames);

// Wheel: value / 16383 of 128 frames, rounded, clamped to the strip.
int wheelFrame (double value);
int wheelSourceY (double value, int imageHeight);

// Push buttons: 0 off, 1 off and pressed, 2 on, 3 on and pressed.
int pushButtonFrame (bool on, bool mouseDown);

// Slider thumb: the image scaled to the slider height, placed at 0.9 of the thumb position.
juce::Rectangle<int> sliderThumbBounds (float sliderPos, int sliderHeight, int imageWidth, int imageHeight);

// The vertical scroll bar's parts for one paint.
struct ScrollBarGeometry
{
    juce::Rectangle<int> track, thumb;
    int imageWidth = 0; // width of the stretched thumb images
    int capHeight = 0;
};
ScrollBarGeometry verticalScrollBarGeometry (int x, int y, int width, int height, bool vertical, int thumbStart, int thumbSize);
int scrollBarCapHeight (int width);

// The horizontal scroll bar's parts.
ScrollBarGeometry horizontalScrollBarGeometry (int x, int y, int width, int height, bool vertical, int thumbStart, int thumbSize);

// Draws frame rows sourceY .. sourceY + frameHeight of a strip over the whole width x height, opaque.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int width, int height, int sourceY, int frameHeight);
} // namespace dizoda::filmstrip
