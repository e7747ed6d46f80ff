#include "WarmDataFolder.h"
#include <PluginProcessor.h>
#include <PortHandlerDeployment.h>
#include "BareProcessor.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <malloc.h>
#include <sys/stat.h>
#include <ctime>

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
        dizoda::bench::waitUntilHandlerIsSettled (warmUp.dataFolder.getChildFile ("Dizoda MidiPortHandler(x64)"));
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

// The transport the next processors choose, written to the preferences they read.
void chooseTransport (const char* value)
{
    PluginAudioProcessor processor;
    processor.getPropertiesFile()->setValue ("pluginMIDIPort", value);
    processor.getPropertiesFile()->saveIfNeeded();
}

//==============================================================================
// A bare JUCE plug-in processor: the same number of host parameters, nothing else.
using dizoda::bench::BareProcessor;

// What a VST3 wrapper builds around every processor it instantiates: a host-side record of each parameter (name,
// default, text) and, with the MIDI-controller emulation, one hidden parameter per channel and controller
// (16 x 130). Built the same way for both processors, so the two figures compare like with like.
struct WrapperEmulation
{
    struct HostParameter
    {
        juce::String title;
        float defaultValue = 0.0f;
        juce::String text;
    };

    explicit WrapperEmulation (juce::AudioProcessor& processor)
    {
        const auto& parameters = processor.getParameters();

        for (auto* p : parameters)
            hostParameters.push_back ({ p->getName (128), p->getDefaultValue(), p->getCurrentValueAsText() });

        // A processor without parameter objects is read through the index-based calls, as JUCE's wrappers do.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        if (parameters.isEmpty())
            for (int i = 0; i < processor.getNumParameters(); ++i)
                hostParameters.push_back ({ processor.getParameterName (i, 128), processor.getParameterDefaultValue (i), processor.getParameterText (i) });
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        for (int channel = 0; channel < 16; ++channel)
            for (int controller = 0; controller < 130; ++controller)
                hostParameters.push_back ({ "MIDI CC " + juce::String (channel) + "|" + juce::String (controller), 0.0f, {} });
    }

    std::vector<HostParameter> hostParameters;
};

constexpr size_t expectedHostParameters = 196 + 16 * 130;

//==============================================================================
// The transport: 0 direct ports, 2 the port handler's pipe (the plug-ins' default). Each iteration builds
// `together` processors (each with its wrapper), then destroys them, as a host's project load and close do; the
// time is per iteration. In pipe mode a processor may be served by a handler that one before it left behind (a
// host creating and destroying instances in a row).
void constructAndDestroyProcessors (benchmark::State& state, int mode, int together)
{
    environment();
    chooseTransport (mode == 2 ? "pipeConnection" : "directAccess");
    const auto firstNumber = PluginAudioProcessor::getInstanceCounters().instancesCounter + 1;
    bool reached = true;

    // How many handler processes were started (each after its file was compared): fewer than processors when
    // processors took over handlers left by those before them.
    static std::atomic<int> handlerStarts { 0 };
    handlerStarts = 0;
    dizoda::setLaunchHookForTesting ([] { ++handlerStarts; });

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<PluginAudioProcessor>> processors;
        std::vector<std::unique_ptr<WrapperEmulation>> wrappers;

        for (int i = 0; i < together; ++i)
        {
            processors.push_back (std::make_unique<PluginAudioProcessor>());
            wrappers.push_back (std::make_unique<WrapperEmulation> (*processors.back()));
        }

        state.PauseTiming();

        // The work happened: every parameter reached the wrapper, the transport is the chosen one, and in pipe
        // mode each processor's handler is attached to its pipe and took the probe.
        for (int i = 0; i < together; ++i)
            reached = reached && wrappers[(size_t) i]->hostParameters.size() == expectedHostParameters
                      && processors[(size_t) i]->transportMode == mode && processors[(size_t) i]->waitUntilTransportReady (5000);

        state.ResumeTiming();

        wrappers.clear();
        processors.clear();
    }

    const auto made = PluginAudioProcessor::getInstanceCounters().instancesCounter + 1 - firstNumber;

    if (! reached || made != together * (int) state.iterations())
        state.SkipWithError ("a processor did not come up as chosen");

    state.counters["processors"] = made;
    state.counters["handler_starts"] = handlerStarts.load();
    dizoda::setLaunchHookForTesting ({});
}

void constructAndDestroy (benchmark::State& state) { constructAndDestroyProcessors (state, (int) state.range (0), 1); }
BENCHMARK (constructAndDestroy)->ArgName ("transport")->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void constructAndDestroyEight (benchmark::State& state) { constructAndDestroyProcessors (state, (int) state.range (0), 8); }
BENCHMARK (constructAndDestroyEight)->ArgName ("transport")->Arg (0)->Arg (2)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void constructAndDestroyBareProcessors (benchmark::State& state, int together)
{
    environment();
    size_t seen = 0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<BareProcessor>> processors;
        std::vector<std::unique_ptr<WrapperEmulation>> wrappers;

        for (int i = 0; i < together; ++i)
        {
            processors.push_back (std::make_unique<BareProcessor> ("Bare"));
            wrappers.push_back (std::make_unique<WrapperEmulation> (*processors.back()));
            seen += wrappers.back()->hostParameters.size();
        }

        wrappers.clear();
        processors.clear();
    }

    if (seen != expectedHostParameters * (size_t) together * (size_t) state.iterations())
        state.SkipWithError ("the bare processor's parameters did not reach the wrapper");
}

void constructAndDestroyBare (benchmark::State& state) { constructAndDestroyBareProcessors (state, 1); }
BENCHMARK (constructAndDestroyBare)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void constructAndDestroyEightBare (benchmark::State& state) { constructAndDestroyBareProcessors (state, 8); }
BENCHMARK (constructAndDestroyEightBare)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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
