/*
 * Builds the design of a two-value switch with its LEDs side by side above the button.
 */
#include "Setup_arp_midi_output_mode.h"

Setup_arp_midi_output_mode::Setup_arp_midi_output_mode (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_arp_midi_output_mode::~Setup_arp_midi_output_mode() = default;

ChoiceWidget::Design Setup_arp_midi_output_mode::makeDesign()
{
    Design design;
    design.width = 42;
    design.height = 38;
    design.children = { { Part::led, 0, 0, 14, 14, 0 },
                        { Part::led, 28, 0, 14, 14, 1 },
                        { Part::nextButton, 3, 14, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 1;
    // The entry's place is the value: 0 lights LED 1 at x 28, 1 lights LED 0 at x 0.
    design.litLeds = { { 1 }, { 0 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    return design;
}
