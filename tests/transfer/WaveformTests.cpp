/*
 * Compares the transform, the gain curve and the waveform dump with values worked out another way:
 * a direct sum for the Fft, fixed rows for the gain table, closed-form sines for the levels. The
 * waveform tests follow the data in stages, from one loop to two sets of nine shrinking levels,
 * from those to a table of 6132 bytes, and from a wav file to a finished dump. The levels test
 * takes its expected amplitudes from the gain table, which its own test pins to numbers.
 */
#include "AudioFixtures.h"

#include <cmath>
#include <core/DeviceDump.h>
#include <core/SampleDump.h>
#include <gtest/gtest.h>
#include <random>
#include <waveform/Fft.h>
#include <waveform/GainTable.h>
#include <waveform/Waveform.h>

using namespace zqtest;

// The expected output is summed before transform runs, because transform writes its result over re
// and im. The inverse turns the sign of the angle and divides by n, so that a forward and an
// inverse pass together give the input back.
TEST (Fft, MatchesANaiveDftForEveryKindOfLength)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    for (const int n : { 1, 2, 8, 1024, 3, 12, 1000, 1023, 4097 })
        for (const int flags : { 0, zq::Fft::inverse })
        {
            std::vector<double> re ((std::size_t) n), im ((std::size_t) n);
            for (int i = 0; i < n; ++i)
            {
                re[(std::size_t) i] = value (random);
                im[(std::size_t) i] = value (random);
            }
            std::vector<double> expectRe ((std::size_t) n, 0.0), expectIm ((std::size_t) n, 0.0);
            const double sign = flags == 0 ? -1.0 : 1.0;
            for (int k = 0; k < n; ++k)
            {
                for (int t = 0; t < n; ++t)
                {
                    // The angle repeats every n steps, so k * t is reduced modulo n first. For n
                    // 4097 the product reaches 4096 * 4096 = 16777216; the reduction keeps the
                    // angle below one turn and cos and sin accurate.
                    const double angle = sign * 2.0 * M_PI * (double) ((long long) k * t % n) / n;
                    expectRe[(std::size_t) k] += re[(std::size_t) t] * std::cos (angle) - im[(std::size_t) t] * std::sin (angle);
                    expectIm[(std::size_t) k] += re[(std::size_t) t] * std::sin (angle) + im[(std::size_t) t] * std::cos (angle);
                }
                if (flags != 0)
                {
                    expectRe[(std::size_t) k] /= n;
                    expectIm[(std::size_t) k] /= n;
                }
            }
            ASSERT_EQ (zq::sharedFft().transform (re.data(), im.data(), n, flags), zq::Fft::ok);
            for (int k = 0; k < n; ++k)
            {
                ASSERT_NEAR (re[(std::size_t) k], expectRe[(std::size_t) k], 1e-9 * n) << "n " << n << " k " << k;
                ASSERT_NEAR (im[(std::size_t) k], expectIm[(std::size_t) k], 1e-9 * n) << "n " << n << " k " << k;
            }
        }
}

TEST (Fft, LimitsAndFlags)
{
    zq::Fft fft;
    // Without anyLength the length has to be a power of two. A refused init does not spoil the
    // object: the next call sets it up.
    EXPECT_EQ (fft.init (1000, 0), zq::Fft::notAllowed);
    EXPECT_EQ (fft.init (1024, 0), zq::Fft::ok);
    EXPECT_EQ (fft.tableLength(), 1024);
    std::vector<double> re (2048), im (2048);
    EXPECT_EQ (fft.transform (re.data(), im.data(), 2048, 0), zq::Fft::tooLong);
    EXPECT_EQ (fft.transform (re.data(), im.data(), 1000, 0), zq::Fft::notAllowed);
    EXPECT_EQ (fft.init (16384, zq::Fft::anyLength), zq::Fft::ok);
    // With anyLength the table is twice the length asked for. The shared instance has the same
    // size, enough for the length 4097 used above.
    EXPECT_EQ (fft.tableLength(), 32768);
    EXPECT_EQ (zq::sharedFft().tableLength(), 32768);
}

