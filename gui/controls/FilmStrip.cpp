/*
 * Turns control values into pixel rows of vertical film strips, and works out slider thumb and
 * scroll bar rectangles. A source row is the frame index times the frame height, which is the
 * image height divided by the frame count; drawFrame then stretches that slice over the control.
 * Nothing here keeps state.
 */
#include "FilmStrip.h"

#include <cmath>

namespace dizoda::filmstrip
{
int knobFrame (double value)
{
    // Dividing by 16384 keeps the top value below a full 122 steps: 16383 gives 121 + 3 = 124, and
    // 8192 gives 64.
    return (int) (value / 16384.0 * 122.0) + 3;
}

int knobSourceY (double value, int imageHeight)
{
    const auto fh = imageHeight / knobFrames;
    return juce::jlimit (0, juce::jmax (0, imageHeight - fh), knobFrame (value) * fh);
}

int pointerKnobSourceY (double value, int imageHeight, int frames)
{
    // An integer division, so frames must not be 0. A fractional value lands between frames: 1.5
    // with 50-pixel frames starts at row 75.
    const auto fh = imageHeight / frames;
    return (int) (value * fh);
}

int wheelFrame (double value)
{
    // The top value 16383 gives 128, one past the last frame; the clamp in wheelSourceY brings it
    // back to frame 127.
    return (int) std::round (value / 16383.0 * 128.0);
}

int wheelSourceY (double value, int imageHeight)
{
    const auto fh = imageHeight / wheelFrames;
    return juce::jlimit (0, juce::jmax (0, imageHeight - fh), wheelFrame (value) * fh);
}

int pushButtonFrame (bool on, bool mouseDown)
{
    return (on ? 2 : 0) + (mouseDown ? 1 : 0);
}

juce::Rectangle<int> sliderThumbBounds (float sliderPos, int sliderHeight, int imageWidth, int imageHeight)
{
    const auto scale = (float) sliderHeight / (float) imageHeight;
    return { (int) (0.9 * sliderPos), 0, (int) ((float) imageWidth * scale), (int) ((float) imageHeight * scale) };
}

int scrollBarCapHeight (int width)
{
    // Works out to the width held within 1 to 10: 8 gives 8, 18 gives 10, and 0 gives 1.
    const auto s = (float) (10.0 / width);
    return (int) juce::jlimit (1.0, 10.0, 10.0 / (double) s);
}

ScrollBarGeometry verticalScrollBarGeometry (int x, int y, int width, int height, bool vertical, int thumbStart, int thumbSize)
{
    ScrollBarGeometry geometry;
    if (vertical)
    {
        // The reduced width also feeds the image width and cap height below. A width of 20 becomes
        // 18: the track is 5 wide at x + 7, the thumb 16 wide at x + 2.
        width -= 2;
        geometry.track = { x + juce::roundToInt ((float) width * 0.35f) + 1, y, juce::roundToInt ((float) width * 0.3f), height };
        geometry.thumb = { x + 2, thumbStart, width - 2, thumbSize - 1 };
    }
    else
    {
        height -= 2;
        geometry.track = { x, y + juce::roundToInt ((float) height * 0.35f), width, juce::roundToInt ((float) height * 0.3f) };
        geometry.thumb = { thumbStart, y + 1, thumbSize, height - 2 };
    }
    geometry.imageWidth = width;
    geometry.capHeight = scrollBarCapHeight (width);
    return geometry;
}

ScrollBarGeometry horizontalScrollBarGeometry (int x, int y, int width, int height, bool vertical, int thumbStart, int thumbSize)
{
    ScrollBarGeometry geometry;
    if (vertical)
    {
        width -= 2;
        geometry.track = { x + juce::roundToInt ((float) width * 0.35f), y, juce::roundToInt ((float) width * 0.3f), height };
        geometry.thumb = { x + 1, thumbStart, width - 2, thumbSize };
    }
    else
    {
        height -= 2;
        geometry.track = { x, y + juce::roundToInt ((float) height * 0.35f), width, juce::roundToInt ((float) height * 0.3f) };
        geometry.thumb = { thumbStart, y + 1, thumbSize, height - 2 };
    }
    geometry.imageWidth = width;
    return geometry;
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int width, int height, int sourceY, int frameHeight)
{
    if (! strip.isValid() || frameHeight <= 0)
        return;
    g.drawImage (strip, 0, 0, width, height, 0, sourceY, strip.getWidth(), frameHeight, false);
}
} // namespace dizoda::filmstrip
