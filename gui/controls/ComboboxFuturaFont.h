/*
 * Declares a combo box look that changes the font alone; the rest of the drawing stays with
 * LookAndFeel_V2.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Combo boxes in the geometric face, height 12.
class ComboboxFuturaFont : public juce::LookAndFeel_V2
{
public:
    ComboboxFuturaFont();
    ~ComboboxFuturaFont() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxFuturaFont)
};
