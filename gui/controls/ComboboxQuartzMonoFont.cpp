/*
 * Draws a combo box as an amber arrow and display-face text, with no background or outline of its
 * own. The font member is shared state: getComboBoxFont resizes it and drawLabel passes it on.
 */
#include "ComboboxQuartzMonoFont.h"

#include "DisplayFaceDrawing.h"
#include "EmbeddedFonts.h"

ComboboxQuartzMonoFont::ComboboxQuartzMonoFont()
    : font (dizoda::fonts::makeFont (dizoda::fonts::quartzMono(), dizoda::fonts::windowsFontHeights ? 20.0f : 11.0f)), textColour (juce::Colour (200, 150, 50))
{
}

ComboboxQuartzMonoFont::~ComboboxQuartzMonoFont() = default;

void ComboboxQuartzMonoFont::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // A disabled box gets no arrow.
    if (box.isEnabled())
        dizoda::displayface::fillDownArrow (g, buttonX, buttonY, buttonW, buttonH, 0.65f, 0.35f, juce::Colour (200, 150, 50));
}

juce::Font ComboboxQuartzMonoFont::getComboBoxFont (juce::ComboBox& box)
{
    // The new height stays in the member, so drawLabel starts from the last box asked about.
    font.setHeight (dizoda::displayface::comboFontHeight (box.getHeight()));
    return font;
}

void ComboboxQuartzMonoFont::drawLabel (juce::Graphics& g, juce::Label& label)
{
    dizoda::displayface::drawDisplayLabel (g, label, font, textColour, 1.0f, 0.5f, false);
}
