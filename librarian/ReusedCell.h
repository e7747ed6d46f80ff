#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The component a table shows in a cell: the one the table hands back when it is already of the kind wanted, else
// a new one made for the owner (the one handed back deleted), set to its row and column either way.
template <typename Cell, typename Owner>
Cell* reuseCell (juce::Component* existing, Owner& owner, int row, int column)
{
    auto* cell = dynamic_cast<Cell*> (existing);

    if (cell == nullptr)
    {
        delete existing;
        cell = new Cell (owner);
    }

    cell->setRowAndColumn (row, column);
    return cell;
}
