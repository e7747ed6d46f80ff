// The editor frame's artwork: the header bar with the captions of its ten buttons (placed from the main editor's
// own layout table), the bottom frame strip with its fold handle (open and closed) and the two side strips.
#include "ArtKit.h"
#include "shell/EditorLayout.h"

using namespace art;
namespace layout = dizoda::layout;

namespace
{
constexpr int barWidth = 1440, barHeight = 102, designHeight = 852;
const Colour barTop { 0xff34363a };
const Colour barBottom { 0xff1c1d20 };
const Colour captionColour { 0xffd9d9d9 };
const Colour windowColour { 0xff0b0b0c };
const Colour frameDark { 0xff141517 };
const Colour frameLight { 0xff4a4d52 };

Rectangle<float> designRect (layout::EditorChild child)
{
    return layout::editorRectangle (layout::editorRects[child], barWidth, designHeight).toFloat();
}

// A recessed display window around a header display (preset and category selectors).
void drawWindow (Graphics& g, Rectangle<float> area)
{
    g.setColour (Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (area.expanded (2.0f), 4.0f);
    g.setColour (windowColour);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (Colours::white.withAlpha (0.12f));
    g.drawLine (area.getX() + 3.0f, area.getBottom() + 1.5f, area.getRight() - 3.0f, area.getBottom() + 1.5f, 1.0f);
}

Image topBar()
{
    auto image = blankImage (barWidth, barHeight);
    Graphics g (image);
    g.setGradientFill (ColourGradient (barTop, 0, 0, barBottom, 0, (float) barHeight, false));
    g.fillAll();

    // A fine top highlight and a dark seam at the bottom.
    g.setColour (Colours::white.withAlpha (0.10f));
    g.drawHorizontalLine (1, 0.0f, (float) barWidth);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawHorizontalLine (barHeight - 1, 0.0f, (float) barWidth);

    // The two selector windows.
    drawWindow (g, designRect (layout::presetSelector));
    drawWindow (g, designRect (layout::categorySelector).withY (designRect (layout::categoryLabel).getY())
                       .withHeight (designRect (layout::categoryLabel).getHeight()));

    // Section rules above the page buttons and above the commands.
    const auto pages = designRect (layout::showEditorButton).getUnion (designRect (layout::showLibrarianButton));
    const auto commands = designRect (layout::saveButton).getUnion (designRect (layout::initButton));
    g.setColour (Colours::white.withAlpha (0.16f));
    for (auto area : { pages, commands })
        g.drawLine (area.getX() - 14.0f, 17.0f, area.getRight() + 14.0f, 17.0f, 1.0f);

    g.setFont (labelFont (9.5f));
    g.setColour (captionColour.withAlpha (0.55f));
    g.drawText ("PAGES", pages.withY (5.0f).withHeight (10.0f), Justification::centred, false);
    g.drawText ("PRESET", commands.withY (5.0f).withHeight (10.0f), Justification::centred, false);

    // Each button's caption, centred above the button.
    g.setColour (captionColour);
    g.setFont (labelFont (10.5f));
    for (const auto& caption : layout::headerCaptions)
    {
        const auto button = designRect (caption.button);
        const auto area = Rectangle<float> (0, button.getY() - 17.0f, 90.0f, 13.0f).withCentre ({ button.getCentreX(), button.getY() - 10.0f });
        g.drawText (caption.text, area, Justification::centred, false);
    }

    return image;
}

// The bottom strip: brushed dark metal with a tab where the fold button lies, its chevron pointing the way the
// window goes on a click (up to fold, down to unfold).
Image frameBottom (bool closed)
{
    const int w = barWidth, h = 23;
    auto image = blankImage (w, h);
    Graphics g (image);
    g.setGradientFill (ColourGradient (frameLight, 0, 0, frameDark, 0, (float) h, false));
    g.fillAll();
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawHorizontalLine (0, 0.0f, (float) w);

    const auto handle = Rectangle<float> ((float) layout::proportionOf (0.4522f, w), 2.0f, (float) layout::proportionOf (0.0882f, w), (float) h - 4.0f);
    g.setColour (Colour (0xff2a2c30));
    g.fillRoundedRectangle (handle, 5.0f);
    g.setColour (Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (handle.reduced (0.5f), 5.0f, 1.0f);

    // Grip lines either side of the chevron.
    g.setColour (Colours::black.withAlpha (0.45f));
    for (int i = 0; i < 3; ++i)
    {
        const float y = handle.getCentreY() - 3.0f + (float) i * 3.0f;
        g.drawLine (handle.getX() + 12.0f, y, handle.getCentreX() - 14.0f, y, 1.0f);
        g.drawLine (handle.getCentreX() + 14.0f, y, handle.getRight() - 12.0f, y, 1.0f);
    }

    Path chevron;
    const auto c = handle.getCentre();
    if (closed)
        chevron.addTriangle (c.x - 7.0f, c.y - 3.5f, c.x + 7.0f, c.y - 3.5f, c.x, c.y + 4.5f);
    else
        chevron.addTriangle (c.x - 7.0f, c.y + 3.5f, c.x + 7.0f, c.y + 3.5f, c.x, c.y - 4.5f);
    g.setColour (amber);
    g.fillPath (chevron);
    return image;
}

Image sideStrip (int w, bool left)
{
    auto image = blankImage (w, designHeight);
    Graphics g (image);
    const float x0 = left ? 0.0f : (float) w, x1 = left ? (float) w : 0.0f;
    g.setGradientFill (ColourGradient (frameLight, x0, 0, frameDark, x1, 0, false));
    g.fillAll();
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawVerticalLine (left ? w - 1 : 0, 0.0f, (float) designHeight);
    return image;
}
} // namespace

DIZODA_ART ("topBar", [] { return topBar(); });
DIZODA_ART ("move_frameBottom", [] { return frameBottom (false); });
DIZODA_ART ("move_frameBottomClosed", [] { return frameBottom (true); });
DIZODA_ART ("move_frameLeft", [] { return sideStrip (8, true); });
DIZODA_ART ("move_frameRight", [] { return sideStrip (10, false); });
