// The MIDI link's hot paths: a host parameter change into the engine's queue (what the host's audio thread pays), the
// same change until its bytes reach the port layer, and an incoming NRPN (CC 99, 98, 6, 38) until the host holds the
// value. Each reports the heap allocations per message made on the benchmark's thread, and fails when the work it
// measures did not happen.
#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PluginProcessor.h"
#include "PortHandlerClient.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
thread_local long long allocationCount = 0;
} // namespace

// Counts every allocation of the thread that makes it; the benchmarks read the difference around their loops.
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
        PortHandlerClient::setDirectTransportForTesting (true); // the instrument's ports, not a port handler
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

// Host changes of the filter cutoff: only queued (what the host's thread pays), or each one also sent at once as
// the engine thread would (the way to the port's bytes). Either way every change must reach the port.
void hostChanges (benchmark::State& state, bool sendEach)
{
    auto& l = link();
    static int i = 0; // goes on across runs: a value equal to the stored one would send nothing
    l.processor->flushHostChanges();
    const auto bytesBefore = l.bytesOut.load();
    const auto allocationsBefore = allocationCount;

    for (auto _ : state)
    {
        l.processor->setParameter (98, (float) (++i % 16384) / 16383.0f);

        if (sendEach)
            l.processor->flushHostChanges();
    }

    const auto messages = (double) state.iterations();
    state.counters["allocations/message"] = (double) (allocationCount - allocationsBefore) / messages;
    l.processor->flushHostChanges();
    state.counters["bytes/message"] = (double) (l.bytesOut.load() - bytesBefore) / messages;

    // Queued changes of one parameter may be coalesced when the queue is full; sent one by one, none may be.
    if (sendEach ? l.bytesOut.load() - bytesBefore != 10 * (long long) state.iterations() : l.bytesOut.load() == bytesBefore)
        state.SkipWithError ("the changes did not reach the port");
}

void hostChangeToQueue (benchmark::State& state) { hostChanges (state, false); }
BENCHMARK (hostChangeToQueue);

void hostChangeToPortBytes (benchmark::State& state) { hostChanges (state, true); }
BENCHMARK (hostChangeToPortBytes);

void incomingNrpnToHostValue (benchmark::State& state)
{
    auto& l = link();
    int i = 0;
    const auto allocationsBefore = allocationCount;
    int lastValue = 0;

    for (auto _ : state)
    {
        const int v = ++i % 16384;
        lastValue = v;
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 99, 3));
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 98, 115));
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 6, v / 128));
        l.processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 38, v % 128));
        benchmark::DoNotOptimize (l.processor->getParameter (98));
    }

    state.counters["allocations/message"] = (double) (allocationCount - allocationsBefore) / (double) state.iterations();

    if (std::abs (l.processor->getParameter (98) - (float) lastValue / 16383.0f) > 1.0e-6f)
        state.SkipWithError ("the host does not hold the last value received");
}
BENCHMARK (incomingNrpnToHostValue);
} // namespace
