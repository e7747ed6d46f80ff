/*
 * Draws a rotary slider as one of four equal frames stacked in an embedded image, picked from the
 * slider's value and scaled to the slider's own size.
 */
#include "Chickenhead_x4_LookAndFeel.h"

#include "FilmStrip.h"
#include "KnobShadow.h"
#include <BinaryData.h>

Chickenhead_x4_LookAndFeel::Chickenhead_x4_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::chickenhead_x4_png, BinaryData::chickenhead_x4_pngSize)) {}

Chickenhead_x4_LookAndFeel::~Chickenhead_x4_LookAndFeel() = default;

void Chickenhead_x4_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    // Images are drawn with the opacity of the current colour, so this must be opaque.
    g.setColour (juce::Colours::black);
    const auto fh = image.getHeight() / 4;
    dizoda::filmstrip::drawFrame (g, image, slider.getWidth(), slider.getHeight(), dizoda::filmstrip::pointerKnobSourceY (slider.getValue(), image.getHeight(), 4), fh);
}

juce::ImageEffectFilter* Chickenhead_x4_LookAndFeel::getSliderEffect (juce::Slider&)
{
    // Shared object: the slider does not own it.
    return &KnobShadow::shared();
}
