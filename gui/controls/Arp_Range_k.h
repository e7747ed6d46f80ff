#pragma once

#include "ChoiceWidget.h"

// Arpeggiator range: five LEDs stepped by down and up buttons.
class Arp_Range_k : public ChoiceWidget
{
public:
    explicit Arp_Range_k (const juce::String& name);
    ~Arp_Range_k() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arp_Range_k)
};
