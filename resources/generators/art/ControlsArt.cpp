// The controls' artwork: film-strip knobs, pointer knobs, the wheel, slider thumbs, push buttons, LEDs,
// scroll-bar parts, the sequencer switches, the preset arrows, the value bubble and the MIDI logo.
#include "ArtKit.h"

#include <cmath>

using namespace art;

namespace
{
// A charcoal knob with a knurled skirt, a machined cap and an amber pointer line.
void drawKnob (Graphics& g, Point<float> c, float r, float angle)
{
    // The shadow goes down before the skirt and reaches past the knob towards the lower right. For
    // the big knob (r 56, centre y 61) it ends at 61 + 6.7 + 61.6 = 129.3, below the 126-pixel
    // frame, so the caller has to clip.
    softShadow (g, c.translated (r * 0.06f, r * 0.12f), r * 1.1f, 0.55f);

    // Skirt.
    auto skirt = Rectangle<float> (r * 2, r * 2).withCentre (c);
    g.setGradientFill (ColourGradient (Colour (0xff55585d), c.translated (-r * 0.7f, -r * 0.7f), Colour (0xff101112), c.translated (r * 0.7f, r * 0.7f), false));
    g.fillEllipse (skirt);

    // Knurling turns with the knob.
    const int ridges = 40;
    for (int i = 0; i < ridges; ++i)
    {
        // Starting from the knob's angle makes the ridges turn with the pointer. Forty ridges
        // stand 9 degrees apart.
        auto a = angle + 2 * pi * (float) i / (float) ridges;
        // This uses the ridge's final angle, not its index, so the light stays put while the
        // ridges pass through it. The cosine peaks at a = -45 degrees, which is up and to the
        // left, and lightness stays within 0..1.
        auto lightness = 0.5f + 0.5f * std::cos (a + pi * 0.25f); // lit from the top left
        g.setColour (Colours::black.withAlpha (0.45f));
        g.drawLine (Line<float> (onCircle (c, r * 0.80f, a), onCircle (c, r * 0.97f, a)), jmax (1.0f, r * 0.035f));
        g.setColour (Colours::white.withAlpha (0.05f + 0.16f * lightness));
        // The light edge sits 0.35 of a ridge pitch, 3.15 degrees, clockwise of the dark groove,
        // so the two lines read as one raised ridge.
        auto a2 = a + 0.35f * 2 * pi / (float) ridges;
        g.drawLine (Line<float> (onCircle (c, r * 0.80f, a2), onCircle (c, r * 0.97f, a2)), jmax (0.6f, r * 0.02f));
    }
    g.setColour (Colours::black.withAlpha (0.85f));
    g.drawEllipse (skirt.reduced (0.5f), 1.0f);

    // Cap, with a bevel: light rim at the top left, dark at the bottom right.
    auto capR = r * 0.72f;
    auto cap = Rectangle<float> (capR * 2, capR * 2).withCentre (c);
    g.setGradientFill (ColourGradient (Colour (0xff8a8d93), c.translated (-capR, -capR), Colour (0xff17181a), c.translated (capR, capR), false));
    g.fillEllipse (cap);
    // The inset leaves a ring of the cap's own gradient showing as the bevel: 1.55 pixels at r 31
    // and 2.8 at r 56, with a floor of one pixel for small knobs.
    auto face = cap.reduced (jmax (1.0f, r * 0.05f));
    g.setGradientFill (ColourGradient (Colour (0xff5b5e63), c.translated (-capR * 0.6f, -capR * 0.8f), Colour (0xff26282b), c.translated (capR * 0.6f, capR * 0.8f), false));
    g.fillEllipse (face);
    // Seven rings, at 0.20, 0.32 and so on up to 0.92 of the face; the next step, 1.04, ends the
    // loop.
    for (float k = 0.2f; k < 1.0f; k += 0.12f) // turned rings on the face
    {
        g.setColour (Colours::white.withAlpha (0.035f));
        g.drawEllipse (Rectangle<float> (face.getWidth() * k, face.getHeight() * k).withCentre (c), 0.7f);
    }
    // The sheen is placed from the centre without the angle, so the reflection does not turn with
    // the knob.
    ColourGradient sheen (Colours::white.withAlpha (0.28f), c.translated (-capR * 0.35f, -capR * 0.45f), Colours::transparentWhite, c.translated (capR * 0.35f, -capR * 0.45f), true);
    g.setGradientFill (sheen);
    g.fillEllipse (face);

    // Pointer: amber line with a dark keyline so it reads on any frame.
    auto from = onCircle (c, capR * 0.30f, angle);
    auto to = onCircle (c, r * 0.93f, angle);
    Path pointer;
    pointer.startNewSubPath (from);
    pointer.lineTo (to);
    auto width = jmax (2.0f, r * 0.10f);
    g.setColour (Colours::black.withAlpha (0.7f));
    // The dark stroke is 1.6 wider than the amber one and goes first, which leaves 0.8 pixels of
    // it on either side.
    g.strokePath (pointer, PathStrokeType (width + 1.6f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setGradientFill (ColourGradient (amberBright, from, amber, to, false));
    g.strokePath (pointer, PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded));
}

// Maps a strip frame to a pointer angle, 0 being straight up. Frame 3 gives -140 degrees, frame
// 124 gives +140, and one frame is 280 / 121 = 2.31 degrees. Nothing is clamped: frames 0 and 127
// run on to about -146.9 and +146.9.
float knobAngleForFrame (int frame) // frames 3..124 cover the 280-degree travel
{
    return degreesToRadians (-140.0f + 280.0f * (float) (frame - 3) / 121.0f);
}

// Stacks 128 knob frames downwards, frame k starting at y = k * fh. The centre is given relative
// to one frame. The small knob's strip is 72 wide and 78 * 128 = 9984 high.
Image knobStrip (int fw, int fh, float radius, Point<float> centre)
{
    auto strip = blankImage (fw, fh * 128);
    Graphics g (strip);
    for (int k = 0; k < 128; ++k)
    {
        // reduceClipRegion can only narrow the clip, so the state must be restored after each
        // frame; otherwise frame 1 would be intersected with frame 0 and nothing more would be
        // drawn.
        Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (0, k * fh, fw, fh);
        drawKnob (g, centre.translated (0, (float) (k * fh)), radius, knobAngleForFrame (k));
    }
    return strip;
}

// A black pointer knob ("chickenhead") on a ribbed collar, with a cream line along its nose.
void drawPointerKnob (Graphics& g, Point<float> c, float angle)
{
    // Unlike drawKnob, this one works in fixed pixel sizes, so it fits the 76 x 88 frame of
    // pointerKnobStrip and does not scale.
    softShadow (g, c.translated (2, 4), 31, 0.5f);
    auto collar = Rectangle<float> (50, 50).withCentre (c);
    g.setGradientFill (ColourGradient (Colour (0xff4a4c50), c.translated (-20, -20), Colour (0xff111214), c.translated (20, 20), false));
    g.fillEllipse (collar);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawEllipse (collar.reduced (0.5f), 1.0f);

    // The pointer: a round hub drawn out into a tapered nose and a short tail.
    Path nose;
    // The parts are built around the origin with the nose pointing up (negative y), the pose for
    // angle 0. The rounded tip peaks at y = -38.5, halfway between its end points at -37 and the
    // control point at -40.
    nose.startNewSubPath (-15.0f, -2.0f);
    nose.quadraticTo (-9.0f, -26.0f, -3.5f, -37.0f);
    nose.quadraticTo (0.0f, -40.0f, 3.5f, -37.0f);
    nose.quadraticTo (9.0f, -26.0f, 15.0f, -2.0f);
    nose.closeSubPath();
    Path tail;
    tail.addRoundedRectangle (-9.0f, 0.0f, 18.0f, 22.0f, 8.0f);
    Path shape;
    shape.addEllipse (-15, -15, 30, 30);
    shape.addPath (nose);
    shape.addPath (tail);
    // Rotate first, then move: the shape turns about its own hub at the origin. In the other order
    // it would swing around the corner of the strip.
    auto toPlace = AffineTransform::rotation (angle).translated (c);

    Path placed (shape);
    placed.applyTransform (toPlace);
    {
        Graphics::ScopedSaveState s (g);
        g.setColour (Colours::black.withAlpha (0.35f));
        Path drop (placed);
        // The offset is applied after the rotation, so the drop shadow falls to the lower right
        // whichever way the nose points.
        drop.applyTransform (AffineTransform::translation (1.5f, 2.5f));
        g.fillPath (drop);
    }
    g.setColour (Colours::black); // outline: the stroke of every part, covered inside by the fill below
    g.strokePath (placed, PathStrokeType (2.0f));
    // The gradient is set from c and not rotated, which keeps the light at the top left in all
    // positions. This fill must follow the stroke, leaving one pixel of the 2-pixel outline
    // visible.
    g.setGradientFill (ColourGradient (Colour (0xff50535a), c.translated (-16, -22), Colour (0xff0c0c0d), c.translated (14, 20), false));
    g.fillPath (placed);
    ColourGradient sheen (Colours::white.withAlpha (0.22f), c.translated (-6, -8), Colours::transparentWhite, c.translated (10, -8), true);
    g.setGradientFill (sheen);
    g.fillPath (placed);

    Path line;
    line.startNewSubPath (0, -6);
    line.lineTo (0, -33);
    // The same transform as the body keeps the line on the nose. It ends at -33, a few pixels
    // short of the tip at -38.5.
    line.applyTransform (toPlace);
    g.setColour (Colour (0xfff1e6cf));
    g.strokePath (line, PathStrokeType (2.6f, PathStrokeType::curved, PathStrokeType::rounded));
}

Image pointerKnobStrip (int positions)
{
    const int fw = 76, fh = 88;
    auto strip = blankImage (fw, fh * positions);
    Graphics g (strip);
    // Six positions are 50 degrees apart; any other count gets 70.
    auto step = positions == 6 ? 50.0f : 70.0f;
    for (int k = 0; k < positions; ++k)
    {
        Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (0, k * fh, fw, fh);
        // Centres the positions around straight up. Six give -125, -75, -25, 25, 75, 125; four
        // give -105, -35, 35, 105.
        auto degrees = -step * (float) (positions - 1) * 0.5f + step * (float) k;
        // The hub sits at y 46, two pixels below the frame's middle, because the nose reaches 38.5
        // pixels from it and the tail only 22.
        drawPointerKnob (g, { 38.0f, (float) (k * fh) + 46.0f }, degreesToRadians (degrees));
    }
    return strip;
}

// A ribbed wheel in a recessed slot; its ribs and the amber marker roll upward as the value rises.
void drawWheel (Graphics& g, Rectangle<float> area, float phase)
{
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (area, 4.0f);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.0f), area.getX(), area.getY(), Colours::white.withAlpha (0.10f), area.getX(), area.getBottom(), false));
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

    auto wheel = area.reduced (3.5f, 3.0f);
    auto cy = wheel.getCentreY();
    auto radius = wheel.getHeight() * 0.5f;
    // Dark at both ends and brightest at 0.38 of the height, so the cylinder looks lit from above
    // its middle.
    ColourGradient body (Colour (0xff0d0e0f), wheel.getX(), wheel.getY(), Colour (0xff0d0e0f), wheel.getX(), wheel.getBottom(), false);
    body.addColour (0.38, Colour (0xff5a5d62));
    body.addColour (0.55, Colour (0xff3a3c40));
    g.setGradientFill (body);
    g.fillRoundedRectangle (wheel, 3.0f);

    const float spacing = pi / 26.0f;
    // The range must cover the visible half turn at the largest phase. At phase 1.2 the lowest
    // visible rib is at about i = -22, so 40 on either side leaves plenty to spare.
    for (int i = -40; i <= 40; ++i)
    {
        auto a = phase + spacing * (float) i;
        // Skips ribs on the far side, and those within 0.05 radians of the horizon, where facing
        // drops to about 0.05 and a rib would be thinner than a tenth of a pixel.
        if (std::abs (a) >= pi * 0.5f - 0.05f)
            continue;
        // The sine crowds the ribs towards the ends. With phase 0 and radius 79.5, the first rib
        // is 9.6 pixels from the middle one, while ribs 11 and 12 are 1.7 apart.
        auto y = cy - radius * std::sin (a);
        auto facing = std::cos (a);
        g.setColour (Colours::black.withAlpha (0.55f * facing));
        g.fillRect (wheel.getX() + 1, y - 0.6f * facing, wheel.getWidth() - 2, 1.2f * facing);
        g.setColour (Colours::white.withAlpha (0.10f + 0.12f * facing * (a > 0 ? 1.0f : 0.5f)));
        // Starts where the dark line ends, at y + 0.6 * facing, so the light edge lies directly
        // under the groove.
        g.fillRect (wheel.getX() + 1, y + 0.6f * facing, wheel.getWidth() - 2, 0.7f * facing);
    }
    // The marker sits at the place of rib 0 and is drawn after the ribs to cover it. It uses the
    // same horizon limit as they do.
    if (std::abs (phase) < pi * 0.5f - 0.05f)
    {
        auto y = cy - radius * std::sin (phase);
        auto facing = std::cos (phase);
        g.setColour (amber.interpolatedWith (Colours::black, 0.35f * (1.0f - facing)));
        g.fillRect (wheel.getX() + 1, y - 2.2f * facing, wheel.getWidth() - 2, 4.4f * facing);
    }
    // Side shading: the wheel is round across its width too.
    ColourGradient sides (Colours::black.withAlpha (0.45f), wheel.getX(), 0, Colours::black.withAlpha (0.45f), wheel.getRight(), 0, false);
    // This shading comes last, so it darkens the ribs and the marker at the sides as well as the
    // body.
    sides.addColour (0.35, Colours::transparentBlack);
    sides.addColour (0.7, Colours::transparentBlack);
    g.setGradientFill (sides);
    g.fillRoundedRectangle (wheel, 3.0f);
}

