#pragma once

#include "ChoiceWidget.h"

// Arpeggiator back-and-forth mode: left and right LED.
class Arp_BF_Mode : public ChoiceWidget
{
public:
    explicit Arp_BF_Mode (const juce::String& name);
    ~Arp_BF_Mode() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arp_BF_Mode)
};
