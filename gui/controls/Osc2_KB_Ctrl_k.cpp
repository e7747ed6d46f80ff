/*
 * Describes a two-LED selector to ChoiceWidget, with the LEDs on either side of a wide button.
 */
#include "Osc2_KB_Ctrl_k.h"

Osc2_KB_Ctrl_k::Osc2_KB_Ctrl_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Osc2_KB_Ctrl_k::~Osc2_KB_Ctrl_k() = default;

ChoiceWidget::Design Osc2_KB_Ctrl_k::makeDesign()
{
    Design design;
    design.width = 74;
    design.height = 24;
    design.children = { { Part::led, 60, 5, 14, 14, 1 },
                        { Part::blankLabel, 60, 0, 16, 24, -1 },
                        { Part::led, 0, 5, 14, 14, 0 },
                        { Part::blankLabel, 0, 0, 16, 24, -1 },
                        { Part::nextButton, 19, 0, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 2;
    // Indexed by value: 1 lights LED 0 on the left, 2 lights LED 1 on the right. The fourth entry
    // lies past cycleEnd and covers a value of 3.
    design.litLeds = { {}, { 0 }, { 1 }, {} };
    design.keepsSliderPresses = true;
    design.squareButton = false;
    return design;
}
