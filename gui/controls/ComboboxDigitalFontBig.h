#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Combo boxes in the bold segment-display face, height 16.
class ComboboxDigitalFontBig : public juce::LookAndFeel_V2
{
public:
    ComboboxDigitalFontBig();
    ~ComboboxDigitalFontBig() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxDigitalFontBig)
};