Image wheelStrip()
{
    const int fw = 32, fh = 165;
    auto strip = blankImage (fw, fh * 128);
    Graphics g (strip);
    for (int k = 0; k < 128; ++k)
    {
        Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (0, k * fh, fw, fh);
        // Spreads the 128 frames over -1.2 to +1.2 radians. That is inside the horizon limit of
        // about 1.52, so the marker shows in every frame, at most 74 pixels from the middle.
        auto phase = ((float) k / 127.0f - 0.5f) * 2.4f;
        drawWheel (g, Rectangle<float> (0, (float) (k * fh), (float) fw, (float) fh), phase);
    }
    return strip;
}

// Four frames stacked downwards: 0 unlit, 1 unlit and pressed, 2 lit, 3 lit and pressed. The frame
// number is therefore 2 * lit + pressed, and code that picks a frame depends on this order.
Image keyStrip (int w, int h, bool round)
{
    auto strip = blankImage (w, h * 4);
    Graphics g (strip);
    for (int k = 0; k < 4; ++k)
    {
        // No clip is set here because both key drawings stay inside their area: a pressed
        // rectangular key ends 1.2 pixels above the frame's bottom, and a round one 1.7.
        auto area = Rectangle<float> (0, (float) (k * h), (float) w, (float) h);
        if (round)
            drawRoundKey (g, area, k >= 2, (k & 1) != 0);
        else
            drawKey (g, area, 3.0f, k >= 2, (k & 1) != 0);
    }
    return strip;
}

