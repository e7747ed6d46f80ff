// The host's audio thread into the engine: a parameter change and host MIDI (in "DAW" mode, echoed, SysEx among
// it) neither allocate nor lock; what they start reaches the instrument afterwards, in the order given; and a
// stalled port never holds the host up.
#include "AllocationProbe.h"
#include "InstrumentProtocol.h"
#include "ProcessorLinkSupport.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
constexpr int filterCutoff = 98, arpRange = 4, arpOn = 97;

// The instrument's port as a plain recorder that a test can stall: a send blocks while it is stalled.
struct RecordingPort
{
    void receive (const juce::MidiMessage& m)
    {
        std::unique_lock<std::mutex> l (lock);
        ++arrivals;
        changed.notify_all();
        changed.wait (l, [this] { return ! stalled; });

        if (discarding)
        {
            l.unlock();
            std::this_thread::sleep_for (std::chrono::microseconds (100)); // slower than any host; a cable takes about 3 ms
            return;
        }

        received.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        changed.notify_all();
    }

    void setStalled (bool s)
    {
        const std::lock_guard<std::mutex> l (lock);
        stalled = s;
        changed.notify_all();
    }

    bool waitFor (const std::function<bool (const std::vector<std::vector<juce::uint8>>&)>& condition, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> l (lock);
        return changed.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return condition (received); });
    }

    bool waitForArrivals (int n, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> l (lock);
        return changed.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return arrivals >= n; });
    }

    std::vector<std::vector<juce::uint8>> take()
    {
        const std::lock_guard<std::mutex> l (lock);
        auto result = std::move (received);
        received.clear();
        return result;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<juce::uint8>> received;
    int arrivals = 0;
    bool stalled = false, discarding = false; // discarding: a slow cable that keeps nothing
};

// A processor whose detected ports ("Dizoda") lead to the recording port; host MIDI routing as given.
struct HostFixture
{
    explicit HostFixture (const char* defaultMidiInput = "", bool echo = false)
    {
        layer->addInput ("Dizoda");
        layer->addOutput ("Dizoda", [this] (const juce::MidiMessage& m) { port.receive (m); });
        MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        processor = std::make_unique<RecordingHandler>();
        processor->getPropertiesFile()->setValue ("DefaultMidiInput", defaultMidiInput);
        processor->getPropertiesFile()->setValue ("EchoMIDIFromHost", echo);
        pumpMessages (20); // the routing settings reach the audio thread through the message thread
        processor->setPlayConfigDetails (2, 2, 48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
    }

    ~HostFixture()
    {
        port.setStalled (false);
        processor.reset();
        MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
    }

    void runBlock (juce::MidiBuffer& midi)
    {
        audio.clear();
        processor->processBlock (audio, midi);
    }

    // Counts what the incoming handler got, on whatever thread it runs.
    struct RecordingHandler : PluginAudioProcessor
    {
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
        {
            if (source == nullptr)
                ++handledFromHost;

            PluginAudioProcessor::handleIncomingMidiMessage (source, message);
        }

        std::atomic<int> handledFromHost { 0 };
    };

    ScopedTempHome home;
    std::shared_ptr<VirtualMidiPortLayer> layer = std::make_shared<VirtualMidiPortLayer>();
    RecordingPort port;
    std::unique_ptr<RecordingHandler> processor;
    juce::AudioBuffer<float> audio { 2, 64 }; // the host's buffer, made before any block runs
};

std::vector<juce::uint8> parameterChange (int nm, int nl, int dm, int dl)
{
    const auto b = protocol::parameterChangeBytes (nm, nl, dm, dl);
    return { b.begin(), b.end() };
}

std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m) { return { m.getRawData(), m.getRawData() + m.getRawDataSize() }; }

