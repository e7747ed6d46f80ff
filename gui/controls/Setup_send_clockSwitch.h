#pragma once

#include "ChoiceWidget.h"

// Clock output: dark, LED lit, or the push button itself lit.
class Setup_send_clockSwitch : public ChoiceWidget
{
public:
    explicit Setup_send_clockSwitch (const juce::String& name);
    ~Setup_send_clockSwitch() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_send_clockSwitch)
};
