/*
 * Paints the panel surface, recesses and section titles straight into the caller's Graphics.
 * drawPanelBody covers everything beneath it, so it has to run first. drawSection then combines
 * drawRecess for the frame with drawSpacedText for the title.
 */
#include "SoundPanelArt.h"

namespace art
{
void drawSpacedText (Graphics& g, const String& text, Rectangle<float> area, float tracking)
{
    const auto font = g.getCurrentFont();
    // Kerning is a fraction of the font height, so the tracking in pixels is divided by it: 1.6 at
    // height 12.5 gives 0.128. The old font is put back afterwards.
    g.setFont (font.withExtraKerningFactor (tracking / font.getHeight()));
    g.drawText (text, area, Justification::centred, false);
    g.setFont (font);
}

void drawPanelBody (Graphics& g, int w, int h, int64 brushingSeed)
{
    g.setGradientFill (ColourGradient (Colour (0xff2f3136), 0.0f, 0.0f, Colour (0xff17181b), 0.0f, (float) h, false));
    g.fillAll();

    // Fine brushing across the metal.
    Random random (brushingSeed);
    // The same seed gives the same lines on every run; each row gets at most 2.2 percent white.
    for (int y = 0; y < h; ++y)
    {
        g.setColour (Colours::white.withAlpha (random.nextFloat() * 0.022f));
        g.drawHorizontalLine (y, 0.0f, (float) w);
    }

    // Light from the top left.
    ColourGradient sheen (Colours::white.withAlpha (0.06f), 0.0f, 0.0f, Colours::transparentWhite, (float) w * 0.6f, (float) h, false);
    g.setGradientFill (sheen);
    g.fillAll();
}

void drawRecess (Graphics& g, Rectangle<float> box, float corner, float fillAlpha, float edgeAlpha)
{
    g.setColour (Colours::black.withAlpha (fillAlpha));
    g.fillRoundedRectangle (box, corner);
    g.setColour (Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (box.translated (0.0f, 1.0f), corner, 1.0f);
    g.setColour (Colours::black.withAlpha (edgeAlpha));
    g.drawRoundedRectangle (box, corner, 1.0f);
}

void drawSection (Graphics& g, const String& title, Rectangle<int> area)
{
    auto box = area.toFloat().reduced (1.5f);
    drawRecess (g, box, 7.0f, 0.22f, 0.65f);

    // The title on the frame's top edge, with rules either side.
    g.setFont (labelFont (12.5f));
    const auto titleArea = Rectangle<float> (box.getX(), box.getY() + 2.0f, box.getWidth(), 14.0f);
    // Must measure with the spacing that drawSpacedText will use, so 1.6 and 12.5 here have to
    // change together with the font above and the tracking below.
    const float textWidth = g.getCurrentFont().withExtraKerningFactor (1.6f / 12.5f).getStringWidthFloat (title);
    const float ruleY = titleArea.getCentreY();
    g.setColour (amber.withAlpha (0.45f));
    g.drawLine (box.getX() + 8.0f, ruleY, titleArea.getCentreX() - textWidth * 0.5f - 7.0f, ruleY, 1.0f);
    g.drawLine (titleArea.getCentreX() + textWidth * 0.5f + 7.0f, ruleY, box.getRight() - 8.0f, ruleY, 1.0f);
    g.setColour (amber);
    drawSpacedText (g, title, titleArea, 1.6f);
}
} // namespace art