// The edit-buffer dump of a preset with this name, as the instrument would send it.
juce::MidiMessage editBufferDump (const juce::String& name)
{
    SysexReader reader;
    reader.setPresetName (name);
    reader.fillMemoryFromPreset();
    const auto bytes = protocol::bytesFromText (protocol::panelSoundText (reader));
    return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
}
} // namespace

TEST (AudioThreadProbe, SeesAllocationsAndLocks)
{
    // The probe itself must be able to fail: an allocation and a lock inside it are counted.
    std::size_t allocations = 0, locks = 0;
    {
        ScopedAudioThreadProbe probe;
        auto* text = new juce::String ("counted");
        juce::CriticalSection section;
        section.enter();
        section.exit();
        std::mutex m;
        m.lock();
        m.unlock();
        delete text;
        allocations = probe.allocations();
        locks = probe.locks();
    }
    EXPECT_GE (allocations, 1u);
    EXPECT_GE (locks, 2u);
}

TEST (AudioThread, HostParameterChangesNeitherAllocateNorLock)
{
    HostFixture f;
    auto& p = *f.processor;

    // The host's audio thread is never the message thread.
    std::size_t allocations = 0, locks = 0;
    std::thread audio ([&]
                       {
        p.setParameter (filterCutoff, 0.1f); // first use of everything on this thread
        p.flushHostChanges();
        f.port.take();

        ScopedAudioThreadProbe probe;

        for (int i = 1; i <= 200; ++i)
        {
            p.setParameter (filterCutoff, (float) i / 200.0f);
            p.setParameter (arpRange, (float) (i % 7) / 6.0f);
            p.setParameter (arpOn, (float) (i % 2));
        }

        allocations = probe.allocations();
        locks = probe.locks(); });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);

    // The work really happened: the last value of each parameter reached the port.
    p.flushHostChanges();
    const auto sent = f.port.take();
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back(), parameterChange (3, 114, 0, 0));
    EXPECT_NE (std::find (sent.begin(), sent.end(), parameterChange (3, 115, 127, 127)), sent.end());
    EXPECT_NE (std::find (sent.begin(), sent.end(), parameterChange (3, 21, 0, 4)), sent.end()); // 200 % 7 = 4
}

TEST (AudioThread, HostMidiInDawModeNeitherAllocatesNorLocks)
{
    HostFixture f ("DAW", true);
    auto& p = *f.processor;

    // Warm-up block, so that first-use initialisation is not counted.
    juce::MidiBuffer warm;
    warm.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), 0);
    f.runBlock (warm);
    p.flushHostChanges();
    f.port.take();
    const int handledBefore = p.handledFromHost;

    // A block as a host hands it over: built before the probe (the host owns it).
    juce::MidiBuffer midi;
    const auto dump = editBufferDump ("From The Host");
    midi.addEvent (dump, 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 3), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 115), 2);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 64), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, 0), 4);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 20);

    std::size_t allocations = 0, locks = 0;
    {
        ScopedAudioThreadProbe probe;
        f.runBlock (midi);
        allocations = probe.allocations();
        locks = probe.locks();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);

    // Handled as the instrument's: the dump became the current preset, then the NRPN moved the cutoff; and all of
    // it was echoed to the instrument unchanged, in order.
    p.flushHostChanges();
    EXPECT_EQ (p.handledFromHost - handledBefore, 6);
    EXPECT_NEAR (p.getParameter (filterCutoff), 8192.0f / 16383.0f, 1.0e-6f);
    {
        const juce::ScopedLock sl (p.presetLock);
        EXPECT_EQ (p.presetReader->getPresetName(), "From The Host");
    }

    ASSERT_TRUE (f.port.waitFor ([] (const auto& r) { return r.size() >= 6; }));
    const auto echoed = f.port.take();
    ASSERT_EQ (echoed.size(), 6u);
    EXPECT_EQ (echoed[0], bytesOf (dump));
    EXPECT_EQ (echoed[4], bytesOf (juce::MidiMessage::controllerEvent (1, 38, 0)));
    EXPECT_EQ (echoed[5], bytesOf (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90)));
}

