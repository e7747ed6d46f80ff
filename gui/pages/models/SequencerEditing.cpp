#include "SequencerEditing.h"

namespace dizoda::sequencer
{
// The item texts are the instrument's own words; a sequence file stores the destination by its text, so each must
// stay exactly as it is (item 41 ends with a blank, item 52 does not).
const ModDestination modDestinations[numModDestinations] = {
    { 1, "Off / None" },
    { 2, "Filter Resonance" },
    { 3, "Filter Drive" },
    { 4, "Filter Slope" },
    { 5, "Filter EG Amt" },
    { 6, "Filter KB Amt" },
    { 7, "Osc1 Level" },
    { 8, "SubOsc Level" },
    { 9, "Osc2 Level" },
    { 10, "Fb Ext Level" },
    { 11, "Osc1 On" },
    { 12, "SubOsc On" },
    { 13, "Osc2 On" },
    { 14, "Noise On" },
    { 15, "Fb Ext On" },
    { 16, "Arp Rate" },
    { 17, "Arp Clk Div" },
    { 18, "Arp Range" },
    { 19, "Arp Back Forth" },
    { 20, "Arp BF Mode" },
    { 21, "Arp Invert" },
    { 23, "Arp Gate Len" },
    { 24, "Arp On" },
    { 25, "Glide Time" },
    { 26, "Glide Osc" },
    { 27, "Glide Type" },
    { 28, "Glide Gate" },
    { 29, "Glide Legato" },
    { 30, "Glide On" },
    { 31, "LFO1 Clk Div" },
    { 32, "LFO1 Range" },
    { 33, "LFO1 Sync" },
    { 34, "LFO1 KB Reset" },
    { 37, "LFO1 KB Track" },
    { 38, "Mod1 Pitch Amt" },
    { 39, "Mod1 Filter Amt" },
    { 40, "Mod1 Pgm Amt" },
    { 41, "Mod1 Pitch Dest " },
    { 42, "LFO2 Clk Div" },
    { 43, "LFO2 Range" },
    { 44, "LFO2 Sync" },
    { 45, "LFO2 KB Reset" },
    { 48, "LFO2 KB Track" },
    { 49, "Mod2 Pitch Amt" },
    { 50, "Mod2 Filter Amt" },
    { 51, "Mod2 Pgm Amt" },
    { 52, "Mod2 Pitch Dest" },
    { 53, "Osc1 Octave" },
    { 54, "Osc2 Hard Sync" },
    { 55, "Osc KB Reset" },
    { 56, "Osc2 Octave" },
    { 57, "Osc2 KB Ctrl" },
    { 58, "Osc2 Duo Mode" },
    { 59, "Osc2 Frequency" },
    { 60, "Osc2 Beat" },
    { 61, "F EG Attack" },
    { 62, "F EG Decay" },
    { 63, "F EG Sustain" },
    { 64, "F EG Release" },
    { 65, "F EG Delay" },
    { 66, "F EG Hold" },
    { 67, "F EG Vel Amt" },
    { 68, "F EG KB Track" },
    { 69, "F EG MultiTrig" },
    { 70, "F EG Reset" },
    { 71, "F EG Sync" },
    { 72, "F EG Loop" },
    { 73, "F EG Latch" },
    { 74, "A EG Attack" },
    { 75, "A EG Decay" },
    { 76, "A EG Sustain" },
    { 77, "A EG Release" },
    { 78, "A EG Delay" },
    { 79, "A EG Hold" },
    { 80, "A EG Vel Amt" },
    { 81, "A EG KB Track" },
    { 82, "A EG MultiTrig" },
    { 83, "A EG Reset" },
    { 84, "A EG Sync" },
    { 85, "A EG Loop" },
    { 86, "A EG Latch" },
    { 87, "Filter CutOff" },
    { 88, "Bend Up Amt" },
    { 89, "Bend Down Amt" },
    { 90, "Arp Swing" },
    { 91, "LFO1 Swing" },
    { 92, "LFO2 Swing" },
    { 94, "Ratchet Count" },
    { 95, "Mod Wheel" },
};

int modDestinationIdForValue (int value) noexcept
{
    for (const auto& item : modDestinations)
        if (item.id == value + 1)
            return item.id;
    return 0;
}

int modDestinationValueForText (const juce::String& text)
{
    for (const auto& item : modDestinations)
        if (text == item.text)
            return item.id - 1;
    return -1;
}

int limitMovedFirstStep (int movedFirst, int last) noexcept
{
    return juce::jmin (movedFirst, last);
}

int limitMovedLastStep (int first, int movedLast) noexcept
{
    return juce::jmax (first, movedLast);
}

int arrowStep (int value, int step, int minimum, int maximum) noexcept
{
    return juce::jlimit (minimum, maximum, value + step);
}

namespace
{
juce::uint16 movedPitch (juce::uint16 pitch, juce::Random& random)
{
    // Truncation toward zero: -11.9 gives -11, so 0 covers twice the span of any other offset.
    const auto offset = (int) (random.nextFloat() * 24.0f - 12.0f);
    return (juce::uint16) juce::jlimit (0, 127, (int) pitch + offset);
}
} // namespace

void randomizeSteps (SysexReader::CArpeg& sequence, int firstIndex, int lastIndex, juce::Random& random)
{
    const auto first = juce::jlimit (0, SysexReader::numSteps - 1, firstIndex);
    const auto last = juce::jlimit (0, SysexReader::numSteps - 1, lastIndex);

    for (int s = first; s <= last; ++s)
    {
        auto& step = sequence.steps[s];
        step.note = movedPitch (step.note, random);
        step.note2 = movedPitch (step.note2, random);
        step.vel = (juce::uint16) random.nextInt (128);
        step.mod = (juce::uint16) random.nextInt (256);
        step.rest = random.nextBool() ? 1 : 0;
        step.tie = random.nextBool() ? 1 : 0;
        sequence.SetRatchetBit ((unsigned short) s, random.nextBool());
    }
}
} // namespace dizoda::sequencer
