#pragma once

#include "ChoiceWidget.h"

// Arpeggiator transpose: lower LED for 0, upper for 1.
class Setup_arp_transpose_main : public ChoiceWidget
{
public:
    explicit Setup_arp_transpose_main (const juce::String& name);
    ~Setup_arp_transpose_main() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_arp_transpose_main)
};