Image led (bool lit)
{
    auto image = blankImage (14, 14);
    Graphics g (image);
    Point<float> c (7.0f, 7.0f);
    if (lit)
    {
        // The glow fades out exactly at the image's edge, 7 pixels from the centre. The opaque
        // bezel drawn next has a radius of 5.5, so just the outer 1.5 pixels remain as a halo.
        ColourGradient glow (amber.withAlpha (0.75f), c, amber.withAlpha (0.0f), c.translated (7.0f, 0), true);
        g.setGradientFill (glow);
        g.fillEllipse (0, 0, 14, 14);
    }
    g.setColour (Colour (0xff0a0a0b));
    g.fillEllipse (1.5f, 1.5f, 11, 11);
    auto dome = Rectangle<float> (2.5f, 2.5f, 9, 9);
    if (lit)
        g.setGradientFill (ColourGradient (Colour (0xfffff1cc), c.translated (-1, -1), Colour (0xffdd8a14), c.translated (4.5f, 0), true));
    else
        g.setGradientFill (ColourGradient (Colour (0xff5a3c14), c.translated (-1, -1), Colour (0xff24170a), c.translated (4.5f, 0), true));
    g.fillEllipse (dome);
    g.setColour (Colours::white.withAlpha (lit ? 0.75f : 0.35f));
    g.fillEllipse (4.2f, 3.8f, 2.6f, 1.8f);
    return image;
}

