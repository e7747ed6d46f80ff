#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Six-position pointer knob: the value is the frame index, 0 to 5.
class Chickenhead_x6_LookAndFeel : public juce::LookAndFeel_V1
{
public:
    Chickenhead_x6_LookAndFeel();
    ~Chickenhead_x6_LookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The first look's slider shadow, from the shared store of blurred shadows.
    juce::ImageEffectFilter* getSliderEffect (juce::Slider&) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chickenhead_x6_LookAndFeel)
};
