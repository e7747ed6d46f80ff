#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Round push button: four 26 x 26 frames (off, off pressed, on, on pressed).
class Pushbutton_round_LookAndFeel : public juce::LookAndFeel_V1
{
public:
    Pushbutton_round_LookAndFeel();
    ~Pushbutton_round_LookAndFeel() override;

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH, const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pushbutton_round_LookAndFeel)
};