Image sliderThumb()
{
    auto image = blankImage (25, 25);
    Graphics g (image);
    Point<float> c (12.5f, 12.5f);
    // The shadow reaches x 25.5 and y 26.5 in a 25-pixel image. The edge cuts off its last part,
    // which has almost faded out by there.
    softShadow (g, c.translated (0.5f, 1.5f), 12.5f, 0.5f);
    g.setGradientFill (ColourGradient (Colour (0xff8a8d93), 3, 3, Colour (0xff17181a), 22, 22, false));
    g.fillEllipse (2, 2, 21, 21);
    g.setGradientFill (ColourGradient (Colour (0xff5b5e63), 5, 4, Colour (0xff26282b), 20, 21, false));
    g.fillEllipse (3.2f, 3.2f, 18.6f, 18.6f);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (11.0f, 4.0f, 3.0f, 17.0f, 1.5f);
    g.setColour (amberBright);
    // Lies 0.6 pixels inside the dark slot on all four sides, which leaves an even keyline.
    g.fillRoundedRectangle (11.6f, 4.6f, 1.8f, 15.8f, 0.9f);
    return image;
}

// Vertical scroll-bar thumb in three parts (top cap, body, bottom cap), 12 x 10 each.
Image scrollPart (int part)
{
    auto image = blankImage (12, 10);
    Graphics g (image);
    // The bar is made longer than the 10-pixel image so that the ends that join another part are
    // cut off straight. The top cap's bar runs from 0.5 to 22, the body's from -15 to 25, the
    // bottom cap's from -12 to 9.5. Any part other than 0 or 1 gives the bottom cap.
    auto bar = part == 0 ? Rectangle<float> (1.0f, 0.5f, 10.0f, 21.5f)
                         : (part == 1 ? Rectangle<float> (1.0f, -15.0f, 10.0f, 40.0f)
                                      : Rectangle<float> (1.0f, -12.0f, 10.0f, 21.5f));
    // The shading runs across the bar and does not change along it, so the three parts meet
    // without a visible seam.
    ColourGradient metal (Colour (0xff7b7e84), 1, 0, Colour (0xff2c2e31), 11, 0, false);
    metal.addColour (0.35, Colour (0xff5e6166));
    g.setGradientFill (metal);
    g.fillRoundedRectangle (bar, 5.0f);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (bar.reduced (0.5f), 4.5f, 1.0f);
    g.setColour (Colours::white.withAlpha (0.18f));
    g.drawVerticalLine (3, 0, 10);
    return image;
}

