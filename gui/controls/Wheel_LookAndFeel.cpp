/*
 * Shows a wheel by painting one frame of a tall picture strip, picked from the slider's value, at
 * the slider's size; the thumb pass adds nothing.
 */
#include "Wheel_LookAndFeel.h"

#include "FilmStrip.h"
#include <BinaryData.h>

Wheel_LookAndFeel::Wheel_LookAndFeel()
    : image (juce::ImageCache::getFromMemory (BinaryData::wheel_png, BinaryData::wheel_pngSize)) {}

Wheel_LookAndFeel::~Wheel_LookAndFeel() = default;

void Wheel_LookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Height of one frame: 165 for a strip of 128 frames, 21120 pixels high.
    const auto fh = image.getHeight() / dizoda::filmstrip::wheelFrames;
    dizoda::filmstrip::drawFrame (g, image, slider.getWidth(), slider.getHeight(), dizoda::filmstrip::wheelSourceY (slider.getValue(), image.getHeight()), fh);
}

void Wheel_LookAndFeel::drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float, const juce::Slider::SliderStyle, juce::Slider&)
{
}