TEST (GainTable, GivenRowsExactMonotoneAndSmooth)
{
    const double* gain = zq::gainTable();
    const std::pair<int, double> rows[] = { { 0, 0.866444 }, { 64, 0.873608 }, { 128, 0.895491 }, { 256, 0.98921 }, { 384, 1.170145 }, { 512, 1.487171 }, { 640, 2.041122 }, { 768, 3.047923 }, { 896, 5.005748 }, { 960, 6.679657 }, { 1000, 8.122127 }, { 1022, 9.092629 }, { 1023, 9.14025 } };
    for (const auto& [i, g] : rows)
        EXPECT_DOUBLE_EQ (gain[i], g) << i;
    double largestStepChange = 0.0;
    for (int i = 1; i < zq::gainTableSize; ++i)
    {
        EXPECT_GE (gain[i], gain[i - 1]) << i;
        // A change of slope needs three neighbouring values, so the comparison starts at index 2.
        // From 1022 to 1023 the step is log (9.14025 / 9.092629), about 0.0052, and the step
        // before it has to lie within 0.002 of that.
        if (i > 1)
        {
            const double before = std::log (gain[i - 1] / gain[i - 2]);
            const double after = std::log (gain[i] / gain[i - 1]);
            largestStepChange = std::max (largestStepChange, std::abs (after - before));
        }
    }
    // Smooth: the logarithmic slope changes by little from one index to the next.
    EXPECT_LT (largestStepChange, 2e-3);
    EXPECT_EQ (*std::max_element (gain, gain + 1024), gain[1023]);
}

TEST (Waveform, PackingSevenInEight)
{
    const std::uint8_t source[] = { 0x80, 0x01, 0xff, 0x00, 0x00, 0x00, 0x81, 0x90, 0x05 };
    std::uint8_t out[16] = {};
    // Each group of up to seven bytes is preceded by a byte holding their top bits, the first
    // byte's in bit 6. Here bytes 0, 2 and 6 have it set: 0x40 + 0x10 + 0x01 = 0x51. In the second
    // group only 0x90 has it, giving 0x40, then 0x10 and 0x05. Nine bytes thus become 9 + 2 = 11.
    ASSERT_EQ (zq::pack_7in8 (source, out, 9), 11u);
    const std::uint8_t expected[] = { 0x51, 0x00, 0x01, 0x7f, 0x00, 0x00, 0x00, 0x01, 0x40, 0x10, 0x05 };
    EXPECT_EQ (Bytes (out, out + 11), Bytes (expected, expected + 11));
    EXPECT_EQ (zq::pack_7in8 (source, out, 7), 9u); // an empty last group still gives its header byte
    EXPECT_EQ (out[8], 0);
}

TEST (Waveform, OnePeriodOfASineAtEveryLevel)
{
    for (const int n : { 1024, 1000 })
    {
        std::vector<double> loop ((std::size_t) n);
        for (int t = 0; t < n; ++t)
            loop[(std::size_t) t] = 0.8 * std::sin (2.0 * M_PI * t / n);
        const auto levels = zq::waveform_levels (loop.data(), n);
        // Nine levels from 1024 down to 4 values add up to 2044. A loop of 1000 frames has to give
        // the same sizes and values as one of 1024.
        ASSERT_EQ (levels.full.size(), 2044u);
        ASSERT_EQ (levels.half.size(), 2044u);
        const double* gain = zq::gainTable();
        std::size_t offset = 0;
        for (int level = 0; level <= 8; ++level)
        {
            const int m = 1024 >> level;
            // The loop's own peak of 0.8 does not appear here: the result depends on the gain
            // table alone. The index doubles with each level, from gain[2] at level 0 to gain[512]
            // at level 8, about 0.163 of full scale.
            const double amplitude = gain[2 << level] / gain[1023];
            for (int t = 0; t < m; ++t)
            {
                const double expected = amplitude * std::sin (2.0 * M_PI * t / m);
                ASSERT_NEAR (levels.full[offset + (std::size_t) t], expected, 1e-9) << "level " << level;
                const double half = level == 8 ? 0.0 : expected;
                // Level 0 of half is left out, as the table made from the levels starts reading
                // half at index 1024, its level 1.
                if (level >= 1)
                {
                    ASSERT_NEAR (levels.half[offset + (std::size_t) t], half, 1e-9) << "half level " << level;
                }
            }
            offset += (std::size_t) m;
        }
        EXPECT_NEAR (gain[2] / gain[1023] * 32767, 3106, 1);
    }
}

