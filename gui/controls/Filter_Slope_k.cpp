/*
 * Describes a four-choice widget, a button with two LEDs on either side, for the ChoiceWidget
 * constructor.
 */
#include "Filter_Slope_k.h"

Filter_Slope_k::Filter_Slope_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Filter_Slope_k::~Filter_Slope_k() = default;

ChoiceWidget::Design Filter_Slope_k::makeDesign()
{
    Design design;
    design.width = 118;
    design.height = 24;
    // The last number is the one litLeds refers to, so this list need not follow screen order: LED
    // 0 is at x 0, LED 3 at x 96.
    design.children = { { Part::led, 96, 5, 14, 14, 3 },
                        { Part::led, 74, 5, 14, 14, 2 },
                        { Part::nextButton, 37, 0, 36, 24, -1 },
                        { Part::led, 0, 5, 14, 14, 0 },
                        { Part::led, 22, 5, 14, 14, 1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 3;
    design.litLeds = { { 0 }, { 1 }, { 2 }, { 3 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
