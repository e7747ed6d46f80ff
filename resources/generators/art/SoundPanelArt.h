// The look the two sound pages' backgrounds share (the main panel above, the extended page below it): the brushed
// panel body, titled section frames and letter-spaced captions.
#pragma once
#include "ArtKit.h"

namespace art
{
// Letter-spaced text, centred in the area, in the graphics context's current font and colour.
void drawSpacedText (Graphics& g, const String& text, Rectangle<float> area, float tracking);

// The panel's metal: a dark vertical gradient, fine brushing (from the seed) and light from the top left.
void drawPanelBody (Graphics& g, int w, int h, int64 brushingSeed);

// A recessed, rounded box: a dark fill, a light lower lip and a dark edge.
void drawRecess (Graphics& g, Rectangle<float> box, float corner, float fillAlpha, float edgeAlpha);

// A recessed, rounded section frame with its title on the top edge between two rules.
void drawSection (Graphics& g, const String& title, Rectangle<int> area);
} // namespace art
