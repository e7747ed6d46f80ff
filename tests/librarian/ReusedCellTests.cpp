/*
 * Offers reuseCell nothing, a fitting cell and two unfit components in turn, and checks which
 * object comes back. Cells built on Counted report their making and deletion to an Owner, so a
 * deletion shows without touching the deleted object. The Owner outlives the cases, so its counts
 * are compared as differences around the call.
 */
#include "ReusedCell.h"

#include <gtest/gtest.h>

namespace
{
struct Owner
{
    int cellsMade = 0;
    int cellsGone = 0;
};

struct Counted : juce::Component
{
    explicit Counted (Owner& o) : owner (o) { ++owner.cellsMade; }
    ~Counted() override { ++owner.cellsGone; }
    Owner& owner;
};

struct Cell : Counted
{
    using Counted::Counted;
    void setRowAndColumn (int r, int c)
    {
        row = r;
        column = c;
    }
    int row = -1, column = -1;
};

struct OtherCell : Counted
{
    using Counted::Counted;
};
} // namespace

// The tables' cell reuse: a cell of the kind wanted is kept, anything else is deleted and replaced, and the cell
// handed back is always set to the row and column asked for.
TEST (ReusedCell, KeepsACellOfTheKindWantedAndReplacesAnyOther)
{
    Owner owner;
    struct Case
    {
        const char* offered;
        bool kept;
    };
    for (auto c : { Case { "none", false }, Case { "same kind", true }, Case { "other kind", false }, Case { "plain component", false } })
    {
        SCOPED_TRACE (c.offered);
        const juce::String offered (c.offered);
        juce::Component* existing = nullptr;
        if (offered == "same kind")
            existing = new Cell (owner);
        else if (offered == "other kind")
            existing = new OtherCell (owner);
        else if (offered == "plain component")
            existing = new juce::Component();
        // Taken after the offered cell is built, so that cell's own making does not count as one
        // made by the call.
        const auto made = owner.cellsMade, gone = owner.cellsGone;

        // This takes ownership of the result; existing is then either this cell or already
        // deleted.
        std::unique_ptr<Cell> cell (reuseCell<Cell> (existing, owner, 7, 2));

        ASSERT_NE (cell, nullptr);
        EXPECT_EQ (cell.get() == existing, c.kept);
        EXPECT_EQ (owner.cellsMade - made, c.kept ? 0 : 1) << "a new cell only where none fits";
        // The plain component has no Owner to report to, so its case expects 0.
        EXPECT_EQ (owner.cellsGone - gone, offered == "other kind" ? 1 : 0) << "the unfit cell is deleted";
        EXPECT_EQ (&cell->owner, &owner);
        EXPECT_EQ (cell->row, 7);
        EXPECT_EQ (cell->column, 2);
    }
}
