#pragma once

#include "ChoiceWidget.h"

// MIDI path: none, lower, upper or both LEDs.
class Setup_UsbDinSwitch : public ChoiceWidget
{
public:
    explicit Setup_UsbDinSwitch (const juce::String& name);
    ~Setup_UsbDinSwitch() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_UsbDinSwitch)
};