TEST (AudioThread, HostChangesAndHostMidiReachTheInstrumentInTheOrderGiven)
{
    HostFixture f ("", true); // host MIDI echoed to the instrument, not handled
    auto& p = *f.processor;
    std::vector<std::vector<juce::uint8>> expected;

    // Played on a thread of its own, as a host's audio thread: everything goes through the queue.
    std::thread audio ([&]
                       {
        for (int i = 0; i < 300; ++i)
        {
            const int v = i % 128;
            p.setParameter (filterCutoff, ((float) (v * 128) + 0.5f) / 16383.0f);
            expected.push_back (parameterChange (3, 115, v, 0));

            juce::MidiBuffer midi;
            const auto note = juce::MidiMessage::noteOn (1, v, (juce::uint8) 100);
            midi.addEvent (note, 0);

            if (i % 50 == 0)
            {
                const auto dump = editBufferDump ("Burst " + juce::String (i));
                midi.addEvent (dump, 1);
                expected.push_back (bytesOf (note));
                expected.push_back (bytesOf (dump));
            }
            else
            {
                expected.push_back (bytesOf (note));
            }

            f.runBlock (midi);
        } });
    audio.join();

    ASSERT_TRUE (f.port.waitFor ([&] (const auto& r) { return r.size() >= expected.size(); }));
    const auto received = f.port.take();
    ASSERT_EQ (received.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (received[i], expected[i]) << "message " << i;
}

TEST (MessageThread, AChangeIsSentBeforeTheCallReturnsAndBeforeWhatTheCallerSendsNext)
{
    HostFixture f;
    auto& p = *f.processor;

    // A host thread's changes wait in the queue while the port is stalled; the message thread's change comes after
    // them, and what the editor sends next after that.
    f.port.setStalled (true);
    std::thread host ([&] { p.setParameter (arpRange, 1.0f / 6.0f); });
    host.join();
    ASSERT_TRUE (f.port.waitForArrivals (1)); // the engine thread hangs in this send
    std::thread again ([&] { p.setParameter (arpOn, 1.0f); });
    again.join(); // queued behind it
    f.port.setStalled (false);
    ASSERT_TRUE (f.port.waitFor ([] (const auto& r) { return r.size() >= 2; }));

    p.setParameter (filterCutoff, 0.5f);
    EXPECT_TRUE (f.port.waitForArrivals (3, 0)) << "sent before setParameter returned";
    p.sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    ASSERT_TRUE (f.port.waitFor ([] (const auto& r) { return r.size() >= 4; }));
    const auto sent = f.port.take();
    ASSERT_EQ (sent.size(), 4u);
    EXPECT_EQ (sent[0], parameterChange (3, 21, 0, 1));
    EXPECT_EQ (sent[1], parameterChange (3, 114, 0, 1));
    EXPECT_EQ (sent[2], parameterChange (3, 115, 63, 127));
    EXPECT_EQ (sent[3], bytesOf (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
}

TEST (AudioThread, AFullQueueNeverBlocksAndTheLastValueOfEachParameterArrives)
{
    HostFixture f;
    auto& p = *f.processor;

    // The port stops taking messages: the engine thread hangs in the first send (a change from a host thread, which
    // is never the message thread).
    f.port.setStalled (true);
    std::thread first ([&] { p.setParameter (filterCutoff, 0.0f + 1.0f / 16383.0f); });
    first.join();
    ASSERT_TRUE (f.port.waitForArrivals (1));

    // The host goes on changing parameters, far more than the queue holds, and is never held up.
    const int parameters[] = { filterCutoff, arpRange, arpOn };
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
                      {
        for (int i = 0; i < 20000; ++i)
            for (auto index : parameters)
                p.setParameter (index, (float) ((i + index) % 1000) / 999.0f);

        p.setParameter (filterCutoff, 0.5f);
        p.setParameter (arpRange, 1.0f / 6.0f);
        p.setParameter (arpOn, 1.0f);
        hostDone = true; });

    // The host finishes while the port is still stalled.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! hostDone && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);

    EXPECT_TRUE (hostDone.load());
    host.join();

    // Once the port moves again, the last value of every parameter reaches it.
    f.port.setStalled (false);
    ASSERT_TRUE (f.port.waitFor ([] (const auto& r)
                                 {
        auto has = [&] (const std::vector<juce::uint8>& m) { return std::find (r.begin(), r.end(), m) != r.end(); };
        return has (parameterChange (3, 115, 63, 127)) && has (parameterChange (3, 21, 0, 1)) && has (parameterChange (3, 114, 0, 1)); }));

    p.flushHostChanges();
    const auto sent = f.port.take();
    auto lastOf = [&] (int nm, int nl)
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if ((*it)[5] == nm && (*it)[6] == nl)
                return *it;

        return std::vector<juce::uint8>();
    };

    EXPECT_EQ (lastOf (3, 115), parameterChange (3, 115, 63, 127));
    EXPECT_EQ (lastOf (3, 21), parameterChange (3, 21, 0, 1));
    EXPECT_EQ (lastOf (3, 114), parameterChange (3, 114, 0, 1));
}

TEST (AudioThread, AHostFasterThanThePortNeverKeepsAStateSaveWaiting)
{
    // A host rendering offline changes parameters as fast as it can, far faster than the port takes them. The
    // engine keeps up by coalescing; a state save in the meantime must still come back.
    HostFixture f ("DAW", true);
    auto& p = *f.processor;
    f.port.discarding = true;

    std::atomic<bool> stop { false };
    std::thread host ([&]
                      {
        juce::MidiBuffer midi;

        for (int i = 0; ! stop; ++i)
        {
            p.setParameter (filterCutoff, (float) (i % 1000) / 999.0f);
            p.setParameter (arpOn, (float) (i % 2));
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 3), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 115), 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, i % 128), 2);
            f.runBlock (midi);
        } });

    ASSERT_TRUE (f.port.waitForArrivals (100, 20000));

    std::atomic<int> saves { 0 };
    std::thread saver ([&]
                       {
        for (int i = 0; i < 3; ++i)
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            ++saves;
        } });

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (saves < 3 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    EXPECT_EQ (saves.load(), 3) << "the state saves waited for the host to stop";
    stop = true;
    host.join();
    saver.join();
}

