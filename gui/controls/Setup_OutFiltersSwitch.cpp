/*
 * Lays out a two-value switch as a design table that the constructor hands to ChoiceWidget.
 */
#include "Setup_OutFiltersSwitch.h"

Setup_OutFiltersSwitch::Setup_OutFiltersSwitch (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_OutFiltersSwitch::~Setup_OutFiltersSwitch() = default;

ChoiceWidget::Design Setup_OutFiltersSwitch::makeDesign()
{
    Design design;
    design.width = 37;
    design.height = 54;
    // The last number names an LED for litLeds, whatever its place in this list; the button has
    // -1.
    design.children = { { Part::nextButton, 0, 30, 36, 24, -1 },
                        { Part::led, 0, 16, 14, 14, 1 },
                        { Part::led, 0, 0, 14, 14, 0 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 1;
    design.litLeds = { { 1 }, { 0 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
