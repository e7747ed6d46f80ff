// The artwork generator: draws every image the editor embeds into one folder.
//
//   dizoda_artgen <output folder> <fonts folder>
//
// One look for everything: a dark panel lit from the top left, charcoal knobs with an amber pointer, amber
// (200, 150, 50) for lit parts and display text. The images themselves are drawn by the files that register them.
#include "ArtKit.h"

#include <iostream>
#include <set>

namespace art
{
const Colour amber { 200, 150, 50 };
const Colour amberBright { 255, 204, 110 };
const Colour amberDeep { 170, 105, 20 };
const float pi = MathConstants<float>::pi;

Typeface::Ptr labelTypeface; // set by main while drawing


Font labelFont (float height)
{
    return labelTypeface != nullptr ? Font (labelTypeface).withHeight (height) : Font (height, Font::bold);
}

Image blankImage (int w, int h)
{
    Image image (Image::ARGB, w, h, true);
    return image;
}

//==============================================================================
// PNG writers, made for the editor's opening: the editor decodes every image when it opens, so the files are
// written to be cheap to decode rather than small. No row is filtered (a decoder's filter pass and the deflate
// stream of filtered rows cost more than the few bytes filters save on this art: the files come out smaller than
// with adaptive filters), and an image whose compressed pixels would still be more than a fifth of its raw pixels
// (a film strip of finely shaded frames, where inflating is mostly literal bytes) is stored in deflate's stored
// blocks, which inflate copies as they stand. The pixels are those JUCE's own writer writes (straight, not
// premultiplied, alpha), so decoding gives the same image either way.
static uint32 crc32 (const uint8* data, size_t size, uint32 crc = 0xffffffffu)
{
    static uint32 table[256] = {};
    if (table[1] == 0)
        for (uint32 n = 0; n < 256; ++n)
        {
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

static void writeChunk (OutputStream& out, const char* type, const MemoryBlock& payload)
{
    out.writeIntBigEndian ((int) payload.getSize());
    MemoryBlock typed (type, 4);
    typed.append (payload.getData(), payload.getSize());
    out.write (typed.getData(), typed.getSize());
    out.writeIntBigEndian ((int) (crc32 ((const uint8*) typed.getData(), typed.getSize()) ^ 0xffffffffu));
}

static MemoryBlock deflated (const MemoryOutputStream& raw, int level)
{
    MemoryOutputStream compressed;
    {
        GZIPCompressorOutputStream zlib (compressed, level); // zlib format (window bits 15)
        zlib.write (raw.getData(), raw.getDataSize());
    }
    return compressed.getMemoryBlock();
}

// Writes the rows (each led by its filter byte) as a PNG of the given depth and colour type (2 RGB, 6 RGBA).
static bool writePng (const Image& image, const MemoryOutputStream& rows, int bitDepth, int colourType, const File& file)
{
    auto pixels = deflated (rows, 9);
    if (pixels.getSize() * 5 > rows.getDataSize())
        pixels = deflated (rows, 0);

    file.deleteFile();
    FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    const uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, sizeof (signature));
    MemoryOutputStream header;
    header.writeIntBigEndian (image.getWidth());
    header.writeIntBigEndian (image.getHeight());
    for (auto b : { bitDepth, colourType, 0, 0, 0 }) // deflate, no filter method, no interlace
        header.writeByte ((char) b);
    writeChunk (out, "IHDR", header.getMemoryBlock());
    writeChunk (out, "IDAT", pixels);
    writeChunk (out, "IEND", {});
    return out.getStatus().wasOk();
}

bool writePng8 (const Image& image, const File& file)
{
    const Image::BitmapData pixels (image, Image::BitmapData::readOnly);
    const bool alpha = image.hasAlphaChannel();
    MemoryOutputStream raw;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        raw.writeByte (0); // no filter
        const uint8* src = pixels.getLinePointer (y);
        for (int x = 0; x < image.getWidth(); ++x, src += pixels.pixelStride)
        {
            if (alpha)
            {
                PixelARGB p (*(const PixelARGB*) src);
                p.unpremultiply();
                for (auto v : { p.getRed(), p.getGreen(), p.getBlue(), p.getAlpha() })
                    raw.writeByte ((char) v);
            }
            else
            {
                const auto& p = *(const PixelRGB*) src;
                for (auto v : { p.getRed(), p.getGreen(), p.getBlue() })
                    raw.writeByte ((char) v);
            }
        }
    }
    return writePng (image, raw, 8, alpha ? 6 : 2, file);
}

bool writePng16 (const Image& image, const File& file)
{
    const Image::BitmapData pixels (image, Image::BitmapData::readOnly);
    MemoryOutputStream raw;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        raw.writeByte (0); // no filter
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = pixels.getPixelColour (x, y); // un-premultiplied
            for (auto v : { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() })
            {
                raw.writeByte ((char) v);
                raw.writeByte ((char) v);
            }
        }
    }
    return writePng (image, raw, 16, 6, file);
}


