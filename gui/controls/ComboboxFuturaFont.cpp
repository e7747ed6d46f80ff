/*
 * Makes the font once, at height 12, and returns it whatever the box's size.
 */
#include "ComboboxFuturaFont.h"

#include "EmbeddedFonts.h"

ComboboxFuturaFont::ComboboxFuturaFont()
    : font (dizoda::fonts::makeFont (dizoda::fonts::futura(), 12.0f)) {}

ComboboxFuturaFont::~ComboboxFuturaFont() = default;

juce::Font ComboboxFuturaFont::getComboBoxFont (juce::ComboBox&)
{
    return font;
}
