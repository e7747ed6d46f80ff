/*
 * Checks how the instances that share one InstanceCounters settle which of them is active.
 * countNewInstance hands out the numbers, uncountInstance takes an instance out and frees the
 * active number if that instance held it, and decideOnEditorOpening tells whether the opening
 * instance becomes active and which number holds afterwards. Where another decision follows, the
 * tests first store that number in the counters themselves.
 */
#include <InstanceArbitration.h>
#include <gtest/gtest.h>

using namespace dizoda;

TEST (InstanceArbitration, NumbersAreGivenInOrderAndNeverReused)
{
    InstanceCounters c;
    EXPECT_EQ (countNewInstance (c), 1);
    EXPECT_EQ (countNewInstance (c), 2);
    uncountInstance (c, 1);
    EXPECT_EQ (countNewInstance (c), 3);
    EXPECT_EQ (c.howMuchInstances, 2);
    EXPECT_EQ (c.instancesCounter, 3);
}

TEST (InstanceArbitration, OnlyTheHolderFreesTheActiveNumber)
{
    InstanceCounters c;
    countNewInstance (c);
    countNewInstance (c);
    c.activeInstanceID = 2;

    uncountInstance (c, 1);
    EXPECT_EQ (c.activeInstanceID, 2);
    uncountInstance (c, 2);
    EXPECT_EQ (c.activeInstanceID, -1);
}

TEST (InstanceArbitration, EditorOpeningTable)
{
    struct Case
    {
        const char* what;
        // me is the number of the instance whose editor opens; activeNumber is -1 when nobody
        // holds it.
        int alive, activeNumber, me;
        bool restored;
        bool expectActive;
        int expectNumber;
    };

    // A lone instance takes the number even from a holder that is gone, as instance 6 does from 5.
    // With two alive, a held number stays with its holder, whatever the restored flag says.
    const Case cases[] = {
        { "lone instance takes the number", 1, -1, 1, false, true, 1 },
        { "lone instance keeps its number", 1, 1, 1, true, true, 1 },
        { "lone instance takes a stale number", 1, 5, 6, false, true, 6 },
        { "second instance while the first holds the number", 2, 1, 2, false, false, 1 },
        { "second instance with a restored preset, number held elsewhere", 2, 1, 2, true, false, 1 },
        { "second instance when nobody holds the number", 2, -1, 2, false, true, 2 },
        { "holder reopens its editor", 2, 1, 1, true, true, 1 },
        { "holder reopens before its first editor set the restored flag", 2, 1, 1, false, true, 1 },
        { "third instance after the holder was deleted", 2, -1, 3, false, true, 3 },
    };

    for (const auto& c : cases)
    {
        InstanceCounters counters;
        counters.howMuchInstances = c.alive;
        // Higher than the numbers in the table, as if they had all been given out already.
        counters.instancesCounter = 10;
        counters.activeInstanceID = c.activeNumber;

        const auto d = decideOnEditorOpening (counters, c.me, c.restored);
        EXPECT_EQ (d.active, c.expectActive) << c.what;
        EXPECT_EQ (d.activeInstanceID, c.expectNumber) << c.what;
    }
}

TEST (InstanceArbitration, InactiveInstanceBecomesActiveWhenNobodyHoldsTheNumber)
{
    // A and B; A's editor opens first, B goes inactive. A is deleted: B's next editor takes the number and may talk
    // to the instrument again, and a later instance C goes inactive.
    InstanceCounters c;
    const int a = countNewInstance (c);
    const int b = countNewInstance (c);

    auto d = decideOnEditorOpening (c, a, false);
    c.activeInstanceID = d.activeInstanceID;
    EXPECT_TRUE (d.active);

    d = decideOnEditorOpening (c, b, false);
    c.activeInstanceID = d.activeInstanceID;
    EXPECT_FALSE (d.active);

    uncountInstance (c, a);
    d = decideOnEditorOpening (c, b, false);
    c.activeInstanceID = d.activeInstanceID;
    EXPECT_TRUE (d.active);
    EXPECT_EQ (c.activeInstanceID, b);

    // Gets number 3, since 1 and 2 went to a and b. Instance b holds the active number now, so
    // this one stays inactive.
    const int third = countNewInstance (c);
    d = decideOnEditorOpening (c, third, false);
    EXPECT_FALSE (d.active);
}
