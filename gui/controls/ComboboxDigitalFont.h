#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Combo boxes in the segment-display face at the framework's default height.
class ComboboxDigitalFont : public juce::LookAndFeel_V2
{
public:
    ComboboxDigitalFont();
    ~ComboboxDigitalFont() override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxDigitalFont)
};
