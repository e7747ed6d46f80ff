#pragma once

namespace zq
{
// The gain table of the waveform builder: 1024 values rising smoothly and monotonically with the index. Index i
// stands for the frequency i/2048 of the sampling rate of the level that uses it; entries 0 to 1022 weight
// harmonics, entry 1023 normalises the spectrum.
//
// Rule: the table is fixed at thirteen rows (0, 64, 128, 256, 384, 512, 640, 768, 896, 960, 1000, 1022, 1023).
// Every other entry is the exponential of a monotone piecewise-cubic Hermite interpolation (Fritsch-Carlson
// slopes) of the natural logarithm of those rows over the index. So the rows come out exactly, the table rises
// monotonically between them, and it is smooth (continuous with a continuous first derivative) everywhere.
constexpr int gainTableSize = 1024;

const double* gainTable();
} // namespace zq
