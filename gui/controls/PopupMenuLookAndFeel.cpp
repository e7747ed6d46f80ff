/*
 * Draws popup-menu items by handing every argument on to a shared drawing function.
 */
#include "PopupMenuLookAndFeel.h"

#include "DisplayFaceDrawing.h"

PopupMenuLookAndFeel::PopupMenuLookAndFeel() = default;

PopupMenuLookAndFeel::~PopupMenuLookAndFeel() = default;

void PopupMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The menu's own font and tick style are all this look adds; the look itself goes along as an
    // argument.
    dizoda::displayface::drawMenuItem (g, *this, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour, getPopupMenuFont(), dizoda::displayface::TickStyle::menu);
}
