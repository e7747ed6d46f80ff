/*
 * Checks how WAV and AIFF images built in memory are measured, described and turned into samples.
 * The parse functions fill an AudioDescription and return a result code, the describe functions
 * turn the same findings into text and button states, and read_loop_samples delivers frames as
 * fractions of full scale. The order of chunks matters to the results, so many tests differ only
 * in that order. One AudioDescription often serves several parses, which therefore must not let
 * old values through.
 */
#include "AudioFixtures.h"

#include <core/AudioFile.h>
#include <gtest/gtest.h>

using namespace zqtest;
using zq::AudioDescription;

namespace
{
// Gives interleaved values that climb from -1000 to 999 with step 1 and then start over, so they
// fit 16 bits. The count is frames times channels: 2000 stereo frames make 4000 values.
std::vector<int> ramp (int frames, int channels, int step = 1)
{
    std::vector<int> s;
    for (int i = 0; i < frames * channels; ++i)
        s.push_back ((i * step) % 2000 - 1000);
    return s;
}

} // namespace

// Length and loop points count frames, not single samples. The period is in nanoseconds:
// 1000000000 / 48000 is 20833.33, held as the nearest whole number.
TEST (AudioFile, StereoWavWithSamplerLoop)
{
    const auto file = wav (2, 48000, 16, ramp (2000, 2), { wavSampler (20833, true, 100, 999, 0) });
    AudioDescription d;
    ASSERT_EQ (zq::wav_parse (file.data(), file.size(), d), zq::audioOk);
    EXPECT_EQ (d.length, 2000u);
    EXPECT_EQ (d.periodNs, 20833);
    EXPECT_EQ (d.loopType, 0);
    EXPECT_EQ (d.loopStart, 100u);
    EXPECT_EQ (d.loopEnd, 999u);
    EXPECT_TRUE (d.hasLoop);

    const auto info = zq::wav_describe (file.data(), file.size());
    EXPECT_EQ (info.text, "Sample length: 2000 Channels: 2 Sample Rate: 48000\nBits: 16 Loop ON. Loop start: 100 Loop end: 999");
    EXPECT_TRUE (info.stereoButton);
    EXPECT_TRUE (info.loopButton);
    EXPECT_TRUE (info.waveformButton);
}

// Without a sampler chunk the loop spans the whole sound, and its end is the last frame itself:
// 16383 for 16384 frames. The two lengths lie on either side of the limit for the waveform button.
TEST (AudioFile, WavWithoutSamplerGetsDefaultLoop)
{
    for (const int frames : { 16384, 16385 })
    {
        const auto file = wav (1, 44100, 16, std::vector<int> ((std::size_t) frames, 0));
        AudioDescription d;
        ASSERT_EQ (zq::wav_parse (file.data(), file.size(), d), zq::audioOk);
        EXPECT_EQ (d.loopStart, 0u);
        EXPECT_EQ (d.loopEnd, (std::uint32_t) frames - 1);
        EXPECT_EQ (d.loopType, 0x7f);
        EXPECT_FALSE (d.hasLoop);
        const auto info = zq::wav_describe (file.data(), file.size());
        EXPECT_EQ (info.text, "Sample length: " + std::to_string (frames) + " Channels: 1 Sample Rate: 44100\nBits: 16 Loop OFF.");
        EXPECT_EQ (info.waveformButton, frames <= 16384);
        EXPECT_FALSE (info.stereoButton);
    }
}

