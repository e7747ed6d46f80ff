/*
 * Describes a two-LED selector as data for ChoiceWidget, built by a static function because the
 * base constructor needs it first.
 */
#include "Mod_Pitch_Dest_k.h"

Mod_Pitch_Dest_k::Mod_Pitch_Dest_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Mod_Pitch_Dest_k::~Mod_Pitch_Dest_k() = default;

ChoiceWidget::Design Mod_Pitch_Dest_k::makeDesign()
{
    Design design;
    design.width = 74;
    design.height = 24;
    design.children = { { Part::led, 60, 5, 14, 14, 1 },
                        { Part::blankLabel, 59, 0, 16, 24, -1 },
                        { Part::led, 0, 5, 14, 14, 0 },
                        { Part::blankLabel, 0, 0, 16, 24, -1 },
                        { Part::nextButton, 19, 0, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 2;
    // One entry for each position from 0 to cycleEnd: 0 lights both LEDs, 1 the left at x 0, 2 the
    // right at x 60.
    design.litLeds = { { 0, 1 }, { 0 }, { 1 } };
    design.keepsSliderPresses = true;
    design.squareButton = false;
    return design;
}
