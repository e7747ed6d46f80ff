// The mapping page's artwork: the 1440 x 328 page background with the three areas' titles and the CV-input
// captions, the CC grid's row frame, the routing panel's two stacked backgrounds with their captions and the
// small arrows of its scale and offset fields. Captions are placed from the page's own layout table.
#include "ArtKit.h"
#include "pages/MappingLayout.h"

using namespace art;
namespace layout = dizoda::mapping_layout;
namespace cvl = dizoda::mapping_layout::cv;

namespace
{
using page::bandColour;
using page::lineColour;
using page::titleColour;
const Colour arrowColour { 255, 182, 0 };

constexpr int bandHeight = 20;

// A scroll-bar track at the right edge of a viewport.
void drawTrack (Graphics& g, Rectangle<int> viewport)
{
    const auto track = viewport.removeFromRight (layout::scrollBarThickness).toFloat().reduced (3.0f, 2.0f);
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (Colours::white.withAlpha (0.06f));
    g.drawRoundedRectangle (track.translated (0, 1.0f), 3.0f, 0.8f);
}

Image mappingBackground()
{
    const int W = layout::designWidth, H = layout::designHeight;
    auto image = Image (Image::RGB, W, H, true);
    Graphics g (image);
    page::brushedPanel (g, (float) W, (float) H, 23, W * H / 500);

    // The page draws this image squeezed into the upper 98.78 % of its height: draw taller to land on the controls.
    g.addTransform (AffineTransform::scale (1.0f, (float) H / (float) layout::proportion (H, layout::backgroundHeight)));

    g.setColour (bandColour);
    g.fillRect (0, 0, W, bandHeight);
    g.setColour (titleColour);
    g.setFont (labelFont (10.0f));
    for (const auto& a : layout::areas)
        g.drawText (a.title, Rectangle<int> (a.x, 0, a.w, bandHeight), Justification::centred, false);

    const auto bounds = [&] (const char* member) { return layout::boundsAt (layout::control (member), W, H); };
    const auto cvArea = bounds ("cvViewport"), gridArea = bounds ("ccGridViewport");

    // Lines between the areas.
    g.setColour (lineColour);
    g.fillRect ((layout::areas[0].x + layout::areas[0].w + cvArea.getX()) / 2, bandHeight + 1, 1, H - bandHeight - 8);
    g.fillRect ((cvArea.getRight() + gridArea.getX()) / 2, bandHeight + 1, 1, H - bandHeight - 8);

    for (auto area : { cvArea, gridArea })
    {
        g.setColour (Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (area.toFloat().expanded (3.0f), 4.0f);
        g.setColour (Colours::white.withAlpha (0.07f));
        g.drawRoundedRectangle (area.toFloat().expanded (3.5f), 4.0f, 1.0f);
        drawTrack (g, area);
    }

    for (const auto& c : layout::controls)
    {
        const auto r = layout::boundsAt (c, W, H).toFloat();
        if (c.kind == layout::Kind::list)
            page::drawDisplayWindow (g, r.expanded (2.0f));
        if (c.kind != layout::Kind::viewport)
            page::drawCaption (g, c.caption, c.kind == layout::Kind::list ? r.expanded (2.0f) : r, page::Side::below);
    }

    return image;
}

// One row of the CC grid: a light box behind the controller number, then a dark field for its target list.
Image gridRowFrame()
{
    auto image = Image (Image::RGB, layout::rowWidth, layout::rowHeight, true);
    Graphics g (image);
    g.fillAll (Colour (0xff26272a));
    const auto box = Rectangle<float> (1.0f, 1.0f, 47.0f, (float) layout::rowHeight - 2.0f);
    g.setGradientFill (ColourGradient (Colour (0xffe4e1d8), 0, 0, Colour (0xffb9b5aa), 0, (float) layout::rowHeight, false));
    g.fillRoundedRectangle (box, 3.0f);
    page::drawDisplayWindow (g, Rectangle<float> (50.5f, 1.5f, (float) layout::rowWidth - 52.0f, (float) layout::rowHeight - 3.0f));
    return image;
}

// One half of the routing panel: the display fields and captions of the controls that fall inside it.
Image routingHalf (int top)
{
    auto image = Image (Image::RGB, cvl::designWidth, cvl::halfHeight, true);
    Graphics g (image);
    page::brushedPanel (g, (float) cvl::designWidth, (float) cvl::halfHeight, 31 + top, cvl::designWidth * cvl::halfHeight / 500);
    g.addTransform (AffineTransform::translation (0.0f, (float) -top));

    for (int i = 0; i < cvl::controlCount; ++i)
    {
        const auto& c = cvl::controls[i];
        auto r = cvl::boundsAt (c, cvl::designWidth, cvl::designHeight);
        if (r.getY() < top || r.getY() >= top + cvl::halfHeight)
            continue;

        // A slider's field takes in its arrows, at its right behind a divider; a list's arrow sits there too.
        const bool slider = c.list == cvl::List::none;
        auto field = r.toFloat();
        if (slider)
            field = field.withRight ((float) cvl::boundsAt (cvl::arrows[0], cvl::designWidth, cvl::designHeight).getWidth() + field.getRight());
        field = field.expanded (2.0f);
        page::drawDisplayWindow (g, field);
        g.setColour (lineColour.withAlpha (0.7f));
        const float divider = field.getRight() - (slider ? 15.0f : 17.0f);
        g.drawLine (divider, field.getY() + 3.0f, divider, field.getBottom() - 3.0f, 1.0f);
        page::drawCaption (g, c.caption, field, page::Side::below);
    }

    return image;
}

Image arrowImage (bool up, bool on)
{
    auto image = blankImage (12, 6);
    Graphics g (image);
    g.setColour (arrowColour.withAlpha (on ? 0.7f : 0.3f));
    g.fillPath (arrowTriangle (Rectangle<float> (1.0f, 0.5f, 10.0f, 5.0f), up));
    return image;
}
} // namespace

DIZODA_ART ("mapping_background", [] { return mappingBackground(); });
DIZODA_ART ("window", [] { return gridRowFrame(); });
DIZODA_ART ("dizoda_editor_mapping_3cvs_area", [] { return routingHalf (0); });
DIZODA_ART ("dizoda_editor_mapping_1cv_2gates_area", [] { return routingHalf (cvl::halfHeight); });
DIZODA_ART ("arrow_downOffcrop", [] { return arrowImage (false, false); });
DIZODA_ART ("arrow_downOncrop", [] { return arrowImage (false, true); });
DIZODA_ART ("arrow_upOffcrop", [] { return arrowImage (true, false); });
DIZODA_ART ("arrow_upOncrop", [] { return arrowImage (true, true); });
