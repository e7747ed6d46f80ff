/*
 * Supplies ChoiceWidget with a four-value switch design: a column of LEDs with the button below.
 */
#include "Setup_keyboard_priority.h"

Setup_keyboard_priority::Setup_keyboard_priority (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_keyboard_priority::~Setup_keyboard_priority() = default;

ChoiceWidget::Design Setup_keyboard_priority::makeDesign()
{
    Design design;
    design.width = 49;
    design.height = 86;
    // LED numbers rise as y falls, 16 pixels a step, so y is 48 - 16 * number: LED 3 sits at 0.
    design.children = { { Part::led, 0, 48, 14, 14, 0 },
                        { Part::led, 0, 32, 14, 14, 1 },
                        { Part::led, 0, 16, 14, 14, 2 },
                        { Part::led, 0, 0, 14, 14, 3 },
                        { Part::nextButton, 13, 62, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 3;
    design.litLeds = { { 0 }, { 1 }, { 2 }, { 3 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
