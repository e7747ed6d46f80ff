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
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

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
// <new> declares the sized forms only where the compiler uses sized deallocation; they are replaced for every one.
void operator delete (void*, std::size_t) noexcept;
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
// the engine thread would (the way to the port's bytes). Either way every change must reach the port. The loop runs
// on a thread of its own, as a host's audio thread: on the message thread (this one) a change completes at once.
void hostChanges (benchmark::State& state, bool sendEach)
{
    auto& l = link();
    l.processor->flushHostChanges();

    std::thread host ([&]
                      {
        static int i = 0; // goes on across runs: a value equal to the stored one would send nothing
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
            state.SkipWithError ("the changes did not reach the port"); });

    host.join();
}

// What the host's audio thread pays per change: bursts of 64 changes (a block's automation), timed on the host's
// thread; between bursts the queue is emptied, as the engine thread does between blocks. Every change must reach
// the port, none coalesced.
void hostChangeToQueue (benchmark::State& state)
{
    constexpr int burst = 64;
    auto& l = link();
    l.processor->flushHostChanges();

    std::thread host ([&]
                      {
        static int i = 0;
        const auto bytesBefore = l.bytesOut.load();
        long long allocations = 0; // in the bursts only: the flush between them is the engine's work
        double nanoseconds = 0;

        for (auto _ : state)
        {
            const auto allocationsBefore = allocationCount;
            const auto start = std::chrono::steady_clock::now();

            for (int k = 0; k < burst; ++k)
                l.processor->setParameter (98, (float) (++i % 16384) / 16383.0f);

            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            allocations += allocationCount - allocationsBefore;
            state.SetIterationTime (elapsed.count());
            nanoseconds += elapsed.count() * 1.0e9;
            l.processor->flushHostChanges();
        }

        const auto changes = (double) state.iterations() * burst;
        state.counters["ns/change"] = nanoseconds / changes;
        state.counters["allocations/message"] = (double) allocations / changes;
        state.counters["bytes/message"] = (double) (l.bytesOut.load() - bytesBefore) / changes;

        if (l.bytesOut.load() - bytesBefore != 10 * (long long) changes)
            state.SkipWithError ("the changes did not all reach the port"); });

    host.join();
}
BENCHMARK (hostChangeToQueue)->UseManualTime();

// The same with no pause for the engine: the host outruns the port, the queue stays full and changes coalesce.
void hostChangeToFullQueue (benchmark::State& state) { hostChanges (state, false); }
BENCHMARK (hostChangeToFullQueue);

void hostChangeToPortBytes (benchmark::State& state) { hostChanges (state, true); }
BENCHMARK (hostChangeToPortBytes);

// The four controllers of one NRPN (CC 99, 98, 6, 38) for the filter cutoff, until the host holds the value.
void incomingNrpns (benchmark::State& state)
{
    auto& l = link();
    static int i = 0; // goes on across runs: a value equal to the stored one would change nothing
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

// On the message thread (this one).
void incomingNrpnToHostValue (benchmark::State& state) { incomingNrpns (state); }
BENCHMARK (incomingNrpnToHostValue);

// On a thread of its own, as the MIDI input's or the pipe reader's thread, where the instrument's messages arrive.
void incomingNrpnToHostValueOnInputThread (benchmark::State& state)
{
    std::thread input ([&] { incomingNrpns (state); });
    input.join();
}
BENCHMARK (incomingNrpnToHostValueOnInputThread);
} // namespace
