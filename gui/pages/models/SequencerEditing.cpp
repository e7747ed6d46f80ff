/*
 * Turns the sequencer page's list, slider and arrow input into valid values and randomizes a span
 * of steps. The functions keep no state: they work on their arguments and the constant
 * modDestinations table, and the caller supplies the random generator.
 */
#include "SequencerEditing.h"

namespace dizoda::sequencer
{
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
    // Not 0, which is itself the value of an item (id 1).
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
    // Limited as an int before the cast: pitch 5 with offset -11 gives -6 and so 0, where an
    // unsigned result would wrap.
    return (juce::uint16) juce::jlimit (0, 127, (int) pitch + offset);
}
} // namespace

void randomizeSteps (SysexReader::CArpeg& sequence, int firstIndex, int lastIndex, juce::Random& random)
{
    // Both ends are limited separately, so 70..80 becomes 63..63 and changes step 63; a first
    // above last changes nothing.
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
