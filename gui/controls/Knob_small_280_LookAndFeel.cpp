/*
 * Paints a slider by copying one frame out of a tall picture; the slider's own value and size
 * decide the frame and its target, and the position and angle arguments are ignored.
 */
#include "Knob_small_280_LookAndFeel.h"

#include "FilmStrip.h"
#include "KnobShadow.h"
#include <BinaryData.h>

Knob_small_280_LookAndFeel::Knob_small_280_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::knob_small_280_png, BinaryData::knob_small_280_pngSize)) {}

Knob_small_280_LookAndFeel::~Knob_small_280_LookAndFeel() = default;

void Knob_small_280_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    g.setColour (juce::Colours::black);
    // Whole-number division: 128 frames in a strip 9984 pixels high give 78.
    const auto fh = image.getHeight() / dizoda::filmstrip::knobFrames;
    dizoda::filmstrip::drawFrame (g, image, slider.getWidth(), slider.getHeight(), dizoda::filmstrip::knobSourceY (slider.getValue(), image.getHeight()), fh);
}

juce::ImageEffectFilter* Knob_small_280_LookAndFeel::getSliderEffect (juce::Slider&)
{
    return &KnobShadow::shared();
}
