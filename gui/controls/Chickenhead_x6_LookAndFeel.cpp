/*
 * Draws a rotary slider as one of six equal frames stacked in an embedded image, filling the
 * slider's own size and ignoring the bounds and angles passed in.
 */
#include "Chickenhead_x6_LookAndFeel.h"

#include "FilmStrip.h"
#include "KnobShadow.h"
#include <BinaryData.h>

Chickenhead_x6_LookAndFeel::Chickenhead_x6_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::chickenhead_x6_png, BinaryData::chickenhead_x6_pngSize)) {}

Chickenhead_x6_LookAndFeel::~Chickenhead_x6_LookAndFeel() = default;

void Chickenhead_x6_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    // Images are drawn with the opacity of the current colour, so this must be opaque.
    g.setColour (juce::Colours::black);
    const auto fh = image.getHeight() / 6;
    dizoda::filmstrip::drawFrame (g, image, slider.getWidth(), slider.getHeight(), dizoda::filmstrip::pointerKnobSourceY (slider.getValue(), image.getHeight(), 6), fh);
}

juce::ImageEffectFilter* Chickenhead_x6_LookAndFeel::getSliderEffect (juce::Slider&)
{
    // Shared object: the slider does not own it.
    return &KnobShadow::shared();
}
