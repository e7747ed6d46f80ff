// The artwork generator's shared kit: the house colours, the caption face, the PNG writers, the shared drawing
// pieces, and the registry every drawing file adds its images to.
//
// A drawing file registers each image with DIZODA_ART ("name", drawFunction) (or DIZODA_ART_16 for 16 bits per
// channel). The build reads those lines to know which images to embed, so the name must be a plain string literal
// on the same line as the macro. Names are BinaryData names (knob_big -> BinaryData::knob_big_png) and must be
// unique across all drawing files.
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace art
{
using namespace juce;

extern const Colour amber;       // lit parts and display text
extern const Colour amberBright;
extern const Colour amberDeep;
extern const float pi;

// The caption face (League Spartan SemiBold), or a bold default before the fonts are loaded.
Font labelFont (float height);

Image blankImage (int w, int h);

bool writePng8 (const Image& image, const File& file);
bool writePng16 (const Image& image, const File& file);

void softShadow (Graphics& g, Point<float> centre, float radius, float strength);
Point<float> onCircle (Point<float> centre, float radius, float angle); // angle 0 = up, clockwise

// Push buttons: a dark key in a recess; lit keys glow amber from inside; pressed keys sink by a pixel.
void drawKey (Graphics& g, Rectangle<float> area, float corner, bool lit, bool pressed);
void drawRoundKey (Graphics& g, Rectangle<float> area, bool lit, bool pressed);
Image singleKey (int w, int h, bool lit, const String& text = {});

// The settings pages' panel (setup, mapping): colours, a dark plate lit from the top left with a faint brushed
// grain, recessed display windows behind lists and numeric fields, and captions placed beside a control.
namespace page
{
extern const Colour panelTop;
extern const Colour panelBottom;
extern const Colour bandColour;    // the title band across the top
extern const Colour lineColour;    // lines between sections
extern const Colour captionColour;
extern const Colour titleColour;   // section titles
constexpr float captionHeight = 9.5f;
constexpr float lineStep = 10.0f;  // between the lines of a caption

void brushedPanel (Graphics& g, float w, float h, int seed, int strokes);
void drawDisplayWindow (Graphics& g, Rectangle<float> r, float corner = 3.0f);

enum class Side { above, below, left, right };
// Draws each line of a caption (lines split at '\n') on the given side of the anchor, centred on it.
void drawCaption (Graphics& g, const String& caption, Rectangle<float> anchor, Side side);
// Draws each line of a caption into the area, one line every lineStep pixels.
void drawCaptionLines (Graphics& g, const String& caption, Rectangle<float> area, Justification justification);
} // namespace page

// A triangle filling the box, pointing up or down: the small arrows of the numeric fields.
Path arrowTriangle (Rectangle<float> box, bool up);

struct ArtEntry
{
    const char* name;
    std::function<Image()> draw;
    bool sixteenBits;
};

std::vector<ArtEntry>& registry();

struct ArtRegistrar
{
    ArtRegistrar (const char* name, std::function<Image()> draw, bool sixteenBits = false)
    {
        registry().push_back ({ name, std::move (draw), sixteenBits });
    }
};
} // namespace art

#define DIZODA_ART_CAT2(a, b) a##b
#define DIZODA_ART_CAT(a, b) DIZODA_ART_CAT2 (a, b)
#define DIZODA_ART(name, ...) static const art::ArtRegistrar DIZODA_ART_CAT (artRegistrar, __LINE__) (name, __VA_ARGS__)
#define DIZODA_ART_16(name, ...) static const art::ArtRegistrar DIZODA_ART_CAT (artRegistrar, __LINE__) (name, __VA_ARGS__, true)
