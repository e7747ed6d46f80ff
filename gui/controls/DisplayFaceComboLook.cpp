/*
 * Paints a combo box as a bare arrow plus text by passing one Face's settings to the shared
 * drawing functions, with a single font object that the text methods resize before each use.
 */
#include "DisplayFaceComboLook.h"

#include "DisplayFaceDrawing.h"
#include "EmbeddedFonts.h"

DisplayFaceComboLook::DisplayFaceComboLook (const Face& faceToUse)
    : font (dizoda::fonts::makeFont (dizoda::fonts::quartzMono(), dizoda::fonts::windowsFontHeights ? 20.0f : 11.0f)), textColour (faceToUse.textColour), face (faceToUse)
{
}

DisplayFaceComboLook::~DisplayFaceComboLook() = default;

void DisplayFaceComboLook::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The arrow is amber in every face, the red one included.
    if (box.isEnabled())
        dizoda::displayface::fillDownArrow (g, buttonX, buttonY, buttonW, buttonH, face.arrowApexY, face.arrowBaseY, juce::Colour (200, 150, 50));
}

juce::Font DisplayFaceComboLook::getComboBoxFont (juce::ComboBox& box)
{
    font.setHeight (dizoda::displayface::comboFontHeight (box.getHeight()));
    return font;
}

void DisplayFaceComboLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The font goes in by reference and comes back at the label's text height, so neither this
    // method nor getComboBoxFont() may rely on the height the other left.
    dizoda::displayface::drawDisplayLabel (g, label, font, textColour, face.enabledAlpha, face.disabledAlpha, face.baselineAtBottom);
}
