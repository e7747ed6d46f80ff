#pragma once

#include <juce_core/juce_core.h>

/** Plans moving hardware-bank rows by drag and drop: the dragged rows s(0), s(1), ... dropped on row r trade
    places with rows r, r + 1, ... Pairs whose destination lies outside the list take no part. A drop where a
    destination row is also one of the moved rows is refused: such a chain of swaps would write a preset over
    another before it is read, and one preset would be lost (rows 2 and 30 dropped on 30). */
namespace dizoda::slotswap
{
struct Pair
{
    int source = -1, destination = -1;
    bool operator== (const Pair& o) const noexcept { return source == o.source && destination == o.destination; }
};

struct Plan
{
    bool refused = false;
    juce::Array<Pair> pairs;
};

Plan plan (const juce::Array<int>& sourceRows, int dropRow, int numRows);
} // namespace dizoda::slotswap
