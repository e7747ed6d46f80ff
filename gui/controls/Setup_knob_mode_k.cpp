/*
 * Gives ChoiceWidget the layout of a three-value switch with one LED for each value.
 */
#include "Setup_knob_mode_k.h"

Setup_knob_mode::Setup_knob_mode (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_knob_mode::~Setup_knob_mode() = default;

ChoiceWidget::Design Setup_knob_mode::makeDesign()
{
    Design design;
    design.width = 49;
    design.height = 70;
    design.children = { { Part::led, 0, 32, 14, 14, 0 },
                        { Part::led, 0, 16, 14, 14, 1 },
                        { Part::led, 0, 0, 14, 14, 2 },
                        { Part::nextButton, 13, 46, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 2;
    // Entries run from value 0 to cycleEnd, so both must change together; value 2 lights LED 2,
    // the top one at y 0.
    design.litLeds = { { 0 }, { 1 }, { 2 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
