#pragma once

#include "DisplayFaceDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's two selectors (preset and category) draw their text in the display face over the panel's own
// display and open the same lined menu. They differ only in what the style below says.
class SelectorDisplayLook : public juce::LookAndFeel_V2
{
public:
    struct Style
    {
        float windowsFontHeight; // the display face's height where fonts take Windows heights (14 elsewhere)
        bool boxFontIsDisplayFace; // the box's own font: the display face at that height, or a plain 14
        dizoda::displayface::SelectorPlacement (*placement) (int parentHeight);
        bool twoLines; // a preset's name and category on two lines, or the text on one
    };

    explicit SelectorDisplayLook (const Style&);
    ~SelectorDisplayLook() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Font font;

private:
    float fontHeight() const;

    Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectorDisplayLook)
};
