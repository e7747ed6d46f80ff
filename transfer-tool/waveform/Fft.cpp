/*
 * Computes transforms in place on separate real and imaginary arrays, using sine and cosine tables
 * that init() must build first. transform() sends powers of two straight to radix2() and turns
 * other lengths into a convolution made of three radix2() calls. The transforms are const and only
 * read the tables, and a refused length leaves the arrays unchanged.
 */
#include "Fft.h"

#include <cmath>

namespace zq
{
bool isPowerOfTwo (int n) { return n > 0 && (n & (n - 1)) == 0; }

int Fft::init (int limit, int flags)
{
    if (limit < 1)
        return notAllowed;
    const bool any = (flags & anyLength) != 0;
    int size = 0;
    if (any)
    {
        // Other lengths need a convolution of up to twice the next power of two: limit 1000 gives
        // p = 1024 and a table for 2048.
        int p = 1;
        while (p < limit)
            p <<= 1;
        size = 2 * p;
    }
    else
    {
        if (! isPowerOfTwo (limit))
            return notAllowed;
        size = limit;
    }
    sines.assign ((std::size_t) size / 2 + 1, 0.0);
    cosines.assign ((std::size_t) size / 2 + 1, 0.0);
    // Half a turn is enough, since radix2() uses indices below size / 2.
    for (int j = 0; j < size / 2; ++j)
    {
        const double angle = -2.0 * M_PI * j / size;
        sines[(std::size_t) j] = std::sin (angle);
        cosines[(std::size_t) j] = std::cos (angle);
    }
    tableSize = size;
    largest = limit;
    allowAnyLength = any;
    return ok;
}

int Fft::radix2 (double* re, double* im, int n, int flags) const
{
    if (! isPowerOfTwo (n) || n > tableSize)
        return notAllowed;
    const bool inv = (flags & inverse) != 0;

    // Puts the elements in bit-reversed order, with j as the reverse of i. For n = 8, i = 1 gives
    // j = 4 and they swap; at i = 4, j is 1 and i < j stops them from swapping back.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int length = 2; length <= n; length <<= 1)
    {
        const int half = length / 2;
        // Shorter transforms step through the same table: length 8 in a table for 32768 uses every
        // 4096th entry.
        const int stride = tableSize / length;
        for (int start = 0; start < n; start += length)
        {
            for (int k = 0; k < half; ++k)
            {
                const double wr = cosines[(std::size_t) (k * stride)];
                // The inverse turns the other way, so the sine changes sign.
                const double wi = inv ? -sines[(std::size_t) (k * stride)] : sines[(std::size_t) (k * stride)];
                const int a = start + k, b = a + half;
                const double tr = re[b] * wr - im[b] * wi;
                const double ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }

    if (inv)
        for (int i = 0; i < n; ++i)
        {
            re[i] /= n;
            im[i] /= n;
        }
    return ok;
}

int Fft::transform (double* re, double* im, int n, int flags) const
{
    if (n < 1)
        return ok;
    if (n > largest)
        return tooLong;
    if (isPowerOfTwo (n))
        return radix2 (re, im, n, flags);
    if (! allowAnyLength)
        return notAllowed;

    // Bluestein: X[k] = conj(c_k) sum_t (x_t conj(c_t)) c_(k-t), with the chirp c_k = e^(i pi k^2 / n).
    // The inverse is the conjugate of the forward transform of the conjugate, scaled by 1/n.
    const bool inv = (flags & inverse) != 0;
    // Finds the first power of two above n and doubles it, leaving room for the 2n - 1 terms of
    // the convolution without wrap-around. For n = 1000 that is 2048.
    int m = 1;
    while ((1 << m) <= n)
        ++m;
    const int size = 1 << (m + 1);
    if (size > tableSize)
        return tooLong;

    std::vector<double> chirpRe ((std::size_t) n), chirpIm ((std::size_t) n);
    for (int k = 0; k < n; ++k)
    {
        // The chirp repeats when k squared grows by 2n, so the remainder keeps the angle small and
        // exact. For n = 5, k = 4, 16 becomes 6. The 64-bit product avoids overflow.
        const long long k2 = ((long long) k * k) % (2LL * n);
        const double angle = M_PI * (double) k2 / n;
        chirpRe[(std::size_t) k] = std::cos (angle);
        chirpIm[(std::size_t) k] = std::sin (angle);
    }

    std::vector<double> aRe ((std::size_t) size, 0.0), aIm ((std::size_t) size, 0.0);
    std::vector<double> bRe ((std::size_t) size, 0.0), bIm ((std::size_t) size, 0.0);
    for (int t = 0; t < n; ++t)
    {
        const double xr = re[t], xi = inv ? -im[t] : im[t];
        const double cr = chirpRe[(std::size_t) t], ci = -chirpIm[(std::size_t) t];
        aRe[(std::size_t) t] = xr * cr - xi * ci;
        aIm[(std::size_t) t] = xr * ci + xi * cr;
    }
    bRe[0] = chirpRe[0];
    bIm[0] = chirpIm[0];
    for (int k = 1; k < n; ++k)
    {
        // Negative differences k - t wrap to the end of the array; the chirp is even, so both
        // places hold the same value.
        bRe[(std::size_t) k] = bRe[(std::size_t) (size - k)] = chirpRe[(std::size_t) k];
        bIm[(std::size_t) k] = bIm[(std::size_t) (size - k)] = chirpIm[(std::size_t) k];
    }
    radix2 (aRe.data(), aIm.data(), size, 0);
    radix2 (bRe.data(), bIm.data(), size, 0);
    for (std::size_t i = 0; i < (std::size_t) size; ++i)
    {
        const double r = aRe[i] * bRe[i] - aIm[i] * bIm[i];
        const double im2 = aRe[i] * bIm[i] + aIm[i] * bRe[i];
        aRe[i] = r;
        aIm[i] = im2;
    }
    // This inverse already divides by size, so the convolution needs no further scaling.
    radix2 (aRe.data(), aIm.data(), size, inverse);

    for (int k = 0; k < n; ++k)
    {
        const double cr = chirpRe[(std::size_t) k], ci = -chirpIm[(std::size_t) k];
        double xr = aRe[(std::size_t) k] * cr - aIm[(std::size_t) k] * ci;
        double xi = aRe[(std::size_t) k] * ci + aIm[(std::size_t) k] * cr;
        if (inv)
        {
            // Second half of the conjugation trick: the input was conjugated above, the output is
            // conjugated and scaled here.
            xr /= n;
            xi = -xi / n;
        }
        re[k] = xr;
        im[k] = xi;
    }
    return ok;
}

Fft& sharedFft()
{
    // Built once, on first use. Calling init() on it again would change the tables for every user.
    static Fft fft = []
    {
        Fft f;
        f.init (16384, Fft::anyLength);
        return f;
    }();
    return fft;
}
} // namespace zq
