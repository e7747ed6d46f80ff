#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Display face in red for warnings in combo boxes (the arrow stays amber).
class ComboboxQuartzMonoFontRed : public juce::LookAndFeel_V2
{
public:
    ComboboxQuartzMonoFontRed();
    ~ComboboxQuartzMonoFontRed() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Font font;
    juce::Colour textColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxQuartzMonoFontRed)
};
