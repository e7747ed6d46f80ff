#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Popup-menu items with a yellow band and a large tick for the ticked item; the rest as the base class.
class PopupMenuLookAndFeel : public juce::LookAndFeel_V2
{
public:
    PopupMenuLookAndFeel();
    ~PopupMenuLookAndFeel() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuLookAndFeel)
};
