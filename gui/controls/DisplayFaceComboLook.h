#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Display face for combo boxes: an arrow and the text only, the text scaled to the box. The three faces the
// pages use (ComboboxQuartzMonoFont, …Red, …Small) differ only in the settings below.
class DisplayFaceComboLook : public juce::LookAndFeel_V2
{
public:
    struct Face
    {
        juce::Colour textColour;
        float arrowApexY; // arrow tip and base as fractions of the button's height
        float arrowBaseY;
        float enabledAlpha; // text strength in an enabled and a disabled box
        float disabledAlpha;
        bool baselineAtBottom;
    };

    explicit DisplayFaceComboLook (const Face&);
    ~DisplayFaceComboLook() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Font font;
    juce::Colour textColour;

private:
    const Face face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayFaceComboLook)
};
