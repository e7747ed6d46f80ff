/*
 * Checks the modulation destination table and the step randomizer. The table tests tie together
 * array position, item id and stored value: the id is the value plus one, and some ids are
 * missing, so position and id drift apart. The randomizer tests start from one known sequence,
 * whose old notes give the bounds for the new ones. They run over fixed seeds, so a failing case
 * can be repeated.
 */
#include "SequencerEditing.h"

#include <gtest/gtest.h>

#include <set>

namespace seq = dizoda::sequencer;

TEST (ModDestinations, EightyNineItemsWithTheirGaps)
{
    std::set<int> ids;
    for (const auto& item : seq::modDestinations)
        ids.insert (item.id);
    // Ids 1 to 95 without the six gaps checked below make 89, so together these checks account for
    // every id in that span.
    EXPECT_EQ (ids.size(), 89u);
    EXPECT_EQ (*ids.begin(), 1);
    EXPECT_EQ (*ids.rbegin(), 95);
    for (auto gap : { 22, 35, 36, 46, 47, 93 })
        EXPECT_EQ (ids.count (gap), 0u) << gap;

    EXPECT_EQ (juce::String (seq::modDestinations[37].text), "Mod1 Pitch Dest ");
    // Three gaps (22, 35 and 36) lie below id 41, so the item sits at position 37 and not at 40.
    EXPECT_EQ (seq::modDestinations[37].id, 41);
}

TEST (ModDestinations, ValueToItemAndBack)
{
    struct Case
    {
        int value;
        int id;
        const char* text;
    };
    // Value 20 gives id 21. Value 21 would be id 22, a gap, so the lookup answers 0; -1 and 95
    // fall off the two ends and answer 0 as well.
    const Case cases[] = {
        { 0, 1, "Off / None" },
        { 20, 21, "Arp Invert" },
        { 21, 0, nullptr },
        { 34, 0, nullptr },
        { 35, 0, nullptr },
        { 36, 37, "LFO1 KB Track" },
        { 40, 41, "Mod1 Pitch Dest " },
        { 45, 0, nullptr },
        { 46, 0, nullptr },
        { 92, 0, nullptr },
        { 93, 94, "Ratchet Count" },
        { 94, 95, "Mod Wheel" },
        { 95, 0, nullptr },
        { -1, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (seq::modDestinationIdForValue (c.value), c.id);
        // A gap has no text, so the way back from text to value is tried only for real items.
        if (c.text != nullptr)
        {
            EXPECT_EQ (seq::modDestinationValueForText (c.text), c.value);
        }
    }
    EXPECT_EQ (seq::modDestinationValueForText ("Mod1 Pitch Dest"), -1) << "the blank belongs to the text";
    EXPECT_EQ (seq::modDestinationValueForText ("Mod2 Pitch Dest "), -1);
    EXPECT_EQ (seq::modDestinationValueForText ("filter drive"), -1);
    EXPECT_EQ (seq::modDestinationValueForText ({}), -1);
}

namespace
{
SysexReader::CArpeg knownSequence()
{
    SysexReader::CArpeg sequence;
    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        auto& step = sequence.steps[s];
        // 126 and 3 lie close to the ends of the note range, so a shift of up to an octave runs
        // into the limits 127 and 0.
        step.note = (juce::uint16) (s % 2 == 0 ? 126 : 3);
        // 60 to 69 stays far from both limits, so note2 shows the random offset uncut.
        step.note2 = (juce::uint16) (60 + s % 10);
        step.vel = 64;
        step.mod = 128;
        sequence.SetSkipBit ((unsigned short) s, s % 3 == 0);
    }
    // 10 and 20 match no bound of the ranges tried below, so a randomizer that stored its range
    // here would be noticed.
    sequence.firstStep = 10;
    sequence.lastStep = 20;
    return sequence;
}
} // namespace

