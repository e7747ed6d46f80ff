#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Amber display face for combo boxes: arrow and text only, text scaled to the box.
class ComboboxQuartzMonoFont : public juce::LookAndFeel_V2
{
public:
    ComboboxQuartzMonoFont();
    ~ComboboxQuartzMonoFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Font font;
    juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxQuartzMonoFont)
};
