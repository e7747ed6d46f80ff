/*
 * Describes a choice widget that is a single toggle button filling its 36 by 24 box, and passes
 * that layout to the ChoiceWidget base.
 */
#include "Editor_HighRange.h"

Editor_HighRange::Editor_HighRange (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Editor_HighRange::~Editor_HighRange() = default;

ChoiceWidget::Design Editor_HighRange::makeDesign()
{
    Design design;
    design.width = 36;
    design.height = 24;
    design.children = { { Part::toggleButton, 0, 0, 36, 24, -1 } };
    design.kind = Kind::highRange;
    design.cycleEnd = 0;
    design.litLeds = {};
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
