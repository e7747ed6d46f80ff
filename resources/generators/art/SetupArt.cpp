// The setup page's artwork: the 1440 x 328 background with its section band, frames, display windows and every
// caption (placed from the page's own layout table), and the small up and down arrows of the pressure fields.
#include "ArtKit.h"
#include "pages/PanelSetupLayout.h"

using namespace art;
namespace layout = dizoda::setup_layout;

namespace
{
using page::bandColour;
using page::captionHeight;
using page::lineColour;
using page::titleColour;
const Colour frameColour { 0xff4a4d52 };
const Colour markColour { 0xffa8a8a8 };

constexpr float markHeight = 8.0f;

// The kinds listed here get a display window behind them in setupBackground. A linear slider gets
// a groove instead, and the remaining kinds only their caption.
bool hasWindow (layout::Kind kind)
{
    return kind == layout::Kind::list || kind == layout::Kind::numericSlider || kind == layout::Kind::varianceSlider;
}

// Asks the layout's own boundsAt for the position at full design size, so a changed table entry
// moves the artwork too.
Rectangle<int> designBounds (const layout::Control& c)
{
    return layout::boundsAt (c, layout::designWidth, layout::designHeight);
}

void drawCaption (Graphics& g, const layout::Control& c)
{
    if (c.place == layout::Place::none)
        return;

    // Each justification pulls the text towards its control: a caption above sits on the bottom of
    // its area, one on the left ends at the right edge. The last case takes whatever place is
    // left.
    const auto just = c.place == layout::Place::above  ? Justification::centredBottom
                      : c.place == layout::Place::below ? Justification::centredTop
                      : c.place == layout::Place::left  ? Justification::centredRight
                                                        : Justification::centredLeft;
    page::drawCaptionLines (g, c.caption, layout::captionArea (c), just);
}

// The groove of a bar slider, with its ends marked.
void drawBar (Graphics& g, Rectangle<float> r)
{
    // The groove is 6 pixels shorter than the slider at each end, and the ticks divide this
    // shorter length. A slider 112 wide has a groove of 100 and a tick every 10 pixels.
    auto groove = Rectangle<float> (r.getX() + 6.0f, r.getCentreY() - 2.0f, r.getWidth() - 12.0f, 4.0f);
    g.setColour (Colours::black.withAlpha (0.85f));
    g.fillRoundedRectangle (groove, 2.0f);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.drawLine (groove.getX() + 2, groove.getBottom() + 0.8f, groove.getRight() - 2, groove.getBottom() + 0.8f, 1.0f);

    g.setColour (markColour.withAlpha (0.5f));
    // Ten steps need eleven ticks, hence <=. Ticks 0, 5 and 10 are the long ones, and all stand on
    // the slider's lower edge.
    for (int i = 0; i <= 10; ++i)
    {
        const float x = groove.getX() + groove.getWidth() * (float) i / 10.0f;
        const float len = (i % 5 == 0) ? 4.0f : 2.0f;
        g.drawLine (x, r.getBottom() - len, x, r.getBottom(), 1.0f);
    }

    g.setColour (markColour);
    g.setFont (labelFont (markHeight));
    // The end texts lie outside the slider, 30 pixels wide with a gap of 4, so the layout must
    // keep 34 pixels free on both sides.
    g.drawText (layout::barMinText, Rectangle<float> (r.getX() - 34.0f, r.getY(), 30.0f, r.getHeight()), Justification::centredRight, false);
    g.drawText (layout::barMaxText, Rectangle<float> (r.getRight() + 4.0f, r.getY(), 30.0f, r.getHeight()), Justification::centredLeft, false);
}

// A frame around a group, its title set into the lower edge.
void drawBox (Graphics& g, const layout::Box& box)
{
    auto r = Rectangle<float> ((float) box.x, (float) box.y, (float) box.w, (float) box.h);
    g.setColour (Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (r, 5.0f);

    g.setFont (labelFont (captionHeight));
    // Measured with the font set just above; the 10 extra pixels keep the frame 5 away from each
    // end of the title.
    const float textWidth = g.getCurrentFont().getStringWidthFloat (box.title) + 10.0f;
    const auto band = layout::boxTitleBand (box.x, box.y, box.w, box.h);
    auto gap = Rectangle<float> (r.getCentreX() - textWidth / 2, band.getY(), textWidth, band.getHeight());

    {
        // The title's place is cut out of the clip region while the frame is drawn, which leaves a
        // gap in its lower line. The saved state must end with this block, or the title itself
        // would be clipped away.
        Graphics::ScopedSaveState s (g);
        g.excludeClipRegion (gap.toNearestInt());
        g.setColour (frameColour);
        g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.0f);
    }
    g.setColour (titleColour);
    g.drawText (box.title, gap, Justification::centred, false);
}

void drawMark (Graphics& g, const layout::Mark& mark)
{
    const int index = layout::indexOf (mark.member);
    // A mark whose member has no entry in the controls table is left out; its negative index must
    // not reach the lookup below.
    if (index < 0)
        return;

    const auto widget = designBounds (layout::controls[index]).toFloat();
    // Marks are given in design pixels from their widget's top left corner: 5, 4 on a widget at
    // 200, 100 lies at 205, 104.
    const auto light = Rectangle<float> ((float) mark.x, (float) mark.y, (float) mark.w, (float) mark.h) + widget.getPosition();
    g.setColour (markColour);
    g.setFont (labelFont (markHeight));

    switch (mark.kind)
    {
        case layout::MarkKind::text:
            // Only right, above and left are handled; a text mark with another side draws nothing.
            if (mark.side == layout::Place::right)
                g.drawText (mark.text, Rectangle<float> (light.getRight() + 3.0f, light.getY(), 80.0f, light.getHeight()), Justification::centredLeft, false);
            else if (mark.side == layout::Place::above)
                g.drawText (mark.text, Rectangle<float> (light.getCentreX() - 20.0f, light.getY() - 10.0f, 40.0f, 10.0f), Justification::centredBottom, false);
            else if (mark.side == layout::Place::left)
                g.drawText (mark.text, Rectangle<float> (light.getX() - 83.0f, light.getY(), 80.0f, light.getHeight()), Justification::centredRight, false);
            break;

        case layout::MarkKind::bracket:
        {
            // "[" spanning both lights on their left, and the name of the value that lights both beside it.
            const float x = light.getX() - 3.0f;
            // For a light at x 100 the arms start at 97 and the upright stands at 94. The text
            // ends at 92, two pixels short of it.
            Path bracket;
            bracket.startNewSubPath (x, light.getY() + 3.0f);
            bracket.lineTo (x - 3.0f, light.getY() + 3.0f);
            bracket.lineTo (x - 3.0f, light.getBottom() - 3.0f);
            bracket.lineTo (x, light.getBottom() - 3.0f);
            g.strokePath (bracket, PathStrokeType (1.0f));
            g.drawText (mark.text, Rectangle<float> (x - 5.0f - 40.0f, light.getCentreY() - 5.0f, 40.0f, 10.0f), Justification::centredRight, false);
            break;
        }

        case layout::MarkKind::playPause:
        {
            // A small play-and-pause sign left of the push button that lights when the clock is sent.
            const float cx = light.getX() - 9.0f, cy = light.getCentreY();
            // For a light at x 100 the triangle runs from 86 to 92 and the bars from 93 to 94.5
            // and 95.5 to 97, which leaves 3 pixels before the light.
            Path sign;
            sign.addTriangle (cx - 5.0f, cy - 4.0f, cx - 5.0f, cy + 4.0f, cx + 1.0f, cy);
            sign.addRectangle (cx + 2.0f, cy - 4.0f, 1.5f, 8.0f);
            sign.addRectangle (cx + 4.5f, cy - 4.0f, 1.5f, 8.0f);
            g.fillPath (sign);
            break;
        }
    }
}

// Paints from back to front: panel, title band, lines, group boxes, windows and grooves, then
// captions and marks. Each layer may cover the ones before it, so the order matters.
Image setupBackground()
{
    auto image = Image (Image::RGB, layout::designWidth, layout::designHeight, true);
    Graphics g (image);
    const float w = (float) layout::designWidth, h = (float) layout::designHeight;

    page::brushedPanel (g, w, h, 19, 900);

    // The title band and the section titles.
    g.setColour (bandColour);
    // The band's bottom row belongs to it, hence the + 1: a band from 4 to 17 is 14 rows high.
    g.fillRect (0, layout::bandTop, layout::designWidth, layout::bandBottom - layout::bandTop + 1);
    g.setColour (titleColour);
    g.setFont (labelFont (10.0f));
    for (const auto& s : layout::sections)
        g.drawText (s.title, Rectangle<int> (s.left, layout::bandTop, s.right - s.left, layout::bandBottom - layout::bandTop + 1), Justification::centred, false);

    // Section lines and the divider of the first two sections.
    g.setColour (lineColour);
    // Starts at 1 because the first section needs no line on its left. Each line begins just below
    // the band and runs to the image's last row.
    for (size_t i = 1; i < std::size (layout::sections); ++i)
        g.fillRect (layout::sections[i].left, layout::bandBottom + 1, 1, layout::designHeight - layout::bandBottom - 1);
    g.fillRect (0, layout::dividerY, layout::dividerRight, 1);

    // The boxes come before the controls because their translucent black fill would darken any
    // window or groove already drawn.
    for (const auto& box : layout::boxes)
        drawBox (g, box);

    for (const auto& c : layout::controls)
    {
        if (hasWindow (c.kind))
            page::drawDisplayWindow (g, designBounds (c).toFloat().expanded (2.0f));
        else if (c.kind == layout::Kind::linearSlider)
            drawBar (g, designBounds (c).toFloat());
    }

    // A separate loop, so that no window drawn for a later control can cover an earlier caption.
    for (const auto& c : layout::controls)
        drawCaption (g, c);

    for (const auto& mark : layout::marks)
        drawMark (g, mark);

    return image;
}

// The 10 x 10 arrows beside the pressure fields: an amber triangle, lit when pressed.
Image smallArrow (bool up, bool on)
{
    auto image = blankImage (10, 10);
    Graphics g (image);
    // The two directions differ by half a pixel in height: the up arrow's area spans 1.5 to 8, the
    // down arrow's 2 to 8.5.
    const auto triangle = arrowTriangle (Rectangle<float> (1.0f, up ? 1.5f : 2.0f, 8.0f, 6.5f), up);

    // The glow is stroked before the fill, so only its outer half shows around the triangle; the
    // area's side margin of one pixel leaves room for it.
    if (on)
    {
        g.setColour (amber.withAlpha (0.4f));
        g.strokePath (triangle, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));
    }
    g.setColour (on ? amberBright : amber.darker (0.35f));
    g.fillPath (triangle);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (triangle, PathStrokeType (0.6f));
    return image;
}
} // namespace

DIZODA_ART ("setup_background", [] { return setupBackground(); });
// The first argument is the direction and the second the pressed state; both must agree with the
// name.
DIZODA_ART ("arrow_upOff_10px", [] { return smallArrow (true, false); });
DIZODA_ART ("arrow_upOn_10px", [] { return smallArrow (true, true); });
DIZODA_ART ("arrow_downOff_10px", [] { return smallArrow (false, false); });
DIZODA_ART ("arrow_downOn_10px", [] { return smallArrow (false, true); });
