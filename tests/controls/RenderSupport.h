/*
 * Draws components into off-screen images and reads back which film strip frame was drawn. A test
 * builds a strip with colourStrip, and centreFrame then renders the control and decodes its middle
 * pixel.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dizoda::test
{
// A film strip whose frame k is one solid colour that encodes k, so the centre pixel of a drawing tells
// which frame was drawn.
inline juce::Colour frameColour (int frame)
{
    // Red holds frame * 2 in eight bits, so only frames 0 to 127 read back correctly: 64 gives red
    // 128 and decodes to 64, but 128 wraps to red 0.
    return juce::Colour ((juce::uint8) (frame * 2), (juce::uint8) 90, (juce::uint8) (255 - frame));
}

inline juce::Image colourStrip (int frames, int frameWidth, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frames * frameHeight, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

inline int frameOf (juce::Colour c)
{
    if (c.getAlpha() < 250 || c.getGreen() != 90)
        return -1;
    return c.getRed() / 2;
}

inline juce::Image render (juce::Component& component)
{
    // A control without a size still gets a 1 by 1 image, so there is a pixel to read.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline int centreFrame (juce::Component& component)
{
    auto image = render (component);
    return frameOf (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2));
}

inline juce::Image solid (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace dizoda::test
