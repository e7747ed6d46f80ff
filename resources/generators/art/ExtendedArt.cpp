// The extended page's background: the panel body, its sections and groups, the display windows behind the lists,
// the grooves of the horizontal sliders and the wheels' wells, and every caption, all placed from the page's own
// layout table.
#include "ArtKit.h"
#include "SoundPanelArt.h"
#include "pages/PanelExtendedLayout.h"

using namespace art;
namespace layout = panel_extended_layout;

namespace
{
const Colour captionColour (0xffddd6c6); // warm white, as on the main panel

Rectangle<float> designBounds (const layout::Control& c)
{
    const auto b = layout::boundsAt (c, layout::designWidth, layout::designHeight);
    return Rectangle<int> (b.x, b.y, b.w, b.h).toFloat();
}

Rectangle<float> captionRect (const layout::Control& c)
{
    const auto a = layout::captionArea (c);
    return { a.x, a.y, a.w, a.h };
}

// The groove a horizontal slider's thumb runs in, with a centre mark for the bipolar amounts.
void drawGroove (Graphics& g, Rectangle<float> r, bool centreMark)
{
    auto groove = Rectangle<float> (r.getX() + 4.0f, r.getCentreY() - 2.0f, r.getWidth() - 8.0f, 4.0f);
    g.setColour (Colours::black.withAlpha (0.85f));
    g.fillRoundedRectangle (groove, 2.0f);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.drawLine (groove.getX() + 2.0f, groove.getBottom() + 0.8f, groove.getRight() - 2.0f, groove.getBottom() + 0.8f, 1.0f);

    g.setColour (captionColour.withAlpha (0.45f));
    for (int i = 0; i <= 4; ++i)
    {
        const float x = groove.getX() + groove.getWidth() * (float) i / 4.0f;
        const float length = (i == 2 && centreMark) ? 4.0f : 2.0f;
        g.drawLine (x, r.getBottom() - length, x, r.getBottom(), 1.0f);
    }
}

// The well a wheel turns in.
void drawWell (Graphics& g, Rectangle<float> r)
{
    const auto well = r.expanded (4.0f, 5.0f);
    drawRecess (g, well, 5.0f, 1.0f, 1.0f);
    g.setGradientFill (ColourGradient (Colour (0xff050505), well.getX(), well.getY(), Colour (0xff1a1a1c), well.getRight(), well.getY(), false));
    g.fillRoundedRectangle (well.reduced (1.0f), 4.0f);
}

void drawGroup (Graphics& g, const layout::Group& group)
{
    const auto area = Rectangle<float> ((float) group.x, (float) group.y, (float) group.w, (float) jmax (group.h, 10));
    g.setFont (labelFont (9.0f));
    const float textWidth = g.getCurrentFont().withExtraKerningFactor (1.2f / 9.0f).getStringWidthFloat (group.title);
    const auto titleArea = Rectangle<float> (area.getX(), area.getY() - 4.0f, area.getWidth(), 9.0f);

    if (group.h > 0)
    {
        // A recessed box with the title in its top edge.
        drawRecess (g, area, 5.0f, 0.2f, 0.55f);
        g.setColour (Colour (0xff202124));
        g.fillRect (titleArea.withSizeKeepingCentre (textWidth + 10.0f, 9.0f));
    }
    else
    {
        // A rule across the row with the title in its middle.
        const float y = area.getY();
        g.setColour (amber.withAlpha (0.3f));
        g.drawLine (area.getX(), y, area.getCentreX() - textWidth * 0.5f - 6.0f, y, 1.0f);
        g.drawLine (area.getCentreX() + textWidth * 0.5f + 6.0f, y, area.getRight(), y, 1.0f);
    }

    g.setColour (amber.withAlpha (0.85f));
    drawSpacedText (g, group.title, titleArea, 1.2f);
}

Image extendedBackground()
{
    auto image = blankImage (layout::designWidth, layout::designHeight);
    Graphics g (image);
    drawPanelBody (g, layout::designWidth, layout::designHeight, 1440328);

    for (const auto& s : layout::sections)
        drawSection (g, s.title, { s.x, s.y, s.w, s.h });

    for (const auto& group : layout::groups)
        drawGroup (g, group);

    for (const auto& c : layout::controls)
    {
        const auto b = designBounds (c);

        if (c.kind == layout::Kind::list)
            page::drawDisplayWindow (g, b.expanded (2.0f));
        else if (c.kind == layout::Kind::modAmount || c.kind == layout::Kind::swing)
            drawGroove (g, b, true);
        else if (c.kind == layout::Kind::wheel)
            drawWell (g, b);
    }

    g.setFont (labelFont (10.0f));
    g.setColour (captionColour);
    for (const auto& c : layout::controls)
        if (*c.caption != 0)
            drawSpacedText (g, c.caption, captionRect (c), 0.6f);

    g.setFont (labelFont (8.5f));
    g.setColour (captionColour.withAlpha (0.8f));
    for (const auto& led : layout::ledCaptions)
    {
        for (const auto& c : layout::controls)
        {
            if (String (c.name) != led.control)
                continue;
            const auto b = designBounds (c);
            drawSpacedText (g, led.text, { b.getX() + (float) led.x, b.getY() + (float) led.y, (float) led.w, (float) led.h }, 0.4f);
        }
    }

    return image;
}
} // namespace

DIZODA_ART ("extended_background", [] { return extendedBackground(); });
