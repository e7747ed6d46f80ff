/*
 * Measures the librarian's bank work at two levels. Two benchmarks time the mirror folder alone,
 * writing it from a bank held in memory and building a bank back from it. The other two run a
 * whole GET and a whole restore between a real processor and a simulated instrument over a link
 * slowed to cable speed, and report the time as a ratio to the bare wire time. The benchmarks
 * share one temporary HOME, which each asks for before anything else, and a silent view stands in
 * for the user interface.
 */
#include "DinRateLink.h"
#include "HardwareSync.h"
#include "MirrorWriter.h"
#include "PluginProcessor.h"
#include "PortHandlerClient.h"
#include "SimulatedInstrument.h"
#include "support/MessagePump.h"

#include <benchmark/benchmark.h>

namespace
{
namespace bank = dizoda::bank;

// One temporary HOME for the whole run (JUCE is set up by main).
struct Environment
{
    Environment()
    {
        // The transport and HOME are set here because each benchmark calls environment() before it
        // builds a processor.
        PortHandlerClient::setDirectTransportForTesting (true);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        home.createDirectory();
    }

    ~Environment() { home.deleteRecursively(); }

    juce::File home { juce::File::createTempFile ("dizoda-librarian-bench") };
};

Environment& environment()
{
    static Environment e;
    return e;
}

juce::MemoryBlock someBank()
{
    juce::MemoryBlock b ((size_t) bank::bankSize, true);
    auto* d = static_cast<juce::uint8*> (b.getData());
    std::memcpy (d, bank::computerBankHeader, bank::headerSize);

    // The remainder keeps each byte below 128, as SysEx data bytes must be: i = 10 gives 130 % 128
    // = 2. The last byte is left for the 0xf7 that ends the message.
    for (int i = bank::headerSize; i < bank::bankSize - 1; ++i)
        d[i] = (juce::uint8) ((i * 13) % 128);

    d[bank::bankSize - 1] = 0xf7;
    return b;
}

struct SilentView : HardwareSync::View
{
    // Notes when the writing of the mirror starts, that is when the whole dump has arrived.
    void syncDisplayChanged() override
    {
        // The pointer is null until the benchmark sets it, since the view must exist before the
        // HardwareSync that takes it. The test for 0.0 keeps the first moment when later display
        // changes arrive during the same writing.
        if (sync != nullptr && sync->isWriting() && dumpArrived == 0.0)
            dumpArrived = juce::Time::getMillisecondCounterHiRes();
    }
    void alert (const juce::String&, const juce::String&) override {}
    void chooseBankFileToSave (const juce::File&, std::function<void (const juce::File&)>) override {}
    void chooseBankFileToLoad (const juce::File&, std::function<void (const juce::File&)> chosen) override
    {
        // Answers at once, inside the call, in place of a file dialog. With no file set the
        // callback is not run, as if the user had cancelled.
        if (bankToLoad != juce::File())
            chosen (bankToLoad);
    }

    juce::File bankToLoad;

    HardwareSync* sync = nullptr;
    double dumpArrived = 0.0;
};

void writeMirrorFromHeldDump (benchmark::State& state)
{
    environment();
    const auto folder = environment().home.getChildFile ("mirror-write");
    const auto held = someBank();

    // The folder is not emptied between iterations, so passes after the first write over an
    // existing mirror.
    for (auto _ : state)
        benchmark::DoNotOptimize (bank::writeMirror (folder, held).size());
}
BENCHMARK (writeMirrorFromHeldDump)->Unit (benchmark::kMillisecond);

void buildBankFromMirror (benchmark::State& state)
{
    environment();
    const auto folder = environment().home.getChildFile ("mirror-build");
    // Written once before the loop, so only the reading back is timed.
    bank::writeMirror (folder, someBank());

    for (auto _ : state)
        benchmark::DoNotOptimize (bank::buildBankFromMirror (folder).getSize());
}
BENCHMARK (buildBankFromMirror)->Unit (benchmark::kMillisecond);

// GET over a MIDI cable at 3125 bytes a second: from the bank request reaching the instrument to the mirror
// written, next to the wire time of the dump's 203800 bytes (65.2 s).
void bankSyncAtDinRate (benchmark::State& state)
{
    environment();
    auto layer = std::make_shared<dizoda::VirtualMidiPortLayer>();
    // The processor gets the slowed layer and the instrument sits directly on the inner one, so
    // traffic between them passes the rate limit. It must be installed before the processor is
    // made, as it applies to new processors.
    dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (std::make_shared<dizoda::test::DinRateLayer> (layer));
    auto instrument = std::make_unique<dizoda::test::SimulatedInstrument> (*layer);
    auto processor = std::make_unique<PluginAudioProcessor>();
    SilentView view;
    auto sync = std::make_unique<HardwareSync> (*processor, processor->getHardwareBankFolder(), view);
    processor->panelLibrarian = sync.get();
    view.sync = sync.get();
    const double wire = dizoda::test::DinRateLayer::wireSeconds (bank::bankSize);
    double ratio = 0.0, arrival = 0.0, writing = 0.0;

    for (auto _ : state)
    {
        instrument->clearReceived();
        // Back to 0.0 so that the view notes the arrival of this iteration's dump.
        view.dumpArrived = 0.0;
        sync->pressGet();
        double requested = 0.0;

        dizoda::test::pumpUntil ([&]
                                 {
                                     // Looks for the 17-byte request with 0x03 at index 4 and
                                     // notes when it was first seen. The length is tested before
                                     // the index is read, and once the time is set the list is not
                                     // searched again.
                                     if (requested == 0.0)
                                         for (const auto& m : instrument->getReceived())
                                             if (m.isSysEx() && m.getRawDataSize() == 17 && m.getRawData()[4] == 0x03)
                                                 requested = juce::Time::getMillisecondCounterHiRes();
                                     return sync->isSynced(); },
                                 200000);

        const double now = juce::Time::getMillisecondCounterHiRes();
        const double seconds = (now - requested) / 1000.0;
        // The manual time leaves out what passes between the button press and the request's
        // arrival. A total of 66 s against 65.2 s on the wire gives a ratio of about 1.01, and the
        // arrival and writing figures add up to the total.
        state.SetIterationTime (seconds);
        ratio = seconds / wire;
        arrival = (view.dumpArrived - requested) / 1000.0;
        writing = (now - view.dumpArrived) / 1000.0;
    }

    state.counters["wire_s"] = wire;
    state.counters["dump_in_s"] = arrival;
    state.counters["mirror_written_s"] = writing;
    state.counters["ratio_to_wire"] = ratio;
    // Taken down in reverse: the processor's raw pointer is cleared before the object behind it
    // goes, the sync goes before the processor it was built on, and the layer is reset so that
    // later processors do not get this one.
    processor->panelLibrarian = nullptr;
    sync.reset();
    processor.reset();
    instrument.reset();
    dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
}
BENCHMARK (bankSyncAtDinRate)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);

