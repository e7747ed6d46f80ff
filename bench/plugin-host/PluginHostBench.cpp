#include "WarmDataFolder.h"
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/stat.h>
#include <cstdlib>
#include <ctime>

namespace
{
// One JUCE set-up, one temporary HOME and one VST3 host for the whole run. Each plug-in is loaded once before the
// timing (its module stays loaded, as in a host that has used it), and the effect's first instance warms the data
// folder.
struct Environment
{
    Environment()
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        home.createDirectory();

        // DIZODA_EFFECT_VST3 in the environment times another build's effect plug-in, so two builds can run in turns.
        const auto* other = std::getenv ("DIZODA_EFFECT_VST3");
        effect = describe (other != nullptr && *other != 0 ? juce::String (other) : juce::String (DIZODA_FX_VST3));
        bare = describe (DIZODA_BARE_VST3);

        for (const auto* d : { &effect, &bare })
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (*d, 48000.0, 256, error);
            warmedUp = warmedUp && instance != nullptr;
        }

        dizoda::bench::waitUntilHandlerIsSettled (home.getChildFile (".config/Zelk Music Inc./Dizoda/Dizoda MidiPortHandler(x64)"));
    }

    ~Environment() { home.deleteRecursively(); }

    juce::PluginDescription describe (const juce::String& path)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, path);
        warmedUp = warmedUp && ! types.isEmpty();
        return types.isEmpty() ? juce::PluginDescription() : *types.getFirst();
    }


    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home { juce::File::createTempFile ("dizoda-host-bench") };
    juce::VST3PluginFormat format;
    juce::PluginDescription effect, bare;
    bool warmedUp = true;
};

Environment& environment()
{
    static Environment e;
    return e;
}

// Each iteration creates `together` instances through the host, then destroys them, as a project load and close
// do. The work happened: every instance was created and shows the plug-in's 196 parameters (or more, when the host
// lists the controller emulation's), and both plug-ins show the host the same number.
void instantiate (benchmark::State& state, bool effect, int together)
{
    auto& env = environment();

    if (! env.warmedUp)
    {
        state.SkipWithError ("a plug-in could not be loaded");
        return;
    }

    const auto& description = effect ? env.effect : env.bare;
    int created = 0, parameters = -1;
    bool sameEverywhere = true;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

        for (int i = 0; i < together; ++i)
        {
            juce::String error;
            instances.push_back (env.format.createInstanceFromDescription (description, 48000.0, 256, error));

            if (instances.back() != nullptr)
            {
                ++created;
                const auto count = instances.back()->getParameters().size();
                sameEverywhere = sameEverywhere && (parameters < 0 || parameters == count);
                parameters = count;
            }
        }

        instances.clear();
    }

    if (created != together * (int) state.iterations() || ! sameEverywhere || parameters < 196)
        state.SkipWithError ("an instance was not created as expected");

    state.counters["instances"] = created;
    state.counters["parameters"] = parameters;
}

void effectOne (benchmark::State& state) { instantiate (state, true, 1); }
void bareOne (benchmark::State& state) { instantiate (state, false, 1); }
void effectEight (benchmark::State& state) { instantiate (state, true, 8); }
void bareEight (benchmark::State& state) { instantiate (state, false, 8); }

BENCHMARK (effectOne)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (bareOne)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (effectEight)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK (bareEight)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
} // namespace
