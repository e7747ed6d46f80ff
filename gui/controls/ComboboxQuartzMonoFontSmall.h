#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Amber display face for small combo boxes: lower arrow, text on the bottom edge.
class ComboboxQuartzMonoFontSmall : public juce::LookAndFeel_V2
{
public:
    ComboboxQuartzMonoFontSmall();
    ~ComboboxQuartzMonoFontSmall() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Font font;
    juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxQuartzMonoFontSmall)
};
