/*
 * Times the two directions of the preset message codec on one made-up preset. Both benchmarks
 * start from the same filled reader: decoding first encodes it once to get a valid message,
 * encoding repeats that step in the loop.
 */
#include "SysexReader.h"

#include <benchmark/benchmark.h>

namespace
{
SysexReader makeFilledPreset()
{
    SysexReader reader;
    reader.setPresetName ("Benchmark Preset");
    // The fixed seed gives the same preset in each run, so timings compare like with like.
    juce::Random random (42);

    for (int f = 100; f <= 172; ++f)
        reader.preset[f] = (juce::uint16) random.nextInt (16384);

    for (auto& step : reader.arpeg.steps)
    {
        step.note = (juce::uint16) random.nextInt (127);
        // Even values only, from 0 to 2 * 63 = 126.
        step.vel = (juce::uint16) (2 * random.nextInt (64));
        step.mod = (juce::uint16) random.nextInt (256);
    }

    return reader;
}
} // namespace

// Decoding one 756-byte preset message: checks, word decoding, unpacking, format check and step sequence.
static void BM_DecodePreset (benchmark::State& state)
{
    auto source = makeFilledPreset();
    source.fillMemoryFromPreset();
    // A copy of the bytes just encoded, so fillMemoryFromPreset must run before it.
    const auto message = source.sysexData;
    SysexReader reader;

    for (auto _ : state)
    {
        const bool ok = reader.fillPresetFromMemory (message);
        benchmark::DoNotOptimize (ok);
        benchmark::DoNotOptimize (reader.preset.fields[125]);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) message.getSize());
}
BENCHMARK (BM_DecodePreset)->Unit (benchmark::kMicrosecond);

// Building one 756-byte preset message from the fields and the step sequence.
static void BM_EncodePreset (benchmark::State& state)
{
    auto reader = makeFilledPreset();

    for (auto _ : state)
    {
        reader.fillMemoryFromPreset();
        benchmark::DoNotOptimize (reader.sysexData.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * SysexReader::presetMessageSize);
}
BENCHMARK (BM_EncodePreset)->Unit (benchmark::kMicrosecond);