Image horizontalCap()
{
    auto image = blankImage (38, 18);
    Graphics g (image);
    ColourGradient metal (Colour (0xff5e6166), 0, 0, Colour (0xff202224), 0, 18, false);
    g.setGradientFill (metal);
    g.fillRoundedRectangle (0.5f, 0.5f, 37, 17, 4.0f);
    g.setColour (Colours::white.withAlpha (0.25f));
    g.drawHorizontalLine (1, 4, 34);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (0.5f, 0.5f, 37, 17, 4.0f, 1.0f);
    return image;
}

Image presetArrow (bool up, bool on)
{
    auto image = blankImage (36, 34);
    Graphics g (image);
    auto area = image.getBounds().toFloat();
    // The key is drawn unlit even when on; "on" is shown by the pressed key and the brighter
    // arrow.
    drawKey (g, area, 4.0f, false, on);
    // Repeats the inset and the 0.8 shift that drawKey uses, so the arrow sinks with its key.
    // Change both together.
    auto key = area.reduced (2.0f).translated (0, on ? 0.8f : 0.0f);
    auto c = key.getCentre();
    Path triangle;
    if (up)
        triangle.addTriangle (c.x, c.y - 7, c.x + 9, c.y + 6, c.x - 9, c.y + 6);
    else
        triangle.addTriangle (c.x, c.y + 7, c.x - 9, c.y - 6, c.x + 9, c.y - 6);
    if (on)
    {
        g.setColour (amber.withAlpha (0.35f));
        // Stroked before the fill, so the inner half is covered and about two pixels of halo are
        // left outside the triangle.
        g.strokePath (triangle, PathStrokeType (4.0f, PathStrokeType::curved, PathStrokeType::rounded));
    }
    g.setColour (on ? amberBright : amber.darker (0.2f));
    g.fillPath (triangle);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.strokePath (triangle, PathStrokeType (0.8f));
    return image;
}

