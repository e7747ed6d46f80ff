/*
 * Describes a five-LED range control as data, and the ChoiceWidget base builds the children and
 * handles the clicks.
 */
#include "Arp_Range_k.h"

Arp_Range_k::Arp_Range_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Arp_Range_k::~Arp_Range_k() = default;

ChoiceWidget::Design Arp_Range_k::makeDesign()
{
    Design design;
    design.width = 117;
    design.height = 35;
    design.children = { { Part::downButton, 14, 13, 36, 24, -1 },
                        { Part::upButton, 66, 13, 36, 24, -1 },
                        { Part::led, 0, 0, 14, 14, 0 },
                        { Part::led, 25, 0, 14, 14, 1 },
                        { Part::led, 51, 0, 14, 14, 2 },
                        { Part::led, 77, 0, 14, 14, 3 },
                        { Part::led, 103, 0, 14, 14, 4 } };
    design.kind = Kind::range;
    design.cycleEnd = 0;
    // The index is the value: 0 lights LEDs 0 and 2, 1 to 5 light one LED each (0 to 4), and 6
    // lights 4 and 2.
    design.litLeds = { { 0, 2 }, { 0 }, { 1 }, { 2 }, { 3 }, { 4 }, { 4, 2 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