void softShadow (Graphics& g, Point<float> centre, float radius, float strength)
{
    ColourGradient shadow (Colours::black.withAlpha (strength), centre, Colours::transparentBlack, centre.translated (radius, 0), true);
    shadow.addColour (0.72, Colours::black.withAlpha (strength * 0.8f));
    g.setGradientFill (shadow);
    g.fillEllipse (Rectangle<float> (radius * 2, radius * 2).withCentre (centre));
}

Point<float> onCircle (Point<float> centre, float radius, float angle) // angle 0 = up, clockwise
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// Push buttons: a dark key in a recess; lit keys glow amber from inside; pressed keys sink by a pixel.
void drawKey (Graphics& g, Rectangle<float> area, float corner, bool lit, bool pressed)
{
    g.setColour (Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (area.reduced (0.5f), corner + 1.5f);
    if (lit)
    {
        g.setColour (amber.withAlpha (0.35f));
        g.drawRoundedRectangle (area.reduced (1.0f), corner + 1.0f, 1.4f);
    }
    auto key = area.reduced (2.0f).translated (0, pressed ? 0.8f : 0.0f);
    if (! pressed)
        key = key.withTrimmedBottom (0.8f);
    Colour top = lit ? amberBright : Colour (0xff55585e);
    Colour bottom = lit ? amberDeep : Colour (0xff25272a);
    if (pressed)
    {
        top = top.darker (0.25f);
        bottom = bottom.darker (0.2f);
    }
    g.setGradientFill (ColourGradient (top, key.getX(), key.getY(), bottom, key.getX(), key.getBottom(), false));
    g.fillRoundedRectangle (key, corner);
    if (lit)
    {
        ColourGradient glow (Colours::white.withAlpha (0.45f), key.getCentre(), Colours::transparentWhite, key.getCentre().translated (key.getWidth() * 0.45f, 0), true);
        g.setGradientFill (glow);
        g.fillRoundedRectangle (key, corner);
    }
    g.setColour (Colours::white.withAlpha (pressed ? 0.10f : (lit ? 0.5f : 0.22f)));
    g.drawLine (key.getX() + corner, key.getY() + 0.6f, key.getRight() - corner, key.getY() + 0.6f, 1.0f);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (key, corner, 0.8f);
}

void drawRoundKey (Graphics& g, Rectangle<float> area, bool lit, bool pressed)
{
    auto c = area.getCentre();
    g.setColour (Colours::black.withAlpha (0.75f));
    g.fillEllipse (area.reduced (0.5f));
    if (lit)
    {
        g.setColour (amber.withAlpha (0.4f));
        g.drawEllipse (area.reduced (1.0f), 1.4f);
    }
    auto key = area.reduced (2.5f).translated (0, pressed ? 0.8f : 0.0f);
    Colour top = lit ? amberBright : Colour (0xff5c5f65);
    Colour bottom = lit ? amberDeep : Colour (0xff202224);
    if (pressed)
    {
        top = top.darker (0.25f);
        bottom = bottom.darker (0.2f);
    }
    g.setGradientFill (ColourGradient (top, c.x - 6, key.getY(), bottom, c.x + 6, key.getBottom(), false));
    g.fillEllipse (key);
    ColourGradient sheen (Colours::white.withAlpha (lit ? 0.5f : 0.25f), c.translated (-3, -4), Colours::transparentWhite, c.translated (5, -4), true);
    g.setGradientFill (sheen);
    g.fillEllipse (key);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawEllipse (key, 0.8f);
}

Image singleKey (int w, int h, bool lit, const String& text)
{
    auto image = blankImage (w, h);
    Graphics g (image);
    drawKey (g, image.getBounds().toFloat(), 3.0f, lit, false);
    if (text.isNotEmpty())
    {
        g.setColour (Colour (0xff3a2406));
        g.setFont (labelFont ((float) h * 0.36f));
        g.drawText (text, image.getBounds().toFloat().translated (0, 0.5f), Justification::centred, false);
    }
    return image;
}

//==============================================================================
namespace page
{
const Colour panelTop { 0xff303236 };
const Colour panelBottom { 0xff1f2023 };
const Colour bandColour { 0xff121315 };
const Colour lineColour { 0xff55585e };
const Colour captionColour { 0xffd9d9d9 };
const Colour titleColour { 0xffe6e6e6 };

void brushedPanel (Graphics& g, float w, float h, int seed, int strokes)
{
    g.setGradientFill (ColourGradient (panelTop, 0, 0, panelBottom, w * 0.3f, h, false));
    g.fillAll();
    Random grain (seed);
    for (int i = 0; i < strokes; ++i)
    {
        g.setColour (Colours::white.withAlpha (0.006f + grain.nextFloat() * 0.008f));
        const float y = grain.nextFloat() * h;
        g.drawHorizontalLine ((int) y, grain.nextFloat() * w, w);
    }
}

void drawDisplayWindow (Graphics& g, Rectangle<float> r, float corner)
{
    g.setColour (Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (r.translated (0, 1.0f), corner, 1.0f);
    g.setGradientFill (ColourGradient (Colour (0xff050505), r.getX(), r.getY(), Colour (0xff141414), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (r, corner, 1.0f);
    g.setColour (amber.withAlpha (0.06f));
    g.fillRoundedRectangle (r.reduced (1.5f), jmax (0.0f, corner - 1.0f));
}

void drawCaption (Graphics& g, const String& caption, Rectangle<float> anchor, Side side)
{
    const auto lines = StringArray::fromLines (caption);
    if (lines.isEmpty() || lines[0].isEmpty())
        return;

    const float blockHeight = lineStep * (float) lines.size();
    const float wide = 120.0f;
    Rectangle<float> area;
    Justification just = Justification::centred;
    switch (side)
    {
        case Side::above:
            area = { anchor.getCentreX() - wide / 2, anchor.getY() - 1.0f - blockHeight, wide, blockHeight };
            just = Justification::centredBottom;
            break;
        case Side::below:
            area = { anchor.getCentreX() - wide / 2, anchor.getBottom() + 2.0f, wide, blockHeight };
            just = Justification::centredTop;
            break;
        case Side::left:
            area = { anchor.getX() - 4.0f - wide, anchor.getCentreY() - blockHeight / 2, wide, blockHeight };
            just = Justification::centredRight;
            break;
        case Side::right:
            area = { anchor.getRight() + 4.0f, anchor.getCentreY() - blockHeight / 2, wide, blockHeight };
            just = Justification::centredLeft;
            break;
    }

    drawCaptionLines (g, caption, area, just);
}

void drawCaptionLines (Graphics& g, const String& caption, Rectangle<float> area, Justification just)
{
    const auto lines = StringArray::fromLines (caption);
    g.setColour (captionColour);
    g.setFont (labelFont (captionHeight));
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], area.withY (area.getY() + (float) i * lineStep).withHeight (lineStep), just, false);
}
} // namespace page

Path arrowTriangle (Rectangle<float> box, bool up)
{
    Path triangle;
    if (up)
        triangle.addTriangle (box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
    else
        triangle.addTriangle (box.getCentreX(), box.getBottom(), box.getX(), box.getY(), box.getRight(), box.getY());
    return triangle;
}

std::vector<ArtEntry>& registry()
{
    static std::vector<ArtEntry> entries;
    return entries;
}
} // namespace art

using namespace juce;

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: dizoda_artgen <output folder> <fonts folder>\n";
        return 2;
    }
    ScopedJuceInitialiser_GUI juce;
    File out (String::fromUTF8 (argv[1]));
    File fonts (String::fromUTF8 (argv[2]));
    out.createDirectory();

    MemoryBlock fontData;
    if (fonts.getChildFile ("LeagueSpartan-SemiBold.otf").loadFileAsData (fontData))
        art::labelTypeface = Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    bool ok = true;
    std::set<std::string> seen;
    for (auto& entry : art::registry())
    {
        if (! seen.insert (entry.name).second)
        {
            std::cerr << "image drawn twice: " << entry.name << "\n";
            ok = false;
            continue;
        }
        auto file = out.getChildFile (String (entry.name) + ".png");
        auto image = entry.draw();
        if (! (entry.sixteenBits ? art::writePng16 (image, file) : art::writePng8 (image, file)))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ok = false;
        }
    }

    art::labelTypeface = nullptr;
    return ok ? 0 : 1;
}
