/*
 * Lays out a four-value switch, two LEDs above one button, and passes that design to ChoiceWidget.
 */
#include "Setup_UsbDinSwitch.h"

Setup_UsbDinSwitch::Setup_UsbDinSwitch (const juce::String& name)
    : ChoiceWidget (name, makeDesign()) {}

Setup_UsbDinSwitch::~Setup_UsbDinSwitch() = default;

ChoiceWidget::Design Setup_UsbDinSwitch::makeDesign()
{
    Design design;
    design.width = 36;
    design.height = 53;
    design.children = { { Part::led, 11, 16, 14, 14, 1 },
                        { Part::led, 11, 0, 14, 14, 0 },
                        { Part::nextButton, 0, 30, 36, 24, -1 } };
    design.kind = Kind::cycle;
    design.cycleEnd = 3;
    // Reads as two bits: value 1 lights LED 1, value 2 lights LED 0, and 3 lights both.
    design.litLeds = { {}, { 1 }, { 0 }, { 1, 0 } };
    design.keepsSliderPresses = false;
    design.squareButton = false;
    // One LED's share of the height: 14 / 53 is about 0.2641.
    design.ledHeightFraction = 0.2641f;
    return design;
}
