// The programs' icons, each at 16, 32, 48 and 256 pixels square: the editor's (a dark panel with an amber-lit
// knob over a row of keys), which the standalone editor shows as its window icon and in the desktop menus, and the
// tools' (the same panel carrying a chip with a downward arrow), which the firmware updater's and the transfer
// tool's menu entries show.
#include "ArtKit.h"

using namespace art;

namespace
{
const Colour panelTop { 0xff3a3c41 };
const Colour panelBottom { 0xff17181a };
const Colour rim { 0xff5d6066 };

// The rounded panel every icon stands on; returns the inner area to draw on.
Rectangle<float> drawPanel (Graphics& g, float size)
{
    const auto outer = Rectangle<float> (size, size).reduced (size * 0.03f);
    const float corner = size * 0.18f;
    g.setGradientFill (ColourGradient (panelTop, outer.getX(), outer.getY(), panelBottom, outer.getRight(), outer.getBottom(), false));
    g.fillRoundedRectangle (outer, corner);
    g.setColour (rim);
    g.drawRoundedRectangle (outer.reduced (size * 0.01f), corner, juce::jmax (1.0f, size * 0.02f));
    return outer.reduced (size * 0.12f);
}

void drawKnob (Graphics& g, Point<float> centre, float radius, float size)
{
    if (size >= 32.0f)
        softShadow (g, centre.translated (radius * 0.08f, radius * 0.12f), radius * 1.1f, 0.6f);

    // The amber arc of the knob's travel, lit up to three quarters.
    Path arc;
    arc.addCentredArc (centre.x, centre.y, radius * 1.18f, radius * 1.18f, 0.0f, -2.4f, 1.2f, true);
    g.setColour (amber);
    g.strokePath (arc, PathStrokeType (juce::jmax (1.2f, radius * 0.14f), PathStrokeType::curved, PathStrokeType::rounded));

    g.setGradientFill (ColourGradient (Colour (0xff4b4e54), centre.x - radius, centre.y - radius, Colour (0xff1c1d20),
                                       centre.x + radius, centre.y + radius, false));
    g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));

    g.setColour (amberBright);
    g.drawLine (Line<float> (centre, onCircle (centre, radius * 0.8f, 1.2f)), juce::jmax (1.2f, radius * 0.16f));
}

void drawKeys (Graphics& g, Rectangle<float> row, int count)
{
    const float gap = row.getWidth() * 0.06f;
    const float w = (row.getWidth() - gap * (float) (count - 1)) / (float) count;

    for (int i = 0; i < count; ++i)
    {
        const auto key = Rectangle<float> (row.getX() + (float) i * (w + gap), row.getY(), w, row.getHeight());
        g.setColour (i == 1 ? amber : Colour (0xff8d9096));
        g.fillRoundedRectangle (key, juce::jmin (key.getWidth(), key.getHeight()) * 0.25f);
    }
}

Image editorIcon (int pixels)
{
    auto image = blankImage (pixels, pixels);
    Graphics g (image);
    const float size = (float) pixels;
    const auto inner = drawPanel (g, size);

    const float radius = inner.getWidth() * 0.27f;
    drawKnob (g, { inner.getCentreX(), inner.getY() + inner.getHeight() * 0.36f }, radius, size);

    if (pixels >= 32)
        drawKeys (g, inner.withTrimmedTop (inner.getHeight() * 0.82f), 4);

    return image;
}

Image toolsIcon (int pixels)
{
    auto image = blankImage (pixels, pixels);
    Graphics g (image);
    const float size = (float) pixels;
    const auto inner = drawPanel (g, size);

    // A chip with pins on both sides.
    const auto chip = inner.withSizeKeepingCentre (inner.getWidth() * 0.56f, inner.getHeight() * 0.72f).translated (0, inner.getHeight() * 0.04f);
    g.setColour (Colour (0xff8d9096));
    const int pins = pixels >= 32 ? 4 : 2;
    for (int i = 0; i < pins; ++i)
    {
        const float y = chip.getY() + chip.getHeight() * ((float) i + 0.5f) / (float) pins;
        const float pinH = juce::jmax (1.0f, chip.getHeight() * 0.08f);
        g.fillRect (Rectangle<float> (chip.getX() - chip.getWidth() * 0.16f, y - pinH * 0.5f, chip.getWidth() * 1.32f, pinH));
    }
    g.setColour (Colour (0xff101113));
    g.fillRoundedRectangle (chip, chip.getWidth() * 0.08f);

    // The amber arrow pointing into the chip.
    const auto c = chip.getCentre();
    const float a = chip.getWidth() * 0.32f;
    Path arrow;
    arrow.startNewSubPath (c.x - a * 0.35f, c.y - a * 1.1f);
    arrow.lineTo (c.x + a * 0.35f, c.y - a * 1.1f);
    arrow.lineTo (c.x + a * 0.35f, c.y);
    arrow.lineTo (c.x + a, c.y);
    arrow.lineTo (c.x, c.y + a);
    arrow.lineTo (c.x - a, c.y);
    arrow.lineTo (c.x - a * 0.35f, c.y);
    arrow.closeSubPath();
    g.setColour (amber);
    g.fillPath (arrow);
    return image;
}
} // namespace

DIZODA_ART ("editorIcon_16", [] { return editorIcon (16); });
DIZODA_ART ("editorIcon_32", [] { return editorIcon (32); });
DIZODA_ART ("editorIcon_48", [] { return editorIcon (48); });
DIZODA_ART ("editorIcon_256", [] { return editorIcon (256); });
DIZODA_ART ("toolsIcon_16", [] { return toolsIcon (16); });
DIZODA_ART ("toolsIcon_32", [] { return toolsIcon (32); });
DIZODA_ART ("toolsIcon_48", [] { return toolsIcon (48); });
DIZODA_ART ("toolsIcon_256", [] { return toolsIcon (256); });