// The value bubble: a dark box at the right with a pointer line leaving it at the lower left.
Image hoverHint (bool mirrored)
{
    auto image = blankImage (168, 48);
    Graphics g (image);
    if (mirrored)
        g.addTransform (AffineTransform::scale (-1.0f, 1.0f).translated (168.0f, 0.0f));
    // Coordinates are those of the unmirrored picture. Mirroring turns x into 168 - x, so this box
    // moves from 67..166 to 2..101. The 168 in the transform has to match the image width.
    auto box = Rectangle<float> (67.0f, 3.5f, 99.0f, 27.0f);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (box.translated (1.5f, 2.0f), 4.0f);
    g.setColour (Colour (0xff362314));
    g.fillRoundedRectangle (box, 4.0f);
    // This colour also serves the pointer line and the dot below.
    g.setColour (Colour (0xffd5a120));
    g.drawRoundedRectangle (box, 4.0f, 1.5f);
    Path pointer;
    pointer.startNewSubPath (78.0f, 31.0f);
    pointer.lineTo (69.0f, 44.0f);
    g.strokePath (pointer, PathStrokeType (1.8f, PathStrokeType::curved, PathStrokeType::rounded));
    // A 5-pixel dot centred on (69, 44), the far end of the pointer line.
    g.fillEllipse (66.5f, 41.5f, 5.0f, 5.0f);
    return image;
}

// The maker's badge that doubles as the MIDI activity light: a "Z" in a ring.
Image logo (bool lit)
{
    auto image = blankImage (60, 60);
    Graphics g (image);
    Point<float> c (30.0f, 30.0f);
    if (lit)
    {
        ColourGradient glow (amber.withAlpha (0.6f), c, amber.withAlpha (0.0f), c.translated (30, 0), true);
        g.setGradientFill (glow);
        g.fillEllipse (0, 0, 60, 60);
    }
    // Drawn over the glow but under the plate, so on a lit badge it dims part of the halo.
    softShadow (g, c.translated (1, 2), 27, 0.5f);
    g.setGradientFill (ColourGradient (Colour (0xff7e8187), 8, 8, Colour (0xff141516), 52, 52, false));
    g.fillEllipse (5, 5, 50, 50);
    g.setGradientFill (ColourGradient (Colour (0xff1d1e20), 10, 10, Colour (0xff0b0b0c), 50, 50, false));
    g.fillEllipse (9, 9, 42, 42);

    Path z;
    // One closed outline, traced clockwise. It is symmetrical under a half turn about (30, 30):
    // (41, 23.5) answers to (19, 36.5), and (26.5, 37) to (33.5, 23). Move such points in pairs to
    // keep the letter even.
    z.startNewSubPath (19, 19);
    z.lineTo (41, 19);
    z.lineTo (41, 23.5f);
    z.lineTo (26.5f, 37);
    z.lineTo (41, 37);
    z.lineTo (41, 41);
    z.lineTo (19, 41);
    z.lineTo (19, 36.5f);
    z.lineTo (33.5f, 23);
    z.lineTo (19, 23);
    z.closeSubPath();
    if (lit)
    {
        g.setColour (amber.withAlpha (0.45f));
        // The halo must come before the fill, which covers its inner half and leaves 1.5 pixels
        // around the letter.
        g.strokePath (z, PathStrokeType (3.0f, PathStrokeType::mitered));
        g.setGradientFill (ColourGradient (Colour (0xfffff3d6), c.translated (-4, -6), amber, c.translated (10, 10), false));
    }
    else
    {
        g.setGradientFill (ColourGradient (Colour (0xff6b5330), c.translated (-4, -6), Colour (0xff3b2a12), c.translated (10, 10), false));
    }
    g.fillPath (z);
    g.setColour (lit ? amberBright.withAlpha (0.9f) : Colour (0xff4a3a20));
    // The ring's radius of 17.5 clears the letter, whose corners are about 15.6 from the centre.
    g.drawEllipse (12.5f, 12.5f, 35, 35, 1.2f);
    return image;
}
} // namespace

