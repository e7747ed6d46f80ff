#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Small knob: a 128-frame strip of 72 x 78 frames, chosen by the 14-bit value.
class Knob_small_280_LookAndFeel : public juce::LookAndFeel_V1
{
public:
    Knob_small_280_LookAndFeel();
    ~Knob_small_280_LookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The first look's slider shadow, from the shared store of blurred shadows.
    juce::ImageEffectFilter* getSliderEffect (juce::Slider&) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob_small_280_LookAndFeel)
};
