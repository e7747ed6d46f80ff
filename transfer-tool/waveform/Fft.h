#pragma once

#include <vector>

namespace zq
{
// Discrete Fourier transforms of any length up to a limit: radix 2 for powers of two, Bluestein's chirp-z
// algorithm for the others. Flags of the transforms: bit 0 set is the inverse, x[t] = (1/n) sum X[k] e^(+2 pi i kt/n);
// clear is the forward transform, unscaled.
class Fft
{
public:
    static constexpr int inverse = 1;
    static constexpr int anyLength = 2; // init flag: lengths that are not powers of two are allowed

    enum Result
    {
        ok = 0,
        tooLong = 2,
        notAllowed = 3
    };

    // Builds the sine and cosine tables for lengths up to `limit`.
    int init (int limit, int flags);

    int radix2 (double* re, double* im, int n, int flags) const;
    int transform (double* re, double* im, int n, int flags) const;

    int tableLength() const { return tableSize; }

private:
    int tableSize = 0;
    int largest = 0;
    bool allowAnyLength = false;
    std::vector<double> sines, cosines;
};

bool isPowerOfTwo (int n);

// The transforms the application initialises at start (lengths up to 16384, any length allowed).
Fft& sharedFft();
} // namespace zq
