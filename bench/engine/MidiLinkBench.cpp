// The MIDI link's two hot paths: a host parameter change until its bytes reach the port layer, and an incoming
// NRPN (CC 99, 98, 6, 38) until the host holds the value. Each reports the heap allocations per message.
#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> allocationCount { 0 };
} // namespace

// Counts every allocation of the program; the benchmarks read the difference around their loops.
void* operator new (std::size_t size)
{
    ++allocationCount;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
// A processor on a virtual port layer whose "Dizoda" output counts the bytes it receives; HOME in a temporary
// folder so the benchmark never touches the user's data folder.
struct BenchLink
{
    BenchLink()
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::MessageManager::getInstance();
        dizoda::setHostKindForTesting (dizoda::HostKind::other, true);
        layer->addInput ("Dizoda");
        layer->addOutput ("Dizoda", [this] (const juce::MidiMessage& m)
                          { bytesOut += m.getRawDataSize(); });
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        processor = std::make_unique<PluginAudioProcessor>();
    }

    ~BenchLink()
    {
        processor.reset();
        dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
        home.deleteRecursively();
    }

    juce::File home { juce::File::createTempFile ("dizoda-bench") };
    std::shared_ptr<dizoda::VirtualMidiPortLayer> layer = std::make_shared<dizoda::VirtualMidiPortLayer>();
    std::unique_ptr<PluginAudioProcessor> processor;
    std::atomic<long long> bytesOut { 0 };
};

BenchLink& link()
{
    static BenchLink l;
    return l;
}

void hostChangeToPortBytes (benchmark::State& state)
{
    auto& l = link();
    int i = 0;
    const auto bytesBefore = l.bytesOut.load();
    const auto allocationsBefore = allocationCount.load();

    for (auto _ : state)
        l.processor->setParameter (98, (float) (++i % 16384) / 16383.0f);

    const auto messages = (double) state.iterations();
    state.counters["allocations/message"] = (double) (allocationCount.load() - allocationsBefore) / messages;
    state.counters["bytes/message"] = (double) (l.bytesOut.load() - bytesBefore) / messages;
}
BENCHMARK (hostChangeToPortBytes);

void incomingNrpnToHostValue (benchmark::State& state)
{
    auto& l = link();
    int i = 0;
    const auto allocationsBefore = allocationCount.load();

    for (auto _ : state)
    {
        const int v = ++i % 16384;
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 99, 3));
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 98, 115));
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 6, v / 128));
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 38, v % 128));
        benchmark::DoNotOptimize (l.processor->getParameter (98));
    }

    state.counters["allocations/message"] = (double) (allocationCount.load() - allocationsBefore) / (double) state.iterations();
}
BENCHMARK (incomingNrpnToHostValue);
} // namespace
