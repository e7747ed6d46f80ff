/*
 * Sets up a two-value switch whose LEDs stand in a column above and to the left of the button.
 */
#include "Setup_arp_transpose_main.h"

Setup_arp_transpose_main::Setup_arp_transpose_main (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_arp_transpose_main::~Setup_arp_transpose_main() = default;

// Static because the constructor calls it to build the base's argument, before any member of this
// class exists.
ChoiceWidget::Design Setup_arp_transpose_main::makeDesign()
{
    Design design;
    design.width = 49;
    design.height = 54;
    design.children = { { Part::led, 0, 0, 14, 14, 0 },
                        { Part::led, 0, 16, 14, 14, 1 },
                        { Part::nextButton, 13, 30, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 1;
    design.litLeds = { { 1 }, { 0 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
