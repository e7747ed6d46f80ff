/*
 * Paints a scroll bar as a faint rectangle with a thumb built from three stacked pictures. The
 * geometry comes from a helper, which turns the bar's area and thumb range into rectangles;
 * hovering or pressing changes only the opacity, and the shapes stay the same.
 */
#include "VerticalScrollBarLookAndFeel.h"

#include "FilmStrip.h"
#include <BinaryData.h>

VerticalScrollBarLookAndFeel::VerticalScrollBarLookAndFeel()
    : topImage (juce::ImageCache::getFromMemory (BinaryData::slidertop_png, BinaryData::slidertop_pngSize)), bodyImage (juce::ImageCache::getFromMemory (BinaryData::sliderbody_png, BinaryData::sliderbody_pngSize)), bottomImage (juce::ImageCache::getFromMemory (BinaryData::sliderbottom_png, BinaryData::sliderbottom_pngSize))
{
}

VerticalScrollBarLookAndFeel::~VerticalScrollBarLookAndFeel() = default;

bool VerticalScrollBarLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

void VerticalScrollBarLookAndFeel::drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
}

int VerticalScrollBarLookAndFeel::getScrollbarButtonSize (juce::ScrollBar&)
{
    return 12;
}

void VerticalScrollBarLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    const auto active = isMouseOver || isMouseDown;
    const auto trackColour = juce::Colours::darkgrey.brighter (0.2f).withAlpha (active ? 0.3f : 0.1f);
    // Without a thumb nothing is painted, the track included.
    if ((float) thumbSize <= 0.0f)
        return;

    const auto geometry = dizoda::filmstrip::verticalScrollBarGeometry (x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize);
    g.setColour (trackColour);
    g.fillRect (geometry.track);

    g.setColour (juce::Colours::black.withAlpha (active ? 0.95f : 0.75f));
    // Replaces the alpha set just before; the three images are drawn with it.
    g.setOpacity (active ? 0.9f : 0.75f);

    const auto w = geometry.imageWidth;
    const auto capH = geometry.capHeight;
    const auto& thumb = geometry.thumb;
    auto draw = [&g] (const juce::Image& image, int dx, int dy, int dw, int dh)
    {
        // A thumb shorter than its two caps gives the body a height below zero: caps of 10 in a
        // thumb of 16 would leave -4, and the body is skipped.
        if (image.isValid() && dw > 0 && dh > 0)
            g.drawImage (image, dx, dy, dw, dh, 0, 0, image.getWidth(), image.getHeight(), false);
    };
    draw (topImage, 1, thumb.getY(), w, capH);
    draw (bodyImage, 1, thumb.getY() + capH, w, thumb.getHeight() - 2 * capH);
    // Placed from the thumb's bottom edge, so it meets that end even when the body is skipped.
    draw (bottomImage, 1, thumb.getBottom() - capH, w, capH);
}
