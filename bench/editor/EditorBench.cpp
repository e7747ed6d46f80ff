// Opening and closing the editor (container construction to first paint, then destruction) next to a bare JUCE
// editor of the same size in the same run, and the heap one open editor holds. Take figures from a build without
// sanitizers.
#include "EditorShell.h"
#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PluginAudioProcessorEditorContainer.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
std::atomic<long long> liveBytes { 0 };
} // namespace

// Counts the bytes the program holds on the heap, so a benchmark can read what an open editor keeps.
void* operator new (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
    {
        liveBytes += (long long) malloc_usable_size (p);
        return p;
    }
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept
{
    if (p != nullptr)
        liveBytes -= (long long) malloc_usable_size (p);
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    operator delete (p);
}

namespace
{
struct BenchProcessor
{
    BenchProcessor()
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::MessageManager::getInstance();
        dizoda::setHostKindForTesting (dizoda::HostKind::other, true);
        layer->addInput ("Dizoda");
        layer->addOutput ("Dizoda", [] (const juce::MidiMessage&) {});
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        dizoda::registerEditorShell();
        PluginAudioProcessorEditorContainer::setDisplayAreaProvider ([] (const juce::Component&) {
            return PluginAudioProcessorEditorContainer::DisplayAreas { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 } };
        });
        processor = std::make_unique<PluginAudioProcessor>();
    }

    ~BenchProcessor()
    {
        processor.reset();
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
        home.deleteRecursively();
    }

    juce::File home { juce::File::createTempFile ("dizoda-editor-bench") };
    std::shared_ptr<dizoda::VirtualMidiPortLayer> layer = std::make_shared<dizoda::VirtualMidiPortLayer>();
    std::unique_ptr<PluginAudioProcessor> processor;
};

BenchProcessor& bench()
{
    static BenchProcessor b;
    return b;
}

// A bare editor of the same size that paints one fill.
struct BareEditor : juce::AudioProcessorEditor
{
    explicit BareEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
        setSize (1440, 851);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

template <typename MakeEditor>
void openPaintClose (benchmark::State& state, MakeEditor make)
{
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (make());
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (image.getWidth());
        editor.reset();
    }
}

void editorOpenPaintClose (benchmark::State& state)
{
    auto& b = bench();
    openPaintClose (state, [&] { return b.processor->createEditor(); });
}

void bareEditorOpenPaintClose (benchmark::State& state)
{
    auto& b = bench();
    openPaintClose (state, [&] { return new BareEditor (*b.processor); });
}

// The heap an open editor holds (after its first paint), against the bare editor's.
template <typename MakeEditor>
void heapPerOpenEditor (benchmark::State& state, MakeEditor make)
{
    long long held = 0;
    for (auto _ : state)
    {
        const auto before = liveBytes.load();
        std::unique_ptr<juce::AudioProcessorEditor> editor (make());
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        image = {};
        held = liveBytes.load() - before;
        editor.reset();
    }
    state.counters["heapBytes"] = (double) held;
}

void editorHeap (benchmark::State& state)
{
    auto& b = bench();
    heapPerOpenEditor (state, [&] { return b.processor->createEditor(); });
}

void bareEditorHeap (benchmark::State& state)
{
    auto& b = bench();
    heapPerOpenEditor (state, [&] { return new BareEditor (*b.processor); });
}
} // namespace

BENCHMARK (editorOpenPaintClose)->Unit (benchmark::kMillisecond);
BENCHMARK (bareEditorOpenPaintClose)->Unit (benchmark::kMillisecond);
BENCHMARK (editorHeap)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (bareEditorHeap)->Unit (benchmark::kMillisecond)->Iterations (5);
