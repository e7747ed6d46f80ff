// The librarian page: its background (wells for the lists, captions under the keys, section titles) drawn from
// the page's own layout table, and its close and clear-search crosses (the sort buttons use the shared small
// arrows).
#include "ArtKit.h"
#include "librarian/LibrarianPageLayout.h"

namespace
{
using namespace art;

const Colour panelTop { 0xff2a2c30 };
const Colour panelBottom { 0xff17181b };
const Colour captionGrey { 0xffc8c8c8 };
const Colour wellColour { 0xff0b0c0d };

Rectangle<float> areaOf (const librarianpage::Item& item)
{
    return { (float) item.x, (float) item.y, (float) item.w, (float) item.h };
}

void drawWell (Graphics& g, Rectangle<float> r)
{
    g.setColour (Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.expanded (3.0f).translated (0, 1.0f), 5.0f);
    g.setColour (wellColour);
    g.fillRoundedRectangle (r.expanded (2.0f), 4.0f);
    g.setColour (Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (r.expanded (2.5f), 4.5f, 1.0f);
}

void drawCaption (Graphics& g, const String& text, Rectangle<float> under)
{
    g.setColour (captionGrey);
    g.setFont (labelFont (11.0f));
    const auto box = Rectangle<float> (under.getCentreX() - 60.0f, under.getBottom() + 4.0f, 120.0f, 13.0f);
    g.drawText (text, box, Justification::centredTop, false);
}

void drawColumnTitle (Graphics& g, const String& text, Rectangle<float> area)
{
    g.setColour (captionGrey.withAlpha (0.8f));
    g.setFont (labelFont (10.5f));
    g.drawText (text, area.reduced (4.0f, 0), Justification::centredLeft, false);
}

Image libraryBackground()
{
    using namespace librarianpage;
    auto image = blankImage (designWidth, designHeight);
    Graphics g (image);

    g.setGradientFill (ColourGradient (panelTop, 0, 0, panelBottom, 0, (float) designHeight, false));
    g.fillAll();

    // The header strip with the keys, separated from the lists by a fine groove.
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillRect (0.0f, 96.0f, (float) designWidth, 1.0f);
    g.setColour (Colours::white.withAlpha (0.06f));
    g.fillRect (0.0f, 97.0f, (float) designWidth, 1.0f);

    // A divider between the library and the hardware bank.
    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillRect (929.0f, 8.0f, 1.0f, (float) designHeight - 16.0f);
    g.setColour (Colours::white.withAlpha (0.05f));
    g.fillRect (930.0f, 8.0f, 1.0f, (float) designHeight - 16.0f);

    for (const auto& t : titles)
    {
        g.setColour (amber);
        g.setFont (labelFont (15.0f));
        g.drawText (t.text, Rectangle<float> ((float) t.x, (float) t.y, (float) t.w, (float) t.h), Justification::centredLeft, false);
    }

    for (const auto& item : items)
    {
        const auto r = areaOf (item);
        const String name (item.name);

        switch (item.kind)
        {
            case Kind::table:
                // The categories editor shares the preset table's well.
                if (name != "categoriesEditor")
                    drawWell (g, r);
                break;

            case Kind::textField:
                drawWell (g, r.withRight ((float) (item.x + item.w + 18)));
                drawCaption (g, item.caption, r.withY ((float) item.y + 3.0f));
                break;

            case Kind::button:
            case Kind::toggle:
                g.setColour (Colours::black.withAlpha (0.6f));
                g.fillRoundedRectangle (r.expanded (2.0f), 4.5f);
                drawCaption (g, item.caption, r);
                break;

            case Kind::smallToggle:
                g.setColour (Colours::black.withAlpha (0.6f));
                g.fillRoundedRectangle (r.expanded (2.0f), 2.5f);
                drawCaption (g, item.caption, r.withY ((float) item.y + 6.0f));
                break;

            case Kind::hitArea:
                if (name == "folderDeselect")
                    drawColumnTitle (g, item.caption, r.withTrimmedTop (3.0f));
                else
                    drawColumnTitle (g, item.caption, r);
                break;

            case Kind::hidden:
                // The bank table has no header of its own: its column titles are drawn here.
                if (name.startsWith ("bank"))
                    drawColumnTitle (g, item.caption, r);
                break;

            case Kind::smallButton:
                break;
        }
    }

    return image;
}

// A small square button with a cross: the close and the clear-search buttons.
Image cross (int size, float thickness)
{
    auto image = blankImage (size, size);
    Graphics g (image);
    const auto r = image.getBounds().toFloat().reduced ((float) size * 0.22f);
    g.setColour (captionGrey);
    Path p;
    p.addLineSegment ({ r.getTopLeft(), r.getBottomRight() }, thickness);
    p.addLineSegment ({ r.getBottomLeft(), r.getTopRight() }, thickness);
    g.fillPath (p);
    return image;
}

} // namespace

DIZODA_ART ("library_background", [] { return libraryBackground(); });
DIZODA_ART ("librarian_x", [] { return cross (14, 1.6f); });
DIZODA_ART ("librarian_xLarge", [] { return cross (18, 2.0f); });
