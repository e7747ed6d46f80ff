/*
 * Draws a rotary slider as one frame of a vertical film strip, picked from the slider's value
 * instead of the angles JUCE passes in.
 */
#include "Knob_big_LookAndFeel.h"

#include "FilmStrip.h"
#include "KnobShadow.h"
#include <BinaryData.h>

Knob_big_LookAndFeel::Knob_big_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::knob_big_png, BinaryData::knob_big_pngSize)) {}

Knob_big_LookAndFeel::~Knob_big_LookAndFeel() = default;

void Knob_big_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    // Images take the opacity of the current colour, so an opaque one is set first.
    g.setColour (juce::Colours::black);
    const auto fh = image.getHeight() / dizoda::filmstrip::knobFrames;
    dizoda::filmstrip::drawFrame (g, image, slider.getWidth(), slider.getHeight(), dizoda::filmstrip::knobSourceY (slider.getValue(), image.getHeight()), fh);
}

juce::ImageEffectFilter* Knob_big_LookAndFeel::getSliderEffect (juce::Slider&)
{
    // A function-local static, so the pointer outlives this look.
    return &KnobShadow::shared();
}
