/*
 * Makes the bold font once, at height 16, and returns it for every combo box whatever the box's
 * size.
 */
#include "ComboboxDigitalFontBig.h"

#include "EmbeddedFonts.h"

ComboboxDigitalFontBig::ComboboxDigitalFontBig()
    : font (dizoda::fonts::makeFont (dizoda::fonts::digitalBold(), 16.0f)) {}

ComboboxDigitalFontBig::~ComboboxDigitalFontBig() = default;

juce::Font ComboboxDigitalFontBig::getComboBoxFont (juce::ComboBox&)
{
    return font;
}
