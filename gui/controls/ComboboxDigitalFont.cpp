/*
 * Makes the font once, in the constructor, and gives that same font to every combo box.
 */
#include "ComboboxDigitalFont.h"

#include "EmbeddedFonts.h"

ComboboxDigitalFont::ComboboxDigitalFont()
    : font (dizoda::fonts::makeFont (dizoda::fonts::digital())) {}

ComboboxDigitalFont::~ComboboxDigitalFont() = default;

juce::Font ComboboxDigitalFont::getComboBoxFont (juce::ComboBox&)
{
    return font;
}
