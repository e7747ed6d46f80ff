// The library's folder image: two frames of 35 x 29 one above the other, a closed folder as the tree shows an
// unselected folder (upper) and the same folder lit amber for the selected one (lower).
#include "ArtKit.h"

namespace
{
using namespace art;

void drawFolder (Graphics& g, Rectangle<float> frame, bool selected)
{
    const auto body = frame.reduced (4.0f, 6.0f).withTrimmedTop (3.0f);
    const auto tab = Rectangle<float> (body.getX(), body.getY() - 3.5f, body.getWidth() * 0.42f, 5.0f);

    const auto edge = selected ? amberBright : Colour (150, 150, 150);
    const auto top = selected ? amber : Colour (92, 92, 92);
    const auto bottom = selected ? amberDeep : Colour (52, 52, 52);

    softShadow (g, body.getCentre().translated (0.0f, 1.5f), body.getWidth() * 0.55f, 0.25f);

    Path shape;
    shape.addRoundedRectangle (tab, 1.5f);
    shape.addRoundedRectangle (body, 2.0f);

    g.setGradientFill (ColourGradient (top, body.getX(), body.getY(), bottom, body.getX(), body.getBottom(), false));
    g.fillPath (shape);
    g.setColour (edge);
    g.strokePath (shape, PathStrokeType (1.0f));

    // The flap across the front.
    const auto flap = body.withTrimmedTop (body.getHeight() * 0.32f);
    g.setColour (edge.withAlpha (0.55f));
    g.drawLine (flap.getX() + 1.0f, flap.getY(), flap.getRight() - 1.0f, flap.getY(), 1.0f);
}

Image folderImage()
{
    auto image = blankImage (35, 58);
    Graphics g (image);
    drawFolder (g, { 0.0f, 0.0f, 35.0f, 29.0f }, false);
    drawFolder (g, { 0.0f, 29.0f, 35.0f, 29.0f }, true);
    return image;
}
} // namespace

DIZODA_ART ("folder", [] { return folderImage(); });