TEST (Randomize, ChangesOnlyTheRangeAndKeepsNotesAndSkipFlags)
{
    struct Range
    {
        int first, last;
    };
    // The whole sequence, the last step alone, a stretch in the middle and the first step alone.
    for (const auto range : { Range { 0, 63 }, Range { 63, 63 }, Range { 5, 9 }, Range { 0, 0 } })
    {
        SCOPED_TRACE (juce::String (range.first) + ".." + juce::String (range.last));
        for (juce::int64 seed = 1; seed <= 40; ++seed)
        {
            const auto before = knownSequence();
            auto after = before;
            juce::Random random (seed);
            seq::randomizeSteps (after, range.first, range.last, random);

            EXPECT_EQ (after.firstStep, before.firstStep);
            EXPECT_EQ (after.lastStep, before.lastStep);
            for (int s = 0; s < SysexReader::numSteps; ++s)
            {
                const auto& a = after.steps[s];
                const auto& b = before.steps[s];
                EXPECT_EQ (a.skip, b.skip) << "step " << s;
                if (s < range.first || s > range.last)
                {
                    EXPECT_TRUE (a == b) << "step " << s << " lies outside the range";
                    continue;
                }
                // The offset runs from -12 to +11. From 126 that gives 114 to 137, cut to 127;
                // from 3 it gives -9, cut to 0, up to 14.
                const auto low = b.note == 126 ? 114 : 0;
                const auto high = b.note == 126 ? 127 : 14;
                EXPECT_GE ((int) a.note, low);
                EXPECT_LE ((int) a.note, high);
                EXPECT_GE ((int) a.note2, (int) b.note2 - 12);
                EXPECT_LE ((int) a.note2, (int) b.note2 + 11);
                EXPECT_LE (a.vel, 127);
                EXPECT_LE (a.mod, 255);
                EXPECT_LE (a.rest, 1);
                EXPECT_LE (a.tie, 1);
                EXPECT_LE (a.ratchet, 1);
            }
        }
    }
}

TEST (Randomize, ModulationGoesBothWaysAndTheSameSeedRepeats)
{
    bool sawNegative = false, sawPositive = false;
    std::set<int> offsets;
    for (juce::int64 seed = 1; seed <= 50; ++seed)
    {
        auto sequence = knownSequence();
        juce::Random random (seed);
        seq::randomizeSteps (sequence, 0, 63, random);
        for (int s = 0; s < SysexReader::numSteps; ++s)
        {
            sawNegative = sawNegative || sequence.steps[s].mod < 128;
            sawPositive = sawPositive || sequence.steps[s].mod > 128;
            // knownSequence gave step s the note 60 + s % 10, so subtracting it leaves the offset
            // that was drawn.
            offsets.insert ((int) sequence.steps[s].note2 - (60 + s % 10));
        }
    }
    EXPECT_TRUE (sawNegative);
    EXPECT_TRUE (sawPositive) << "128 is no modulation: randomized modulation must reach above it";
    EXPECT_EQ (*offsets.rbegin(), 11);
    EXPECT_GE (*offsets.begin(), -12);
    // -12 to 11 is 24 possible offsets. The 50 seeds times 64 steps make 3200 draws, and the bound
    // still lets one offset be missed.
    EXPECT_GE (offsets.size(), 23u);

    auto a = knownSequence(), b = knownSequence();
    juce::Random ra (7), rb (7);
    seq::randomizeSteps (a, 0, 63, ra);
    seq::randomizeSteps (b, 0, 63, rb);
    EXPECT_TRUE (a == b);
}

TEST (Randomize, ARangeOutsideTheSequenceIsLimited)
{
    auto sequence = knownSequence();
    juce::Random random (3);
    const auto before = sequence;
    seq::randomizeSteps (sequence, -5, 200, random); // the sanitizers watch that nothing beyond the 64 steps is written
    EXPECT_EQ (sequence.firstStep, before.firstStep);
    EXPECT_EQ (sequence.lastStep, before.lastStep);
}
