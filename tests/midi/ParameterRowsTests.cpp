// The parameter table as the MIDI link reads it.
#include "ParameterRows.h"
#include "SendingSuppression.h"

#include <gtest/gtest.h>

#include <thread>

TEST (ParameterRows, StepSizesOfTheTable)
{
    struct Case
    {
        const char* text;
        double step;
    };

    // A quotient is cut down to a whole number: 128/3 is 42.67 and gives 42, 128/25 is 5.12 and
    // gives 5. A plain number keeps its fraction, with a comma as the decimal sign, and a division
    // by zero gives 0.
    const Case cases[] = { { "128/3", 42 }, { "128/6", 21 }, { "128/7", 18 }, { "128/4", 32 }, { "128/5", 25 }, { "128/25", 5 }, { "64", 64 }, { "1", 1 }, { "0,5", 0.5 }, { "3/0", 0 } };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (ParameterRows::parseStepSize (c.text), c.step) << c.text;
}

TEST (ParameterRows, LookupsByNrpnDescriptionAndField)
{
    const auto& rows = ParameterRows::get();
    // The row numbers below depend on this count: the last row is 195, so find (196) has to give
    // null.
    ASSERT_EQ (rows.size(), 196);

    EXPECT_EQ (rows.findByNrpn (3, 115), 98); // Filter Cutoff
    EXPECT_EQ (rows.findByNrpn (6, 33), 194); // BankNum
    EXPECT_EQ (rows.findByNrpn (0, 0), -1); // the rows without NRPN numbers are not NRPN 0/0
    EXPECT_EQ (rows.findByNrpn (200, 1), -1);
    EXPECT_EQ (rows.findByDescription ("Glide Type"), 18);
    EXPECT_EQ (rows.findByDescription ("Nothing"), -1);
    EXPECT_EQ (rows.firstRowForField (125), 98);
    EXPECT_EQ (rows.firstRowForField (179), 187);
    EXPECT_EQ (rows.firstRowForField (-1), -1);

    const auto* glide = rows.find (18);
    ASSERT_NE (glide, nullptr);
    EXPECT_EQ (glide->type, ParameterRow::Type::stepped);
    EXPECT_DOUBLE_EQ (glide->stepSize, 42.0);
    EXPECT_TRUE (glide->labelIsList);
    // Row 187 was found above through its field 179; without an NRPN number that is a way to reach
    // it which findByNrpn cannot offer.
    EXPECT_FALSE (rows.find (187)->hasNrpn);
    EXPECT_EQ (rows.find (196), nullptr);
}

TEST (ParameterRows, LabelItemsAreTheTrimmedTextsBetweenBars)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> items;
    };

    // Bars work in pairs, one opening and one closing. Splitting at every bar would turn the blank
    // between "|Off|" and "|On|" into an item of its own.
    const Case cases[] = {
        { "|Off| |On|", { "Off", "On" } },
        { "|      UP| |    DOWN|", { "UP", "DOWN" } }, // padded display texts
        { "|S & H| |F EG/PGM Src|", { "S & H", "F EG/PGM Src" } }, // inner blanks stay inside one item
        { "|16'| |8'|", { "16'", "8'" } },
        { "|only|", { "only" } },
        { "", {} },
        { "no bars", {} },
        { "|open", {} }, // an unclosed bar gives no item
    };

    for (const auto& c : cases)
    {
        const auto items = ParameterRows::parseLabelItems (c.label);
        // Stops here on a wrong count, since the loop indexes the expected items by the parsed
        // size.
        ASSERT_EQ (items.size(), (int) c.items.size()) << c.label;
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ (items[i], juce::String (c.items[(size_t) i])) << c.label;
    }

    EXPECT_EQ (ParameterRows::get().find (78)->labelItems, juce::StringArray ({ "16'", "8'", "4'", "2'" })); // Osc1 Octave
}

// Scopes nest, and each must put back the state it found. If the end of the inner scope simply
// cleared the flag, the check after it would fail while the outer scope still holds.
TEST (SendingSuppression, HoldsOnItsOwnThreadOnly)
{
    EXPECT_FALSE (dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread());
    {
        const dizoda::ScopedSendingSuppressed outer;
        EXPECT_TRUE (dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread());

        // Starts as true so that the check passes only if the thread really ran and read its own
        // state; the join comes before the value is read.
        bool otherThread = true;
        std::thread ([&]
                     { otherThread = dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread(); })
            .join();
        EXPECT_FALSE (otherThread);

        {
            // With false the scope lifts the suppression for its duration instead of setting it.
            const dizoda::ScopedSendingSuppressed echo (false);
            EXPECT_FALSE (dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread());
        }
        EXPECT_TRUE (dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread());
    }
    EXPECT_FALSE (dizoda::ScopedSendingSuppressed::isSuppressedOnThisThread());
}