// The lambda puts the drawing off until main walks the registry. Registration runs during static
// initialisation, when the colours defined in ArtKit.cpp may not be set up yet and the label
// typeface is not loaded. The registrar's variable name is built from the line number, so two
// entries cannot share a line.
DIZODA_ART ("knob_small_280", [] { return knobStrip (72, 78, 31.0f, { 36.0f, 37.0f }); });
DIZODA_ART ("knob_big", [] { return knobStrip (126, 126, 56.0f, { 63.0f, 61.0f }); });
// The 16-bit writer repeats each 8-bit channel value in both bytes (0x5a becomes 0x5a5a), so the
// file's format changes but the shades do not get finer.
DIZODA_ART_16 ("chickenhead_x6", [] { return pointerKnobStrip (6); });
DIZODA_ART_16 ("chickenhead_x4", [] { return pointerKnobStrip (4); });
DIZODA_ART ("wheel", [] { return wheelStrip(); });
DIZODA_ART ("slider_knob", [] { return sliderThumb(); });
DIZODA_ART ("pushbutton_rectangle", [] { return keyStrip (36, 24, false); });
DIZODA_ART ("pushbutton_round", [] { return keyStrip (26, 26, true); });
DIZODA_ART ("slidertop", [] { return scrollPart (0); });
DIZODA_ART ("sliderbody", [] { return scrollPart (1); });
DIZODA_ART ("sliderbottom", [] { return scrollPart (2); });
DIZODA_ART ("SliderCap_Horizontal", [] { return horizontalCap(); });
DIZODA_ART ("ledOff", [] { return led (false); });
DIZODA_ART ("ledOn", [] { return led (true); });
DIZODA_ART ("pushbutton_rectangleOff", [] { return singleKey (36, 24, false); });
DIZODA_ART ("pushbutton_rectangleOn", [] { return singleKey (36, 24, true); });
DIZODA_ART ("pushbutton_squareOff", [] { return singleKey (28, 26, false); });
// The label is 30 * 0.36 = 10.8 pixels high, in a dark brown that suits the lit amber key.
DIZODA_ART ("sequencerTieButtonOn", [] { return singleKey (36, 30, true, "TIE"); });
DIZODA_ART ("sequencerRestButtonOn", [] { return singleKey (36, 30, true, "REST"); });
DIZODA_ART ("sequencerSkipButtonOn", [] { return singleKey (36, 30, true, "SKIP"); });
DIZODA_ART ("sequencerRatchetButtonOn", [] { return singleKey (36, 30, true, "RTCH"); });
DIZODA_ART ("arrow_downPresetSelectorOff", [] { return presetArrow (false, false); });
DIZODA_ART ("arrow_downPresetSelectorOn", [] { return presetArrow (false, true); });
DIZODA_ART ("arrow_upPresetSelectorOff", [] { return presetArrow (true, false); });
DIZODA_ART ("arrow_upPresetSelectorOn", [] { return presetArrow (true, true); });
DIZODA_ART ("hoverhint", [] { return hoverHint (false); });
DIZODA_ART ("hoverhintMirror", [] { return hoverHint (true); });
// Both states share one size and one layout, so swapping them does not shift the badge.
DIZODA_ART ("zelkLogoMidiMonitorOff", [] { return logo (false); });
DIZODA_ART ("zelkLogoMidiMonitorOn", [] { return logo (true); });
