#pragma once

#include "ChoiceWidget.h"

// Keyboard priority: four LEDs in a column, counted from the bottom.
class Setup_keyboard_priority : public ChoiceWidget
{
public:
    explicit Setup_keyboard_priority (const juce::String& name);
    ~Setup_keyboard_priority() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_keyboard_priority)
};
