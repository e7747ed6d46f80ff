/*
 * Splits the look of a slider over two drawing overrides, one suppressing the track and the other
 * painting the thumb.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Slider with a round thumb image and no track.
class SetupSliderThumbLookAndFeel : public juce::LookAndFeel_V3
{
public:
    SetupSliderThumbLookAndFeel();
    ~SetupSliderThumbLookAndFeel() override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;

    // Shares its pixels through JUCE's image cache, so painting into it would alter the picture
    // for other users too.
    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupSliderThumbLookAndFeel)
};