TEST (Waveform, SilentAndSingleFrameLoopsGiveAZeroTable)
{
    const double one = 0.5;
    // A single frame is a constant without any oscillation, and its value of 0.5 must not reach
    // the table.
    const auto levels = zq::waveform_levels (&one, 1);
    const auto table = zq::waveform_table (levels);
    ASSERT_EQ (table.size(), 6132u);
    EXPECT_TRUE (std::all_of (table.begin(), table.end(), [] (std::uint8_t b)
                              { return b == 0; }));
}

TEST (Waveform, TableValuesAreClampedNotWrapped)
{
    zq::WaveformLevels levels;
    levels.full.assign (2044, 0.0);
    levels.half.assign (2044, 0.0);
    // Unclamped, 1.5 * 32767 is 49150, which wraps to a negative number in 16 bits. The limits are
    // 7FFF and 8000, high byte first. Each group of three bytes holds one full value and one byte
    // of half, so half[1024] is split over table[2] and table[5].
    levels.full[0] = 1.5;
    levels.full[1] = -1.5;
    levels.half[1024] = 0.5;
    const auto table = zq::waveform_table (levels);
    EXPECT_EQ (table[0], 0x7f);
    EXPECT_EQ (table[1], 0xff);
    EXPECT_EQ (table[3], 0x80);
    EXPECT_EQ (table[4], 0x00);
    EXPECT_EQ (table[2], 0x3f); // 0.5 * 32767 = 16383 = 3FFF
    EXPECT_EQ (table[5], 0xff);
}

TEST (Waveform, DumpBytesAsTheInstrumentReadsThem)
{
    std::vector<int> samples (600);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int) (12000 * std::sin (2.0 * M_PI * (double) i / 200.0));
    const auto file = wav (1, 44100, 16, samples);
    std::vector<std::uint8_t> dump;
    std::string error;
    ASSERT_TRUE (zq::waveform_make_dump (file.data(), file.size(), 100, 200, 0, 5, zq::sample_name_from_path ("/a/PAD1.wav"), dump, &error)) << error;
    // 14 leading bytes, 6132 / 7 * 8 = 7008 packed bytes, two checksum bytes and three closing
    // bytes.
    ASSERT_EQ (dump.size(), 7027u);
    const Bytes head = { 0xf0, 0x00, 0x20, 0x3c, 0x03, 0x00, 0x5d, 0x01, 0x01, 0x05, 0x50, 0x41, 0x44, 0x31 };
    EXPECT_EQ (Bytes (dump.begin(), dump.begin() + 14), head);
    EXPECT_EQ (Bytes (dump.end() - 3, dump.end()), (Bytes { 0x36, 0x69, 0xf7 }));
    std::uint32_t sum = 0;
    // The sum starts after the slot byte, so it covers the name and the packed data but not the
    // slot. Its low 14 bits are stored as two 7-bit bytes, high part first.
    for (std::size_t i = 10; i <= 7021; ++i)
        sum += dump[i];
    EXPECT_EQ (dump[7022], (sum >> 7) & 0x7f);
    EXPECT_EQ (dump[7023], sum & 0x7f);
    // Between the opening F0 and the closing F7, a MIDI system exclusive message may carry only
    // bytes below 0x80.
    for (std::size_t i = 1; i < 7026; ++i)
        ASSERT_LT (dump[i], 0x80) << i;
    EXPECT_EQ (zq::entry_type_label (dump.data(), dump.size()), "VR");
    // The slot byte counts from 0 and the text from 1, so slot 5 reads as position 6.
    EXPECT_EQ (zq::describe_entry (dump.data(), dump.size()).text, "\nLumora waveform at position 6");

    // Slot 64 would wrap onto slot 0: refused. So are empty and unreadable loops.
    EXPECT_FALSE (zq::waveform_make_dump (file.data(), file.size(), 0, 200, 0, 64, 0, dump, &error));
    EXPECT_EQ (error, "No waveform slot left (64 at most).");
    EXPECT_FALSE (zq::waveform_make_dump (file.data(), file.size(), 0, 0, 0, 1, 0, dump, &error));
    const Bytes notAudio = { 0xf0, 0xf7 };
    EXPECT_FALSE (zq::waveform_make_dump (notAudio.data(), notAudio.size(), 0, 10, 0, 1, 0, dump, &error));
}
