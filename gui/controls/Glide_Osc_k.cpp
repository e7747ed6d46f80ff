/*
 * Describes a three-choice widget with two LEDs above a button, for the ChoiceWidget constructor.
 */
#include "Glide_Osc_k.h"

Glide_Osc_k::Glide_Osc_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Glide_Osc_k::~Glide_Osc_k() = default;

ChoiceWidget::Design Glide_Osc_k::makeDesign()
{
    Design design;
    design.width = 40;
    design.height = 37;
    design.children = { { Part::nextButton, 2, 12, 36, 24, -1 },
                        { Part::led, 0, 0, 14, 14, 0 },
                        { Part::led, 26, 0, 14, 14, 1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 2;
    // The first choice lights both LEDs, the second only LED 0 on the left, the third only LED 1.
    design.litLeds = { { 0, 1 }, { 0 }, { 1 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
