/*
 * Draws a selector's text, box and menu, leaving the shapes to the displayface functions and the
 * differences to the Style given at construction. The text itself is painted by drawLabel, at the
 * place and height that the style's placement function returns. One font member serves both the
 * box and the label, so its height is set again before use.
 */
#include "SelectorDisplayLook.h"

#include "EmbeddedFonts.h"

SelectorDisplayLook::SelectorDisplayLook (const Style& s)
    : style (s)
{
    // Made in the body because font is declared before style: in the initialiser list,
    // fontHeight() would read a style not yet set.
    font = dizoda::fonts::makeFont (dizoda::fonts::quartzMono(), fontHeight());
}

SelectorDisplayLook::~SelectorDisplayLook() = default;

float SelectorDisplayLook::fontHeight() const
{
    return dizoda::fonts::windowsFontHeights ? style.windowsFontHeight : 14.0f;
}

void SelectorDisplayLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    dizoda::displayface::drawSelectorMenuBackground (g, *this, width, height);
}

void SelectorDisplayLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    dizoda::displayface::drawMenuItem (g, *this, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour, getPopupMenuFont(), dizoda::displayface::TickStyle::selector);
}

juce::Font SelectorDisplayLook::getPopupMenuFont()
{
    return juce::Font (15.0f);
}

void SelectorDisplayLook::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    // The item's text and the standard height have no say: the size depends only on whether it is
    // a separator.
    const auto size = dizoda::displayface::selectorMenuItemSize (isSeparator);
    idealWidth = size.x;
    idealHeight = size.y;
}

void SelectorDisplayLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    dizoda::displayface::drawSelectorComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font SelectorDisplayLook::getComboBoxFont (juce::ComboBox&)
{
    if (! style.boxFontIsDisplayFace)
        return juce::Font (14.0f);

    // drawLabel leaves the shared font at the placement's height, so it is put back here.
    font.setHeight (fontHeight());
    return font;
}

void SelectorDisplayLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // The label's text editor shows the text during an edit; drawing it here too would double it.
    if (label.isBeingEdited())
        return;
    label.setMinimumHorizontalScale (1.0f);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    const auto* parent = label.getParentComponent();
    // Placement follows the height of the parent, not of the label; a label without a parent
    // passes 0.
    const auto parentHeight = parent != nullptr ? parent->getHeight() : 0;
    const auto placement = style.placement (parentHeight);
    font.setHeight (placement.fontHeight);
    g.setFont (font);

    if (! style.twoLines)
    {
        g.drawSingleLineText (dizoda::displayface::visibleText (label.getText()), placement.x, placement.firstBaseline);
        return;
    }

    const auto lines = dizoda::displayface::presetLines (label.getText());
    g.drawSingleLineText (lines.first, placement.x, placement.firstBaseline);
    if (lines.second.isNotEmpty())
        g.drawSingleLineText (lines.second, placement.x, placement.secondBaseline);
}
