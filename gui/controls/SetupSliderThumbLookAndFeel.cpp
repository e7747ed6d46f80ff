/*
 * Draws a slider as nothing but its thumb picture: the background pass is left empty, so no track
 * appears, and the thumb pass puts the whole image at the slider's position.
 */
#include "SetupSliderThumbLookAndFeel.h"

#include "FilmStrip.h"
#include <BinaryData.h>

SetupSliderThumbLookAndFeel::SetupSliderThumbLookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::slider_knob_png, BinaryData::slider_knob_pngSize))
{
}

SetupSliderThumbLookAndFeel::~SetupSliderThumbLookAndFeel() = default;

void SetupSliderThumbLookAndFeel::drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float, const juce::Slider::SliderStyle, juce::Slider&)
{
}

void SetupSliderThumbLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int, int, int, float sliderPos, float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (! image.isValid())
        return;
    // Images are drawn with the opacity of the current colour, so an opaque one is set first.
    g.setColour (juce::Colours::black);
    const auto r = dizoda::filmstrip::sliderThumbBounds (sliderPos, slider.getHeight(), image.getWidth(), image.getHeight());
    g.drawImage (image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0, 0, image.getWidth(), image.getHeight(), false);
}
