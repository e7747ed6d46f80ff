/*
 * Pairs dragged rows with consecutive target rows, then rejects the whole drop if any kept target
 * is itself moved.
 */
#include "SlotSwap.h"

namespace dizoda::slotswap
{
Plan plan (const juce::Array<int>& sourceRows, int dropRow, int numRows)
{
    Plan result;

    for (int k = 0; k < sourceRows.size(); ++k)
    {
        const int s = sourceRows[k], d = dropRow + k;

        if (juce::isPositiveAndBelow (s, numRows) && juce::isPositiveAndBelow (d, numRows))
            result.pairs.add ({ s, d });
    }

    // Rows 4 and 5 dropped on 5 give 4-5 and 5-6; row 5 is in both, so refused.
    for (const auto& a : result.pairs)
    {
        for (const auto& b : result.pairs)
        {
            if (a.destination == b.source)
            {
                result.refused = true;
                result.pairs.clear();
                return result;
            }
        }
    }

    return result;
}
} // namespace dizoda::slotswap
