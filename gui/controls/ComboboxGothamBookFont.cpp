/*
 * Makes the font once, at height 12, and returns it for every combo box whatever the box's size.
 */
#include "ComboboxGothamBookFont.h"

#include "EmbeddedFonts.h"

ComboboxGothamBookFont::ComboboxGothamBookFont()
    : font (dizoda::fonts::makeFont (dizoda::fonts::gothamBook(), 12.0f)) {}

ComboboxGothamBookFont::~ComboboxGothamBookFont() = default;

juce::Font ComboboxGothamBookFont::getComboBoxFont (juce::ComboBox&)
{
    return font;
}
