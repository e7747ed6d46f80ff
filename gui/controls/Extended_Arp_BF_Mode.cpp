/*
 * Lays out a two-choice widget, a button with an LED on either side, and hands it to ChoiceWidget
 * at construction.
 */
#include "Extended_Arp_BF_Mode.h"

Arp_BF_Mode::Arp_BF_Mode (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Arp_BF_Mode::~Arp_BF_Mode() = default;

ChoiceWidget::Design Arp_BF_Mode::makeDesign()
{
    Design design;
    design.width = 76;
    design.height = 24;
    design.children = { { Part::led, 61, 5, 14, 14, 1 },
                        { Part::led, 1, 5, 14, 14, 0 },
                        { Part::nextButton, 20, 0, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 1;
    // The first choice lights LED 0 at x 1, the second LED 1 at x 61.
    design.litLeds = { { 0 }, { 1 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
