#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Rectangular push button: four 36 x 24 frames (off, off pressed, on, on pressed).
class Pushbutton_rectangle_LookAndFeel : public juce::LookAndFeel_V1
{
public:
    Pushbutton_rectangle_LookAndFeel();
    ~Pushbutton_rectangle_LookAndFeel() override;

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH, const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pushbutton_rectangle_LookAndFeel)
};
