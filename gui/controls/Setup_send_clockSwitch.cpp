/*
 * Defines a three-value switch with a single LED over its button, under a kind of its own.
 */
#include "Setup_send_clockSwitch.h"

Setup_send_clockSwitch::Setup_send_clockSwitch (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_send_clockSwitch::~Setup_send_clockSwitch() = default;

ChoiceWidget::Design Setup_send_clockSwitch::makeDesign()
{
    Design design;
    design.width = 37;
    design.height = 38;
    design.children = { { Part::led, 0, 0, 14, 14, 0 },
                        { Part::nextButton, 1, 14, 36, 24, -1 } };
    design.kind = Kind::sendClock;
    design.cycleEnd = 2;
    // Values 0 and 2 both leave the LED dark; the button's own light sets 2 apart.
    design.litLeds = { {}, { 0 }, {} };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
