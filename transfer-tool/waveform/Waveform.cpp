/*
 * Turns an audio loop into a complete SysEx waveform dump. waveform_make_dump() checks the
 * arguments, reads the samples and frames the result; between those steps waveform_build() runs
 * waveform_levels(), waveform_table() and pack_7in8() in turn. The levels are made in the
 * frequency domain, by cutting one normalised spectrum to ever fewer harmonics and transforming
 * each cut back. The byte counts of the stages depend on one another, so a change to one size
 * affects the others.
 */
#include "Waveform.h"

#include "Fft.h"
#include "GainTable.h"

#include <algorithm>
#include <cmath>
#include <core/AudioFile.h>

namespace zq
{
std::size_t pack_7in8 (const std::uint8_t* source, std::uint8_t* out, std::size_t count)
{
    std::size_t written = 0;
    std::size_t i = 0;
    // Ends after the first group shorter than seven. When count is a multiple of 7 that group is
    // empty and adds one zero byte, so 6132 bytes become 876 * 8 + 1 = 7009.
    for (;;)
    {
        const std::size_t group = std::min<std::size_t> (7, count - i);
        std::uint8_t top = 0;
        for (std::size_t j = 0; j < group; ++j)
            top |= (std::uint8_t) (((source[i + j] >> 7) & 1) << (6 - j));
        out[written++] = top;
        for (std::size_t j = 0; j < group; ++j)
            out[written++] = source[i + j] & 0x7f;
        i += group;
        if (group < 7)
            break;
    }
    return written;
}

WaveformLevels waveform_levels (const double* samples, int count)
{
    const Fft& fft = sharedFft();
    const double* gain = gainTable();
    const int n = std::max (count, 1);

    // 1. Remove the mean; 2. the spectrum of the loop.
    std::vector<double> xr ((std::size_t) n, 0.0), xi ((std::size_t) n, 0.0);
    double mean = 0.0;
    for (int t = 0; t < count; ++t)
        mean += samples[t];
    mean = count > 0 ? mean / count : 0.0;
    for (int t = 0; t < count; ++t)
        xr[(std::size_t) t] = samples[t] - mean;
    fft.transform (xr.data(), xi.data(), n, 0);

    // 3. Fold into 1024 bins: the lowest h bins and the highest h bins (the negative frequencies).
    std::vector<double> sr (1024, 0.0), si (1024, 0.0);
    // A loop of 600 has h = 300: bins 0 to 299 stay and 300 to 599 move to 724 to 1023, which
    // stretches one cycle of the loop over 1024 points. From 1024 samples up, the middle bins are
    // dropped.
    const int h = n > 1023 ? 512 : n / 2;
    for (int k = 0; k < h; ++k)
    {
        sr[(std::size_t) k] = xr[(std::size_t) k];
        si[(std::size_t) k] = xi[(std::size_t) k];
        sr[(std::size_t) (1024 - h + k)] = xr[(std::size_t) (n - h + k)];
        si[(std::size_t) (1024 - h + k)] = xi[(std::size_t) (n - h + k)];
    }
    // Bin 512 has no partner of opposite frequency within the folded spectrum.
    sr[512] = si[512] = 0.0;

    // 4. Taper the top of the band.
    for (int j = 351; j <= 511; ++j)
    {
        // Falls from 1 at bin 351 through 0.25 at bin 432 to almost nothing at 511. Mirrored bins
        // get the same factor, so the taper does not disturb their symmetry.
        const double f = std::pow (1.0 - (j - 351) / 162.0, 2.0);
        sr[(std::size_t) j] *= f;
        si[(std::size_t) j] *= f;
        sr[(std::size_t) (1024 - j)] *= f;
        si[(std::size_t) (1024 - j)] *= f;
    }

    // 5. Normalise so that the loudest point of the band-limited loop is 1 / gain[1023].
    {
        // Works on copies, because the transform overwrites its input and the spectrum is still
        // needed. The peak carries the unscaled spectrum's factor too, so dividing by it removes
        // the dependence on loop length.
        std::vector<double> cr = sr, ci = si;
        fft.transform (cr.data(), ci.data(), 1024, Fft::inverse);
        double peak = 0.0;
        for (const double v : cr)
            peak = std::max (peak, std::abs (v));
        // A silent loop would otherwise divide by zero or blow up rounding noise.
        if (peak < std::ldexp (1.0, -16))
            peak = 1.0;
        const double scale = 1.0 / (peak * gain[1023]);
        for (std::size_t k = 0; k < 1024; ++k)
        {
            sr[k] *= scale;
            si[k] *= scale;
        }
    }

    // 6. Nine levels of 1024 down to 4 points, full band and half band.
    WaveformLevels levels;
    for (int level = 0; level <= 8; ++level)
    {
        const int m = 1024 >> level;
        // m * g is 2048 at each level, so k * g reads the gain at the harmonic's place relative to
        // that level's rate. The highest index used is 511 * 2 = 1022.
        const int g = 2 << level;
        for (const bool halfBand : { false, true })
        {
            const int keep = halfBand ? m / 4 : m / 2;
            std::vector<double> tr ((std::size_t) m, 0.0), ti ((std::size_t) m, 0.0);
            for (int k = 0; k < keep; ++k)
            {
                tr[(std::size_t) k] = gain[k * g] * sr[(std::size_t) k];
                ti[(std::size_t) k] = gain[k * g] * si[(std::size_t) k];
            }
            // Negative frequencies go to the end of the shorter array. Starting at 1 avoids
            // writing bin 0 to index m, outside the array.
            for (int l = 1; l < keep; ++l)
            {
                tr[(std::size_t) (m - l)] = gain[l * g] * sr[(std::size_t) (1024 - l)];
                ti[(std::size_t) (m - l)] = gain[l * g] * si[(std::size_t) (1024 - l)];
            }
            fft.transform (tr.data(), ti.data(), m, Fft::inverse);
            auto& target = halfBand ? levels.half : levels.full;
            for (int t = 0; t < m; ++t)
                target.push_back (tr[(std::size_t) t] * 2.0 / g);
        }
    }
    return levels;
}

std::vector<std::uint8_t> waveform_table (const WaveformLevels& levels)
{
    // F: D1..D8 (the half-band levels without D0) and two zeros.
    std::vector<double> f (levels.half.begin() + 1024, levels.half.end());
    // The two zeros bring 1020 values to 1022, one for each pair of full-band values.
    f.push_back (0.0);
    f.push_back (0.0);
    const auto stored = [] (double v)
    {
        // Truncates towards zero, so 0.5 gives 16383, and clamps before the cast so that loud
        // peaks saturate instead of wrapping.
        const double scaled = std::trunc (v * 32767.0);
        return (std::uint16_t) (std::int16_t) std::clamp (scaled, -32768.0, 32767.0);
    };
    std::vector<std::uint8_t> table;
    table.reserve (waveformTableBytes);
    for (std::size_t g = 0; g < 1022; ++g)
    {
        const auto a = stored (levels.full[2 * g]);
        const auto b = stored (levels.full[2 * g + 1]);
        const auto c = stored (f[g]);
        // The half-band value is split around the second full-band one: a = 0x1234, b = 0x5678, c
        // = 0x9abc gives 12 34 9a 56 78 bc.
        table.push_back ((std::uint8_t) (a >> 8));
        table.push_back ((std::uint8_t) (a & 0xff));
        table.push_back ((std::uint8_t) (c >> 8));
        table.push_back ((std::uint8_t) (b >> 8));
        table.push_back ((std::uint8_t) (b & 0xff));
        table.push_back ((std::uint8_t) (c & 0xff));
    }
    return table;
}

void waveform_build (const double* samples, std::uint8_t* out, int count)
{
    const auto table = waveform_table (waveform_levels (samples, count));
    pack_7in8 (table.data(), out, table.size());
}

bool waveform_make_dump (const std::uint8_t* data,
                         std::size_t size,
                         std::uint32_t start,
                         std::uint32_t count,
                         int stereoMode,
                         int slot,
                         std::uint32_t name,
                         std::vector<std::uint8_t>& out,
                         std::string* error)
{
    const auto fail = [error] (const char* why)
    {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (slot < 0 || slot > waveformMaxSlot)
        return fail ("No waveform slot left (64 at most).");
    if (count == 0 || count > (std::uint32_t) waveformMaxFrames)
        return fail ("The loop does not fit a waveform (1 to 16384 frames).");
    const auto samples = read_loop_samples (data, size, start, count, stereoMode, waveformMaxFrames);
    if (samples.empty())
        return fail ("The loop cannot be read.");

    // Reached after the checks, so a failed call leaves the caller's buffer as it was.
    out.assign (waveformDumpSize, 0);
    const std::uint8_t head[] = { 0xf0, 0x00, 0x20, 0x3c, 0x03, 0x00, 0x5d, 0x01, 0x01, (std::uint8_t) (slot & 0x3f) };
    std::copy (head, head + sizeof (head), out.begin());
    // The name goes out highest byte first, with top bits cleared because SysEx data bytes must
    // stay below 0x80.
    for (int i = 0; i < 4; ++i)
        out[(std::size_t) (10 + i)] = (std::uint8_t) ((name >> (24 - 8 * i)) & 0x7f);
    waveform_build (samples.data(), out.data() + 14, (int) samples.size());
    std::uint32_t sum = 0;
    // The packed data fills 14 to 7022. Its last byte is the zero header of the empty group, so it
    // adds nothing to the sum and its place is then reused for the checksum's upper seven bits.
    for (std::size_t i = 10; i <= 7022; ++i)
        sum += out[i];
    out[7022] = (std::uint8_t) ((sum >> 7) & 0x7f);
    out[7023] = (std::uint8_t) (sum & 0x7f);
    out[7024] = 0x36;
    out[7025] = 0x69;
    out[7026] = 0xf7;
    return true;
}
} // namespace zq
