#pragma once

#include "ChoiceWidget.h"

// Arpeggiator MIDI output: right LED for 0, left for 1.
class Setup_arp_midi_output_mode : public ChoiceWidget
{
public:
    explicit Setup_arp_midi_output_mode (const juce::String& name);
    ~Setup_arp_midi_output_mode() override;

    static Design makeDesign();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setup_arp_midi_output_mode)
};
