/*
 * Supplies the layout and the value-to-LED table that ChoiceWidget works from; it adds no
 * behaviour of its own.
 */
#include "Mod_Dest_k.h"

Mod_Dest_k::Mod_Dest_k (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Mod_Dest_k::~Mod_Dest_k() = default;

// Static because it runs before the base class is constructed.
ChoiceWidget::Design Mod_Dest_k::makeDesign()
{
    Design design;
    design.width = 58;
    design.height = 56;
    // LED numbers run up the left column (0 to 2), then down the right (3 to 5).
    design.children = { { Part::led, 44, 42, 14, 14, 5 },
                        { Part::led, 44, 21, 14, 14, 4 },
                        { Part::led, 44, 0, 14, 14, 3 },
                        { Part::blankLabel, 44, 0, 16, 56, -1 },
                        { Part::led, 0, 42, 14, 14, 0 },
                        { Part::led, 0, 0, 14, 14, 2 },
                        { Part::led, 0, 21, 14, 14, 1 },
                        { Part::blankLabel, 0, 0, 16, 56, -1 },
                        { Part::nextButton, 15, 13, 28, 28, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 6;
    // Seven entries for 0 to 6: entry 3 lights both top LEDs, 2 and 3.
    design.litLeds = { { 0 }, { 1 }, { 2 }, { 2, 3 }, { 3 }, { 4 }, { 5 } };
    design.keepsSliderPresses = true;
    design.squareButton = true;
    return design;
}