// Restore over a MIDI cable at 3125 bytes a second, through the system's sender into a kernel-like port: from the
// bank's send to its last byte at the instrument, next to the wire time of its 203800 bytes (65.2 s). The GET that
// follows starts once the bank has left (get_after_bank_s); the instrument's answer is not waited for.
void bankRestoreAtDinRate (benchmark::State& state)
{
    environment();
    auto layer = std::make_shared<dizoda::VirtualMidiPortLayer>();
    dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (std::make_shared<dizoda::test::DinRateLayer> (layer));
    auto instrument = std::make_unique<dizoda::test::SimulatedInstrument> (*layer);
    auto processor = std::make_unique<PluginAudioProcessor>();
    SilentView view;
    auto sync = std::make_unique<HardwareSync> (*processor, processor->getHardwareBankFolder(), view);
    processor->panelLibrarian = sync.get();
    view.sync = sync.get();
    view.bankToLoad = environment().home.getChildFile ("restore.syx");
    const auto bankBytes = someBank();
    // The file must be complete before restore(), because the view hands it over as the user's
    // choice.
    view.bankToLoad.replaceWithData (bankBytes.getData(), bankBytes.getSize());
    const double wire = dizoda::test::DinRateLayer::wireSeconds (bank::bankSize);
    double ratio = 0.0, getAfter = 0.0;

    // The instrument answers first, so the restore button finds it connected.
    sync->connectToHardware();
    dizoda::test::pumpUntil ([&]
                             { return sync->isConnected(); },
                             10000);

    for (auto _ : state)
    {
        instrument->clearReceived();
        double sendStarted = 0.0, bankIn = 0.0, getStarted = 0.0;
        // Counts from zero again, to match the list just cleared.
        int seen = 0;
        sync->restore();

        dizoda::test::pumpUntil ([&]
                                 {
                                     const auto now = juce::Time::getMillisecondCounterHiRes();
                                     if (sendStarted == 0.0 && sync->isSendingBank())
                                         sendStarted = now;
                                     // The rest runs only when a message has come in, because the
                                     // list copied below can hold the whole bank.
                                     if (instrument->getNumReceived() == seen)
                                         return false;
                                     seen = instrument->getNumReceived();
                                     const auto received = instrument->getReceived();
                                     // A message of exactly the bank's size marks its arrival, and
                                     // the 17-byte message with 0x04 at index 4 counts only after
                                     // that. The scan restarts from the first message each time,
                                     // so the tests for 0.0 keep the first times. If both are
                                     // found in one scan they share the same time and
                                     // get_after_bank_s is 0.
                                     for (size_t i = 0; i < received.size(); ++i)
                                         if (received[i].getRawDataSize() == bank::bankSize && bankIn == 0.0)
                                             bankIn = now;
                                         else if (bankIn != 0.0 && getStarted == 0.0 && received[i].isSysEx() && received[i].getRawDataSize() == 17
                                                  && received[i].getRawData()[4] == 0x04)
                                             getStarted = now;
                                     return getStarted != 0.0; },
                                 200000);

        const double seconds = (bankIn - sendStarted) / 1000.0;
        state.SetIterationTime (seconds);
        ratio = seconds / wire;
        getAfter = (getStarted - bankIn) / 1000.0;
    }

    state.counters["wire_s"] = wire;
    state.counters["ratio_to_wire"] = ratio;
    state.counters["get_after_bank_s"] = getAfter;
    processor->panelLibrarian = nullptr;
    sync.reset();
    processor.reset();
    instrument.reset();
    dizoda::MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
}
// One iteration, as a single pass takes over a minute at this rate.
BENCHMARK (bankRestoreAtDinRate)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleted here while JUCE is still set up; the static Environment is destroyed only after main
    // has returned, when the initialiser is gone.
    environment().home.deleteRecursively();
    return 0;
}
