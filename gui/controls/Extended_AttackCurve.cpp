/*
 * Describes a two-choice widget with two stacked LEDs above a button, and passes the layout to
 * ChoiceWidget at construction.
 */
#include "Extended_AttackCurve.h"

Extended_AttackCurve::Extended_AttackCurve (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Extended_AttackCurve::~Extended_AttackCurve() = default;

ChoiceWidget::Design Extended_AttackCurve::makeDesign()
{
    Design design;
    design.width = 40;
    design.height = 57;
    design.children = { { Part::nextButton, 0, 33, 36, 24, -1 },
                        { Part::led, 3, 0, 14, 14, 0 },
                        { Part::led, 3, 16, 14, 14, 1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 1;
    // Reversed against the LED numbers: the first choice lights LED 1, the lower one, and the
    // second lights LED 0 above it.
    design.litLeds = { { 1 }, { 0 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
