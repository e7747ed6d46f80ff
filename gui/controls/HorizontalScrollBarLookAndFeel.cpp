/*
 * Paints a scroll bar in two independent parts: arrow buttons covered by a cap image, and a track
 * with a flat thumb. The scroll bar's own colours supply the background and the resting arrow,
 * while hovering or pressing switches to fixed greys. Track and thumb rectangles come from
 * horizontalScrollBarGeometry, which handles both orientations.
 */
#include "HorizontalScrollBarLookAndFeel.h"

#include "FilmStrip.h"
#include <BinaryData.h>

HorizontalScrollBarLookAndFeel::HorizontalScrollBarLookAndFeel()
    : capImage (juce::ImageCache::getFromMemory (BinaryData::SliderCap_Horizontal_png,
                                                 BinaryData::SliderCap_Horizontal_pngSize))
{
}

HorizontalScrollBarLookAndFeel::~HorizontalScrollBarLookAndFeel() = default;

int HorizontalScrollBarLookAndFeel::getScrollbarButtonSize (juce::ScrollBar&)
{
    return 16;
}

void HorizontalScrollBarLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown)
{
    // Shrinks the area before the arrow is placed, since its corners are fractions of this size.
    if (isScrollbarVertical)
        width -= 1;
    else
        height -= 2;
    const auto w = (float) width, h = (float) height;

    juce::Path arrow;
    // Directions are 0 up, 1 right, 2 down and, by default, left. In a 20 by 20 area the right
    // arrow has its tip at (16, 10) and its base at x 6.
    switch (buttonDirection)
    {
        case 0:
            arrow.addTriangle (0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h);
            break;
        case 1:
            arrow.addTriangle (0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h);
            break;
        case 2:
            arrow.addTriangle (0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h);
            break;
        default:
            arrow.addTriangle (0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h);
            break;
    }

    // Pressed is tested first, so it wins over hovering when both are true.
    if (isButtonDown)
        g.setColour (juce::Colours::darkgrey.withAlpha (0.7f));
    else if (isMouseOverButton)
        g.setColour (juce::Colours::darkgrey.withAlpha (0.5f));
    else
        g.setColour (bar.findColour (juce::ScrollBar::thumbColourId).withAlpha (0.99f));
    g.fillPath (arrow);

    g.setColour (juce::Colours::grey.withAlpha (0.5f));
    g.strokePath (arrow, juce::PathStrokeType (0.5f));

    // Drawn last, so it lies over the arrow. The size is fixed at 18 by 38 whatever the button's
    // size; the up button takes image rows from 0, the others from row 15.
    if (capImage.isValid())
        g.drawImage (capImage, -2, 0, 18, 38, 0, buttonDirection == 0 ? 0 : 15, 18, 38, false);
}

void HorizontalScrollBarLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Painted before the thumb size is tested, so a bar with nothing to scroll still gets its
    // background but no track or thumb.
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    const auto active = isMouseOver || isMouseDown;
    const auto trackColour = juce::Colours::darkgrey.brighter (0.2f).withAlpha (active ? 0.3f : 0.1f);
    if ((float) thumbSize <= 0.0f)
        return;

    const auto geometry = dizoda::filmstrip::horizontalScrollBarGeometry (x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize);
    g.setColour (trackColour);
    g.fillRect (geometry.track);

    g.setColour (juce::Colours::darkgrey.brighter (0.2f).withAlpha (active ? 0.95f : 0.7f));
    g.fillRect (geometry.thumb);
    g.setColour (juce::Colours::black.withAlpha (active ? 0.3f : 0.15f));
    g.drawRect (geometry.thumb, 1);
}
