#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pitch or modulation wheel: a 128-frame strip of 32 x 165 frames; the strip is the whole wheel.
class Wheel_LookAndFeel : public juce::LookAndFeel_V3
{
public:
    Wheel_LookAndFeel();
    ~Wheel_LookAndFeel() override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wheel_LookAndFeel)
};
