#include <PluginProcessor.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace
{
// One JUCE set-up and one temporary HOME for the whole run; the first processor warms the data folder.
struct Environment
{
    Environment()
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        home.createDirectory();
        PluginAudioProcessor warmUp;
    }

    ~Environment() { home.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home { juce::File::createTempFile ("dizoda-bench") };
};

Environment& environment()
{
    static Environment e;
    return e;
}

void constructAndDestroy (benchmark::State& state)
{
    environment();

    for (auto _ : state)
    {
        PluginAudioProcessor processor;
        benchmark::DoNotOptimize (processor.instanceID);
    }
}
BENCHMARK (constructAndDestroy)->Unit (benchmark::kMillisecond);

void memoryPerInstance (benchmark::State& state)
{
    environment();

    for (auto _ : state)
    {
        constexpr int count = 8;
        const auto before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<PluginAudioProcessor>> processors;

        for (int i = 0; i < count; ++i)
            processors.push_back (std::make_unique<PluginAudioProcessor>());

        const auto after = mallinfo2().uordblks;
        state.counters["bytes_per_instance"] = (double) (after - before) / count;
    }
}
BENCHMARK (memoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);

void getStateInformation (benchmark::State& state)
{
    environment();
    PluginAudioProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}
BENCHMARK (getStateInformation)->Unit (benchmark::kMicrosecond);

void setStateInformation (benchmark::State& state)
{
    environment();
    PluginAudioProcessor processor;
    {
        const juce::ScopedLock sl (processor.presetLock);
        processor.presetReader->setPresetName ("Bench Preset");
    }
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
}
BENCHMARK (setStateInformation)->Unit (benchmark::kMicrosecond);
} // namespace
