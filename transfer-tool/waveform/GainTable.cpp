/*
 * Expands a few fixed rows into the full gain table by interpolating their logarithms, then hands
 * out a pointer to it. build() works in three passes: secants between rows, a slope at each row,
 * and a cubic for each index. gainTable() runs it once and keeps the result.
 */
#include "GainTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zq
{
namespace
{
    struct Row
    {
        int index;
        double gain;
    };

    // Indices must rise strictly, since their gaps are divisors, and gains must be positive for
    // the logarithm.
    constexpr Row rows[] = {
        { 0, 0.866444 },
        { 64, 0.873608 },
        { 128, 0.895491 },
        { 256, 0.98921 },
        { 384, 1.170145 },
        { 512, 1.487171 },
        { 640, 2.041122 },
        { 768, 3.047923 },
        { 896, 5.005748 },
        { 960, 6.679657 },
        { 1000, 8.122127 },
        { 1022, 9.092629 },
        { 1023, 9.14025 },
    };
    constexpr int rowCount = (int) (sizeof (rows) / sizeof (rows[0]));

    std::array<double, gainTableSize> build()
    {
        double x[rowCount], y[rowCount], slope[rowCount], secant[rowCount - 1];
        for (int i = 0; i < rowCount; ++i)
        {
            x[i] = rows[i].index;
            y[i] = std::log (rows[i].gain);
        }
        for (int i = 0; i < rowCount - 1; ++i)
            secant[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);

        // Fritsch-Carlson: weighted harmonic mean of neighbouring secants inside, one-sided at the ends.
        slope[0] = secant[0];
        slope[rowCount - 1] = secant[rowCount - 2];
        for (int i = 1; i < rowCount - 1; ++i)
        {
            const double a = secant[i - 1], b = secant[i];
            // Secants of opposite sign, or a flat one, get slope zero so that the curve does not
            // overshoot the row.
            if (a * b <= 0.0)
            {
                slope[i] = 0.0;
                continue;
            }
            const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
            // At row 128 the gaps are 64 and 128, so the weights are 320 and 256; equal gaps give
            // the plain harmonic mean.
            const double w1 = 2.0 * h1 + h0, w2 = h1 + 2.0 * h0;
            slope[i] = (w1 + w2) / (w1 / a + w2 / b);
        }

        std::array<double, gainTableSize> table {};
        int segment = 0;
        for (int i = 0; i < gainTableSize; ++i)
        {
            // A row's own index still belongs to the segment on its left: 64 gives t = 1 in
            // segment 0, and 65 gives t = 1/64 in segment 1.
            while (segment < rowCount - 2 && i > rows[segment + 1].index)
                ++segment;
            const double h = x[segment + 1] - x[segment];
            const double t = (i - x[segment]) / h;
            const double t2 = t * t, t3 = t2 * t;
            const double value = (2 * t3 - 3 * t2 + 1) * y[segment] + (t3 - 2 * t2 + t) * h * slope[segment]
                                 + (-2 * t3 + 3 * t2) * y[segment + 1] + (t3 - t2) * h * slope[segment + 1];
            table[(std::size_t) i] = std::exp (value);
        }
        // Taking the logarithm and back can round, so the rows are written again exactly.
        for (const auto& r : rows)
            table[(std::size_t) r.index] = r.gain;
        return table;
    }
} // namespace

const double* gainTable()
{
    // The static table keeps the returned pointer valid after the call.
    static const auto table = build();
    return table.data();
}
} // namespace zq