TEST (AudioFile, SamplerPeriodDecidesWhetherDataSetsTheDefaultLoop)
{
    // With a period the sampler chunk's loop stays; with period 0 the data chunk sets the default loop, while the
    // has-loop flag stays set.
    std::vector<Chunk> keep { wavFormat (1, 1, 44100, 16), wavSampler (22676, true, 10, 20, 1), wavData (ramp (100, 1), 16) };
    // Differs from the list above in the sampler period alone. The sampler chunk comes before the
    // data in both, so the data chunk is what decides whether loop 10-20 stays or becomes 0-99.
    std::vector<Chunk> lose { wavFormat (1, 1, 44100, 16), wavSampler (0, true, 10, 20, 1), wavData (ramp (100, 1), 16) };
    AudioDescription d;
    const auto a = riff ("WAVE", keep, false);
    ASSERT_EQ (zq::wav_parse (a.data(), a.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 10u);
    EXPECT_EQ (d.loopEnd, 20u);
    EXPECT_EQ (d.loopType, 1);
    EXPECT_EQ (d.periodNs, 22676); // recomputed from the rate: 44100 Hz
    const auto b = riff ("WAVE", lose, false);
    ASSERT_EQ (zq::wav_parse (b.data(), b.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 0u);
    EXPECT_EQ (d.loopEnd, 99u);
    EXPECT_EQ (d.loopType, 0x7f);
    EXPECT_TRUE (d.hasLoop);
}

TEST (AudioFile, FloatSamples)
{
    const auto sampleOf = [] (float x)
    {
        std::uint8_t b[4];
        std::memcpy (b, &x, 4);
        return zq::sample_value (b, 4, 3);
    };
    // Floats are scaled by 2147483648, so 0.5 gives 1073741824, and values out of range are
    // clamped. The top value is not the largest int but the largest 24-bit one moved up 8 bits:
    // 8388607 * 256 = 2147483392. Not-a-number becomes 0, since converting it to int would be
    // undefined.
    EXPECT_EQ (sampleOf (0.5f), 1073741824);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ (sampleOf (-1.5f), -2147483647 - 1);
    EXPECT_EQ (sampleOf (1.0f), 2147483392);
    EXPECT_EQ (sampleOf (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (sampleOf (std::numeric_limits<float>::infinity()), 2147483392);

    Bytes data;
    for (float x : { 0.5f, -0.25f })
    {
        std::uint8_t b[4];
        std::memcpy (b, &x, 4);
        data.insert (data.end(), b, b + 4);
    }
    const auto file = riff ("WAVE", { wavFormat (3, 1, 44100, 32), { "data", data } }, false);
    AudioDescription d;
    ASSERT_EQ (zq::wav_parse (file.data(), file.size(), d), zq::audioOk);
    // Float data is described as 24 bits but still takes 4 bytes a sample, so stepping through it
    // must use bytesPerSample, not bits.
    EXPECT_EQ (d.bits, 24);
    EXPECT_EQ (d.bytesPerSample, 4);
    EXPECT_EQ (d.length, 2u);
    const auto loop = zq::read_loop_samples (file.data(), file.size(), 0, 2, zq::stereoMix);
    ASSERT_EQ (loop.size(), 2u);
    EXPECT_DOUBLE_EQ (loop[0], 0.5);
    EXPECT_DOUBLE_EQ (loop[1], -0.25);
}

// 8-bit WAV samples are unsigned around 0x80, while AIFF samples are signed, so the same byte 0x80
// is 0 in one and -128 in the other. The 24-bit bytes are little-endian: 0x800001 is -8388608 + 1.
TEST (AudioFile, EightBitSamples)
{
    const std::uint8_t zero = 0x00, mid = 0x80;
    EXPECT_EQ (zq::sample_value (&zero, 1, 1), -128);
    EXPECT_EQ (zq::sample_value (&mid, 1, 1), 0);
    EXPECT_EQ (zq::aiff_sample_value (&mid, 1), -128);
    const std::uint8_t le24[] = { 0x01, 0x00, 0x80 };
    EXPECT_EQ (zq::sample_value (le24, 3, 1), -8388607);
    EXPECT_EQ (zq::sample_value (le24, 3, 2), 0); // a format the tool does not read
}

// The exponent is compared with 16413. 0x400e is 16398, which is 15 below; 0x000e is 14, which is
// 16399 below, and 16399 modulo 32 is 15 again. Both rates therefore come out as 44100.
TEST (AudioFile, AiffRateOnlyExponentModulo32Matters)
{
    for (const std::uint8_t first : std::initializer_list<std::uint8_t> { 0x40, 0x00 })
    {
        Bytes rate = { first, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        const auto file = riff ("AIFF", { aiffCommon (1, 4, 16, rate), aiffSound ({ 1, 2, 3, 4 }, 16) }, true);
        AudioDescription d;
        ASSERT_EQ (zq::aiff_parse (file.data(), file.size(), d), zq::audioOk);
        EXPECT_EQ (d.rate, 44100);
        EXPECT_EQ (d.format, 4097);
        EXPECT_EQ (d.length, 4u);
    }
}

// INST names markers by number and MARK gives their positions, so a loop needs both. Markers 1 and
// 2 give 10 and 50 when INST comes first; with MARK first and no INST before it, the default loop
// 0-99 stays.
TEST (AudioFile, AiffLoopFromInstrumentAndMarkers)
{
    const auto common = aiffCommon (1, 100, 16, extended (44100));
    const auto sound = aiffSound (std::vector<int> (100, 0), 16);
    AudioDescription d;

    const auto instFirst = riff ("AIFF", { common, aiffInstrument (1, 1, 2), aiffMarkers ({ { 1, 10 }, { 2, 50 } }), sound }, true);
    ASSERT_EQ (zq::aiff_parse (instFirst.data(), instFirst.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 10u);
    EXPECT_EQ (d.loopEnd, 50u);
    EXPECT_EQ (d.loopType, 0);
    EXPECT_TRUE (d.hasLoop);

    const auto markFirst = riff ("AIFF", { common, aiffMarkers ({ { 1, 10 }, { 2, 50 } }), aiffInstrument (1, 1, 2), sound }, true);
    ASSERT_EQ (zq::aiff_parse (markFirst.data(), markFirst.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 0u);
    EXPECT_EQ (d.loopEnd, 99u);
    EXPECT_FALSE (d.hasLoop);

    // Here MARK follows an INST, so the second INST can look up markers 2 and 3 and replaces loop
    // 10-50 with 50-70.
    const auto twice = riff ("AIFF", { common, aiffInstrument (1, 1, 2), aiffMarkers ({ { 1, 10 }, { 2, 50 }, { 3, 70 } }), aiffInstrument (1, 2, 3), sound }, true);
    ASSERT_EQ (zq::aiff_parse (twice.data(), twice.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 50u);
    EXPECT_EQ (d.loopEnd, 70u);
}

// AIFC also sits in a FORM container, so the form type has to be checked as well as the container
// name.
TEST (AudioFile, TypeTests)
{
    const auto aifc = riff ("AIFC", { aiffCommon (1, 0, 16, extended (44100)) }, true);
    EXPECT_FALSE (zq::is_audio_file (aifc.data(), aifc.size()));
    const auto w = wav (1, 44100, 16, { 0 });
    EXPECT_TRUE (zq::is_wav (w.data(), w.size()));
    EXPECT_FALSE (zq::is_wav (w.data(), 11)); // the form type lies past a short entry
    EXPECT_FALSE (zq::is_aiff (w.data(), w.size()));
}

// Every malformed file is refused or clamped with a message, and never read past its end (the test build runs
// under AddressSanitizer, and each fixture is copied into a block of its exact size).
TEST (AudioFile, MalformedFilesAreRefusedWithAMessage)
{
    const auto fmt16 = wavFormat (1, 1, 44100, 16);
    const auto data16 = wavData (ramp (10, 1), 16);
    // An exponent with all bits set marks infinity or not-a-number in this 80-bit format.
    Bytes rate7fff = { 0x7f, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 0 };

    struct Case
    {
        const char* name;
        Bytes file;
        int result;
        const char* message;
    };
    // Some sizes are picked to slip past a loose check. 0xfffffff8 plus the 8 bytes of a chunk
    // header is 0 in 32 bits, so a sum of that width would seem to fit. The 36-byte sampler chunk
    // has a loop count of 1 at byte 28 but no room for the 24-byte loop record. The two MARK cases
    // announce 5 markers where one is present, and a name of 200 bytes where one follows.
    const std::vector<Case> cases = {
        { "too short for a header", Bytes { 'R', 'I', 'F', 'F', 4, 0 }, zq::audioNotContainer, "Unknown Wave Format" },
        { "RIFF without WAVE", Bytes { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A' }, zq::audioWrongForm, "Unknown Wave Format" },
        { "extensible format", riff ("WAVE", { wavFormat (0xfffe, 1, 44100, 16), data16 }, false), zq::audioNotPcmOrFloat, "Wave: Not PCM or Float" },
        { "format chunk of 8 bytes", riff ("WAVE", { { "fmt ", Bytes { 1, 0, 1, 0, 0x44, 0xac, 0, 0 } }, data16 }, false), zq::audioChunkSizeError, "Wave: Chunk size error" },
        { "chunk size past the file", riff ("WAVE", { fmt16, { "data", Bytes (20, 0), 4000 } }, false), zq::audioChunkSizeError, "Wave: Chunk size error" },
        { "chunk size that wraps 32 bits", riff ("WAVE", { fmt16, { "data", Bytes (20, 0), 0xfffffff8 } }, false), zq::audioChunkSizeError, "Wave: Chunk size error" },
        { "sampler chunk of 20 bytes", riff ("WAVE", { fmt16, { "smpl", Bytes (20, 0) }, data16 }, false), zq::audioChunkSizeError, "Wave: Chunk size error" },
        { "sampler loop without room", riff ("WAVE", { fmt16, { "smpl", []
                                                                { Bytes b (36, 0); b[28] = 1; return b; }() },
                                                       data16 },
                                             false),
          zq::audioChunkSizeError,
          "Wave: Chunk size error" },
        { "zero channels", riff ("WAVE", { wavFormat (1, 0, 44100, 16), data16 }, false), zq::audioCannotMeasure, "Wave: The format gives 0 channels." },
        { "zero bits", riff ("WAVE", { wavFormat (1, 1, 44100, 0), data16 }, false), zq::audioCannotMeasure, "Wave: The format gives 0 bits per sample." },
        { "64 bits", riff ("WAVE", { wavFormat (1, 1, 44100, 64), data16 }, false), zq::audioCannotMeasure, "Wave: The format gives 64 bits per sample." },
        { "zero rate", riff ("WAVE", { wavFormat (1, 1, 0, 16), data16 }, false), zq::audioCannotMeasure, "Wave: The format gives a sample rate of 0." },
        { "64-bit float", riff ("WAVE", { wavFormat (3, 1, 44100, 64), data16 }, false), zq::audioCannotMeasure, "Wave: 64-bit float samples are not supported." },
        { "data before format", riff ("WAVE", { data16, fmt16 }, false), zq::audioCannotMeasure, "Wave: Sample data before the format chunk." },
        { "no data", riff ("WAVE", { fmt16 }, false), zq::audioCannotMeasure, "Wave: No sample data." },
        { "FORM too short", Bytes { 'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I' }, zq::audioWrongForm, "Unknown AIFF\tFormat" },
        { "COMM of 10 bytes", riff ("AIFF", { { "COMM", Bytes (10, 1) } }, true), zq::audioChunkSizeError, "AIFF: Chunk size error" },
        { "COMM zero channels", riff ("AIFF", { aiffCommon (0, 1, 16, extended (44100)), aiffSound ({ 0 }, 16) }, true), zq::audioCannotMeasure, "AIFF: The format gives 0 channels." },
        { "COMM zero bits", riff ("AIFF", { aiffCommon (1, 1, 0, extended (44100)), aiffSound ({ 0 }, 16) }, true), zq::audioCannotMeasure, "AIFF: The format gives 0 bits per sample." },
        { "COMM rate zero", riff ("AIFF", { aiffCommon (1, 1, 16, Bytes (10, 0)), aiffSound ({ 0 }, 16) }, true), zq::audioCannotMeasure, "AIFF: The format gives a sample rate of 0." },
        { "COMM rate not a number", riff ("AIFF", { aiffCommon (1, 1, 16, rate7fff), aiffSound ({ 0 }, 16) }, true), zq::audioCannotMeasure, "AIFF: The sample rate is not a number." },
        { "negative rate", riff ("AIFF", { aiffCommon (1, 1, 16, []
                                                       { auto r = extended (44100); r[0] |= 0x80; return r; }()),
                                           aiffSound ({ 0 }, 16) },
                                 true),
          zq::audioCannotMeasure,
          "AIFF: The format gives a sample rate of -44100." },
        { "SSND before COMM", riff ("AIFF", { aiffSound ({ 0 }, 16), aiffCommon (1, 1, 16, extended (44100)) }, true), zq::audioCannotMeasure, "AIFF: Sample data before the format chunk." },
        { "SSND of 4 bytes", riff ("AIFF", { aiffCommon (1, 1, 16, extended (44100)), { "SSND", Bytes (4, 0) } }, true), zq::audioChunkSizeError, "AIFF: Chunk size error" },
        { "INST of 6 bytes", riff ("AIFF", { aiffCommon (1, 1, 16, extended (44100)), { "INST", Bytes (6, 0) }, aiffSound ({ 0 }, 16) }, true), zq::audioChunkSizeError, "AIFF: Chunk size error" },
        { "MARK count past the chunk", riff ("AIFF", { aiffCommon (1, 1, 16, extended (44100)), aiffInstrument (1, 0, 1), { "MARK", Bytes { 0, 5, 0, 0, 0, 0, 0, 1, 1, 'a' } }, aiffSound ({ 0 }, 16) }, true), zq::audioChunkSizeError, "AIFF: Chunk size error" },
        { "marker name past the chunk", riff ("AIFF", { aiffCommon (1, 1, 16, extended (44100)), aiffInstrument (1, 0, 1), { "MARK", Bytes { 0, 1, 0, 0, 0, 0, 0, 1, 200, 'a' } }, aiffSound ({ 0 }, 16) }, true), zq::audioChunkSizeError, "AIFF: Chunk size error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A vector may own spare room behind its data, where reading too far could go unnoticed.
        std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[c.file.size()]);
        std::memcpy (exact.get(), c.file.data(), c.file.size());
        AudioDescription d;
        // The size is tested first because memcmp needs four bytes. What does not start with
        // "FORM", short pieces included, goes to the WAV parser.
        const bool aiffFile = c.file.size() >= 4 && std::memcmp (c.file.data(), "FORM", 4) == 0;
        const int result = aiffFile ? zq::aiff_parse (exact.get(), c.file.size(), d) : zq::wav_parse (exact.get(), c.file.size(), d);
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (d.problem, c.message);
        // The description must show the parser's own message. A refused file yields no loop
        // samples at all, unlike a loop past the end of a good file, which is filled with zeros.
        const auto info = aiffFile ? zq::aiff_describe (exact.get(), c.file.size()) : zq::wav_describe (exact.get(), c.file.size());
        EXPECT_EQ (info.text, c.message);
        EXPECT_FALSE (info.loopButton);
        EXPECT_TRUE (zq::read_loop_samples (exact.get(), c.file.size(), 0, 4, 0).empty());
    }
}

// A clamped loop is no failure: the parse still returns audioOk and leaves its message in problem,
// so a message alone does not mean that the file was refused.
TEST (AudioFile, LoopsOutsideTheDataAreClamped)
{
    const auto w = wav (1, 44100, 16, ramp (100, 1), { wavSampler (22676, true, 50, 5000, 0) });
    AudioDescription d;
    ASSERT_EQ (zq::wav_parse (w.data(), w.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 50u);
    EXPECT_EQ (d.loopEnd, 99u);
    EXPECT_EQ (d.problem, "Wave: Loop 50-5000 reaches past the sample data; clamped to 99.");
    EXPECT_NE (zq::wav_describe (w.data(), w.size()).text.find ("clamped to 99"), std::string::npos);

    // Markers past the data, identifiers above 15 and identifiers MARK never defined.
    const auto a = riff ("AIFF", { aiffCommon (1, 100, 16, extended (44100)), aiffInstrument (1, 200, 7), aiffMarkers ({ { 200, 4000000000u }, { 3, 20 } }), aiffInstrument (1, 200, 7), aiffSound (ramp (100, 1), 16) }, true);
    // The parse succeeds although the loop ends up as 99 to 0, so code that uses the result must
    // not assume that the end lies after the start.
    ASSERT_EQ (zq::aiff_parse (a.data(), a.size(), d), zq::audioOk);
    EXPECT_EQ (d.loopStart, 99u); // marker 200 named by the first INST, clamped
    EXPECT_EQ (d.loopEnd, 0u); // marker 7 never defined: the loop end keeps its value
    EXPECT_FALSE (d.problem.empty());

    // A loop read past the data gives zeros for the missing frames.
    const auto samples = zq::read_loop_samples (w.data(), w.size(), 98, 5, 0);
    // Frames 98 and 99 exist; 100 to 102 are the zeros. The count asked for is still returned in
    // full.
    ASSERT_EQ (samples.size(), 5u);
    EXPECT_NE (samples[0], 0.0);
    EXPECT_EQ (samples[2], 0.0);
    EXPECT_EQ (samples[4], 0.0);
}

TEST (AudioFile, AiffExponentAboveBiasShiftsModulo32)
{
    // An exponent above 16413 gives a negative difference; the shift is taken modulo 32 as a positive number.
    Bytes rate = { 0x40, 0x2f, 0x80, 0, 0, 0, 0, 0, 0, 0 };
    // 0x402f is 16431, so the difference is 16413 - 16431 = -18, or 14 modulo 32. Shifting by the
    // negative number itself would be undefined in C++.
    const auto a = riff ("AIFF", { aiffCommon (1, 1, 16, rate), aiffSound ({ 0 }, 16) }, true);
    AudioDescription d;
    EXPECT_EQ (zq::aiff_parse (a.data(), a.size(), d), zq::audioOk);
    EXPECT_GT (d.rate, 0);
}

// Values are divided by 32768, and the mix is the mean of both channels: frame 0 gives (0.5 - 0.5)
// / 2 = 0, frame 1 gives (0.25 + 0) / 2 = 0.125. The last check shows that a request is cut to
// 16384 frames.
TEST (AudioFile, StereoLoopSamples)
{
    const auto w = wav (2, 44100, 16, { 16384, -16384, 8192, 0 });
    const auto mix = zq::read_loop_samples (w.data(), w.size(), 0, 2, zq::stereoMix);
    const auto left = zq::read_loop_samples (w.data(), w.size(), 0, 2, zq::stereoLeft);
    const auto right = zq::read_loop_samples (w.data(), w.size(), 0, 2, zq::stereoRight);
    EXPECT_DOUBLE_EQ (mix[0], 0.0);
    EXPECT_DOUBLE_EQ (mix[1], 0.125);
    EXPECT_DOUBLE_EQ (left[0], 0.5);
    EXPECT_DOUBLE_EQ (right[0], -0.5);
    EXPECT_EQ (zq::read_loop_samples (w.data(), w.size(), 0, 40000, 0).size(), 16384u);
}

TEST (AudioFile, FormatChunkAfterTheDataMeasuresTheDataAgain)
{
    // A second format chunk with a larger frame must not let a loop read run past the data (found by fuzzing).
    const auto w = riff ("WAVE", { wavFormat (1, 1, 44100, 8), wavData (std::vector<int> (10, 0), 8), wavFormat (1, 2, 44100, 32) }, false);
    // The first format has 1 byte a frame, which makes 10 frames. The second has 2 channels of 4
    // bytes, so the same 10 bytes hold only one whole frame. The loop read then gives that frame
    // and nine zeros.
    AudioDescription d;
    ASSERT_EQ (zq::wav_parse (w.data(), w.size(), d), zq::audioOk);
    EXPECT_EQ (d.length, 1u);
    std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[w.size()]);
    std::memcpy (exact.get(), w.data(), w.size());
    EXPECT_EQ (zq::read_loop_samples (exact.get(), w.size(), 0, 10, 0).size(), 10u);

    // COMM states 10 frames both times, yet the length comes out as 1: the data that is present
    // outweighs the stated count.
    const auto a = riff ("AIFF", { aiffCommon (1, 10, 8, extended (44100)), aiffSound (std::vector<int> (10, 0), 8), aiffCommon (2, 10, 32, extended (44100)) }, true);
    ASSERT_EQ (zq::aiff_parse (a.data(), a.size(), d), zq::audioOk);
    EXPECT_EQ (d.length, 1u);
}
