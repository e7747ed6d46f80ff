/*
 * Describes a three-choice widget with a row of three LEDs above a button, for the ChoiceWidget
 * constructor.
 */
#include "Glide_Type_k.h"

Glide_Type_k::Glide_Type_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Glide_Type_k::~Glide_Type_k() = default;

ChoiceWidget::Design Glide_Type_k::makeDesign()
{
    Design design;
    design.width = 68;
    design.height = 36;
    // The LEDs end at y 14 and the button starts at 12, so its box overlaps the centre LED's by
    // two rows.
    design.children = { { Part::led, 54, 0, 14, 14, 2 },
                        { Part::led, 0, 0, 14, 14, 0 },
                        { Part::led, 27, 0, 14, 14, 1 },
                        { Part::nextButton, 15, 12, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 2;
    design.litLeds = { { 0 }, { 1 }, { 2 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