TEST (AudioThread, HostMidiAndInstrumentDumpsSideBySideNeverDeadlock)
{
    // The engine thread handles host MIDI ("DAW") holding its work lock and then takes the editor lock; a MIDI
    // thread loading a stored-preset dump holds the editor lock while the preset's values reach the host. The
    // engine's own calls must therefore never wait for the work lock.
    Link link;
    link.attachEditor();
    auto& p = *link.processor;
    p.getPropertiesFile()->setValue ("DefaultMidiInput", "DAW");
    pumpMessages (20); // the routing setting reaches the audio thread through the message thread

    std::atomic<bool> stop { false };
    std::atomic<int> dumps { 0 };
    std::thread instrumentSide ([&]
                                {
        const auto dump = link.instrument->makeStoredPresetDump (3);

        while (! stop)
        {
            link.instrument->sendRaw (dump);
            ++dumps;
        } });

    juce::AudioBuffer<float> audio (2, 64);
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int blocks = 0;

    while (dumps < 50 && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 99, 3), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 98, 115), 1);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 38, blocks % 128), 2);
        audio.clear();
        p.processBlock (audio, midi);
        ++blocks;
        juce::Thread::sleep (1);
    }

    stop = true;

    if (dumps < 50)
    {
        ADD_FAILURE() << "the engine is stuck";
        std::abort(); // the threads cannot be joined
    }

    instrumentSide.join();
    link.settle();
    p.flushHostChanges();
}
