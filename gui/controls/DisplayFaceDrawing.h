#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Layout and drawing shared by the font, selector and menu look-and-feels. The layout parts are plain
// functions so that they can be checked without painting.
namespace dizoda::displayface
{
constexpr int maxVisibleCharacters = 24;
constexpr int presetLineLength = 12;

// The first 24 characters: what a display-face label shows.
juce::String visibleText (const juce::String& text);

// Font height a display-face combo box gives its text for a box of this height.
float comboFontHeight (int boxHeight);

struct LabelPlacement
{
    float fontHeight = 0;
    int x = 0;
    int baseline = 0;
};

// Where a display-face label draws its text: the height scales with the label, baseline at 15/16 of it
// (or at the bottom edge for the small variant).
LabelPlacement labelPlacement (int labelHeight, bool baselineAtBottom);

// The preset selector's two lines of 12 characters; the second is empty for a short name.
std::pair<juce::String, juce::String> presetLines (const juce::String& text);

struct SelectorPlacement
{
    float fontHeight = 0;
    int x = 4;
    int firstBaseline = 0;
    int secondBaseline = 0;
};

// Where the preset and category selectors draw their label, from the height of the label's parent (0: none).
SelectorPlacement presetSelectorPlacement (int parentHeight);
SelectorPlacement categorySelectorPlacement (int parentHeight);

// Size of every item in a selector's menu, whatever its text.
juce::Point<int> selectorMenuItemSize (bool isSeparator);

// Drawing.
void fillDownArrow (juce::Graphics&, int buttonX, int buttonY, int buttonW, int buttonH, float apexY, float baseY, juce::Colour colour);
void drawDisplayLabel (juce::Graphics&, juce::Label&, juce::Font& font, juce::Colour textColour, float enabledAlpha, float disabledAlpha, bool baselineAtBottom);
void drawSelectorComboBox (juce::Graphics&, int width, int height, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&);
void drawSelectorMenuBackground (juce::Graphics&, juce::LookAndFeel&, int width, int height);

enum class TickStyle
{
    selector, // translucent grey band, tick in the icon area
    menu // yellow band, tick at 10, 10, 20 x 20
};
void drawMenuItem (juce::Graphics&, juce::LookAndFeel&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour, juce::Font font, TickStyle style);
} // namespace dizoda::displayface
