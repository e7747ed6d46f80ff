// The main panel page's artwork: its background, with every section and control caption placed from the page's
// own layout table, and the page's switch images.
#include "ArtKit.h"
#include "SoundPanelArt.h"
#include "pages/PanelEditorLayout.h"

#include <algorithm>

using namespace art;
namespace layout = panel_editor_layout;

namespace
{
const Colour captionColour (0xffddd6c6); // warm white, printed on the panel

Rectangle<float> captionRect (const layout::Control& c)
{
    const auto a = layout::captionArea (c);
    return { a.x, a.y, a.w, a.h };
}

void drawBankRow (Graphics& g)
{
    // The bank row: a recessed strip under the bank buttons, from the bank switch to the last bank.
    int left = layout::designWidth, right = 0, top = layout::designHeight;
    for (const auto& c : layout::controls)
    {
        if (c.kind != layout::Kind::bankButton && String (c.name) != "BankOn")
            continue;
        const auto b = layout::boundsAt (c, layout::designWidth, layout::designHeight);
        left = jmin (left, b.x);
        right = jmax (right, b.x + b.w);
        top = jmin (top, b.y);
    }

    // The strip also holds the captions in front of the buttons.
    for (const auto& c : layout::controls)
        if (c.captionPlace == layout::CaptionPlace::left)
            left = jmin (left, (int) layout::captionArea (c).x);

    auto strip = Rectangle<float> ((float) left - 8.0f, (float) top - 4.0f, (float) (right - left) + 20.0f, (float) (layout::designHeight - top) + 10.0f);
    g.setColour (Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (strip, 6.0f);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (strip, 6.0f, 1.0f);

    // A divider between the bank switch and the sixteen banks.
    const auto bankOn = std::find_if (std::begin (layout::controls), std::end (layout::controls), [] (const auto& c) { return String (c.name) == "BankOn"; });
    const auto first = std::find_if (std::begin (layout::controls), std::end (layout::controls), [] (const auto& c) { return String (c.name) == "1"; });
    const auto a = layout::boundsAt (*bankOn, layout::designWidth, layout::designHeight);
    const auto b = layout::boundsAt (*first, layout::designWidth, layout::designHeight);
    const float x = ((float) (a.x + a.w) + (float) b.x) * 0.5f;
    g.setColour (amber.withAlpha (0.4f));
    g.drawLine (x, (float) top + 1.0f, x, (float) layout::designHeight - 3.0f, 1.0f);
}

void drawMaker (Graphics& g)
{
    // The name plate in the free corner under the envelopes, above the folded window's bottom strip.
    auto plate = Rectangle<float> (1140.0f, 479.0f, 270.0f, 30.0f);
    g.setColour (amber);
    g.setFont (labelFont (21.0f));
    drawSpacedText (g, "DIZODA", plate.withTrimmedBottom (8.0f), 7.0f);
    g.setColour (captionColour.withAlpha (0.7f));
    g.setFont (labelFont (9.0f));
    drawSpacedText (g, "ANALOG SYNTHESIZER", plate.withTrimmedTop (20.0f).translated (0.0f, 2.0f), 2.4f);
}

Image panelBackground()
{
    auto image = blankImage (layout::designWidth, layout::designHeight);
    Graphics g (image);
    drawPanelBody (g, layout::designWidth, layout::designHeight, 1440526);

    for (const auto& s : layout::sections)
        drawSection (g, s.title, { s.x, s.y, s.w, s.h });

    drawBankRow (g);
    drawMaker (g);

    g.setFont (labelFont (10.0f));
    for (const auto& c : layout::controls)
    {
        if (c.captionPlace == layout::CaptionPlace::none || *c.caption == 0)
            continue;
        g.setColour (c.kind == layout::Kind::bankButton ? amber.withAlpha (0.9f) : captionColour);
        drawSpacedText (g, c.caption, captionRect (c), 0.6f);
    }

    return image;
}

Image roundSwitch()
{
    auto image = blankImage (26, 26);
    Graphics g (image);
    drawRoundKey (g, image.getBounds().toFloat(), false, false);
    return image;
}

Image bigSquareSwitch (bool lit)
{
    auto image = blankImage (62, 62);
    Graphics g (image);
    drawKey (g, image.getBounds().toFloat().reduced (1.0f), 6.0f, lit, lit);
    return image;
}
} // namespace

DIZODA_ART ("dizoda_editor_background", [] { return panelBackground(); });
DIZODA_ART ("pushbutton_roundOff", [] { return roundSwitch(); });
DIZODA_ART ("switchsquarebigOff", [] { return bigSquareSwitch (false); });
DIZODA_ART ("switchsquarebigOn", [] { return bigSquareSwitch (true); });
