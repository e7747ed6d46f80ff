// The three transports: direct ports through the port layer, the port handler's pipe (against the handler's own
// test build) and the child process (against the child program of these tests).
#include "InstrumentProtocol.h"
#include "MidiTransport.h"
#include "PipeConnection.h"
#include "SimulatedInstrument.h"
#include "StandInHandler.h"
#include "TransportOpens.h"
#include "support/HandlerProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <unistd.h>

using namespace dizoda;
using namespace dizoda::test;
using OpenResult = MidiTransport::OpenResult;

namespace
{
bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

struct RecordingReceiver : MidiTransport::Receiver
{
    void transportMessageReceived (const juce::MidiMessage& m, const juce::String& source) override
    {
        const std::lock_guard<std::mutex> g (lock);
        messages.push_back (m);
        sources.add (source);
    }

    void transportPartialSysex (juce::int64 n) override { partial = n; }

    std::vector<juce::MidiMessage> get()
    {
        const std::lock_guard<std::mutex> g (lock);
        return messages;
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> g (lock);
        return messages.size();
    }

    std::mutex lock;
    std::vector<juce::MidiMessage> messages;
    juce::StringArray sources;
    std::atomic<juce::int64> partial { -1 };
};

juce::MidiMessage sysex (std::initializer_list<int> bytes)
{
    std::vector<juce::uint8> b;
    for (auto v : bytes)
        b.push_back ((juce::uint8) v);
    return juce::MidiMessage (b.data(), (int) b.size());
}
} // namespace

//==============================================================================
TEST (DirectTransport, OpensByTheIdentifierOfTheScanNeverByPosition)
{
    VirtualMidiPortLayer layer;
    RecordingReceiver receiver;
    DirectMidiTransport transport (layer, receiver);

    layer.addInput ("Synth A");
    layer.addInput ("Dizoda");
    const auto scan = layer.getInputs();

    // After the scan the first device goes and another comes: the list position of "Dizoda" now names another port.
    layer.removeInput (scan[0].identifier);
    layer.addInput ("Other");

    EXPECT_EQ (transport.openInput (scan[0], 1), OpenResult::failed); // gone: nothing else is opened in its place
    EXPECT_EQ (layer.getNumOpenInputs(), 0);

    ASSERT_EQ (transport.openInput (scan[1], 1), OpenResult::opened);
    EXPECT_TRUE (layer.inject (scan[1].identifier, juce::MidiMessage::noteOn (1, 60, 0.5f)));
    ASSERT_EQ (receiver.count(), 1u);
    EXPECT_EQ (receiver.sources[0], "Dizoda");

    // Slot 2 is an input of its own; reopening a slot closes what it held.
    ASSERT_EQ (transport.openInput (scan[1], 2), OpenResult::opened);
    EXPECT_EQ (layer.getNumOpenInputs(), 2);
    transport.closeInput (1);
    EXPECT_EQ (layer.getNumOpenInputs(), 1);
    EXPECT_EQ (transport.openInput (scan[1], 3), OpenResult::failed);
}

TEST (DirectTransport, SendsOnManyThreadsWhileTheOutputIsReplaced)
{
    VirtualMidiPortLayer layer;
    RecordingReceiver receiver;
    DirectMidiTransport transport (layer, receiver);
    std::atomic<int> delivered { 0 };
    const auto a = layer.addOutput ("A", [&] (const juce::MidiMessage&)
                                    { ++delivered; });
    const auto b = layer.addOutput ("B", [&] (const juce::MidiMessage&)
                                    { ++delivered; });
    const auto outputs = layer.getOutputs();

    ASSERT_EQ (transport.openOutput (outputs[0]), OpenResult::opened);
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    std::vector<std::thread> senders;

    for (int t = 0; t < 4; ++t)
        senders.emplace_back ([&]
                              {
            while (! stop)
            {
                transport.send (juce::MidiMessage::controllerEvent (1, 7, 1));
                ++sent;
            } });

    ASSERT_TRUE (eventually ([&]
                             { return sent > 100; }));

    for (int i = 0; i < 300; ++i)
    {
        if (i % 10 == 0)
            std::this_thread::yield();
        transport.openOutput (outputs[i % 2]);
        if (i % 50 == 0)
            transport.closeOutput();
    }

    stop = true;
    for (auto& t : senders)
        t.join();

    EXPECT_GT (delivered.load(), 0);
    EXPECT_LE (delivered.load(), sent.load());
    EXPECT_EQ (layer.getNumOpenOutputs(), 1);
    juce::ignoreUnused (a, b);

    // A failed open leaves no output behind (the old one is closed too).
    EXPECT_EQ (transport.openOutput ({ "Gone", "no-such-id" }), OpenResult::failed);
    EXPECT_FALSE (transport.isOutputOpen());
    EXPECT_EQ (layer.getNumOpenOutputs(), 0);
}

//==============================================================================
TEST (PipeTransport, PayloadsFromTheHandler)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver);

    auto payload = [] (std::initializer_list<int> head, const juce::String& text = {})
    {
        juce::MemoryBlock block;
        for (auto v : head)
        {
            const auto b = (juce::uint8) v;
            block.append (&b, 1);
        }
        block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return block;
    };

    transport.handlePayload (payload ({ 0 }, "numBytesSoFar::1234"));
    EXPECT_EQ (receiver.partial.load(), 1234);

    // Progress text that is not valid UTF-8 is dropped before it becomes a juce::String.
    for (const char* bad : { "numBytesSoFar::99\xc0", "numBytesSoFar::\xe0\x80\xaf" "99" })
    {
        juce::MemoryBlock block ("\0", 1);
        block.append (bad, std::strlen (bad));
        transport.handlePayload (block);
    }
    EXPECT_EQ (receiver.partial.load(), 1234);

    transport.handlePayload (payload ({ 0 }, "openMidiIn-FAIL")); // nobody waits: nothing happens
    transport.handlePayload (payload ({ 0 }, "quit-OK"));
    transport.handlePayload (payload ({ 5, 0x90, 0x40, 0x40 }));
    transport.handlePayload (payload ({}, "DizodaMidiPortHandlerApplication : activeSense"));
    transport.handlePayload (payload ({ 1, 0x40, 0x40 })); // a data byte first is no message
    transport.handlePayload (payload ({ 1, 0x90, 0x40 })); // a note-on of two bytes is no message
    transport.handlePayload (payload ({ 1 }));
    transport.handlePayload (payload ({}));
    EXPECT_EQ (receiver.count(), 0u);

    transport.handlePayload (payload ({ 1, 0x90, 0x40, 0x7f }));
    transport.handlePayload (payload ({ 1, 0xf0, 0x04, 0x0c, 0x32, 0x03, 0x73, 0xf7 }));
    const auto got = receiver.get();
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_TRUE (got[1].isSysEx());
    EXPECT_EQ (got[1].getRawDataSize(), 7);
    EXPECT_EQ (receiver.sources[0], "");
}

namespace
{
// A handler's end of the pipe that only records the payloads it receives.
class RecordingHandlerEnd final : public pipe::PipeConnection
{
public:
    RecordingHandlerEnd()
        : pipe::PipeConnection (CallbackThread::readerThread) {}
    ~RecordingHandlerEnd() override { disconnect(); }

    std::vector<juce::MemoryBlock> received()
    {
        const std::lock_guard<std::mutex> g (lock);
        return payloads;
    }

private:
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& m) override
    {
        const std::lock_guard<std::mutex> g (lock);
        payloads.push_back (m);
    }

    std::mutex lock;
    std::vector<juce::MemoryBlock> payloads;
};

juce::MemoryBlock kindAnd (juce::uint8 kind, const juce::MemoryBlock& body)
{
    juce::MemoryBlock block (&kind, 1);
    block.append (body.getData(), body.getSize());
    return block;
}
} // namespace

TEST (PipeTransport, WhatIsSentBeforeTheHandlerAttachesFollowsTheProbeInOrder)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 200);
    const auto pipeName = pipe::makeUniquePipeName();
    std::atomic<int> unreachable { 0 };
    ASSERT_TRUE (transport.connectInBackground (pipeName, 10000, {}, [&] { ++unreachable; }));

    // No handler yet: these return at once and are held.
    transport.send (juce::MidiMessage::controllerEvent (1, 99, 3));
    transport.sendRescanNotice();
    transport.send (juce::MidiMessage::controllerEvent (1, 6, 1));

    RecordingHandlerEnd handler;
    ASSERT_TRUE (handler.createPipe (pipeName, 50));
    ASSERT_TRUE (transport.waitUntilProbed (10000));
    transport.send (juce::MidiMessage::controllerEvent (1, 38, 2)); // after the probe: straight out

    ASSERT_TRUE (eventually ([&]
                             { return handler.received().size() == 5; }));
    const auto got = handler.received();
    EXPECT_EQ (got[0], kindAnd (0, juce::MemoryBlock ("init", 4)));
    EXPECT_EQ (got[1], kindAnd (1, juce::MemoryBlock ("\xb0\x63\x03", 3)));
    EXPECT_EQ (got[2], pipe::makeRescanNoticePayload());
    EXPECT_EQ (got[3], kindAnd (1, juce::MemoryBlock ("\xb0\x06\x01", 3)));
    EXPECT_EQ (got[4], kindAnd (1, juce::MemoryBlock ("\xb0\x26\x02", 3)));

    transport.quit();
    ASSERT_TRUE (eventually ([&]
                             { return handler.received().size() == 6; }));
    EXPECT_EQ (handler.received()[5], kindAnd (0, juce::MemoryBlock ("quit", 4)));
    EXPECT_EQ (unreachable.load(), 0);
}

TEST (PipeTransport, AHandlerThatNeverAttachesIsReportedOnceAndWhatWasHeldIsDropped)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 200);
    const auto pipeName = pipe::makeUniquePipeName();
    std::atomic<int> unreachable { 0 };
    ASSERT_TRUE (transport.connectInBackground (pipeName, 100, {}, [&] { ++unreachable; }));
    transport.send (juce::MidiMessage::controllerEvent (1, 99, 3));

    EXPECT_FALSE (transport.waitUntilProbed (10000));
    ASSERT_TRUE (eventually ([&]
                             { return unreachable.load() == 1; }));

    // A handler that turns up late gets nothing of what was held, and nothing is reported twice.
    RecordingHandlerEnd late;
    ASSERT_TRUE (late.createPipe (pipeName, 50));
    ASSERT_TRUE (eventually ([&]
                             { return late.isPeerAttached(); }));
    transport.send (juce::MidiMessage::controllerEvent (1, 6, 1));
    ASSERT_TRUE (eventually ([&]
                             { return late.received().size() == 1; }));
    EXPECT_EQ (late.received()[0], kindAnd (1, juce::MemoryBlock ("\xb0\x06\x01", 3)));
    EXPECT_EQ (unreachable.load(), 1);
}

#ifdef DIZODA_LOOPBACK_HANDLER
namespace
{
// The handler's MIDI world on its loopback backend: 'I' index bytes in, 'O' index bytes out.
class World final : public pipe::PipeConnection
{
public:
    World()
        : pipe::PipeConnection (CallbackThread::readerThread)
    {
        name = pipe::makeUniquePipeName() + " world";
        EXPECT_TRUE (createPipe (name, 1000));
    }
    ~World() override { disconnect(); }

    void inject (int input, const juce::MidiMessage& m)
    {
        juce::MemoryBlock payload;
        const juce::uint8 head[] = { 'I', (juce::uint8) input };
        payload.append (head, 2);
        payload.append (m.getRawData(), (size_t) m.getRawDataSize());
        EXPECT_TRUE (sendMessage (payload));
    }

    std::vector<juce::MemoryBlock> outputs()
    {
        const std::lock_guard<std::mutex> g (lock);
        return sent;
    }

    juce::String name;

private:
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& m) override
    {
        if (m.getSize() >= 2 && m[0] == 'O')
        {
            const std::lock_guard<std::mutex> g (lock);
            sent.emplace_back (static_cast<const char*> (m.getData()) + 2, m.getSize() - 2);
        }
    }

    std::mutex lock;
    std::vector<juce::MemoryBlock> sent;
};
} // namespace

TEST (PipeTransport, AnOpenSucceedsOnlyWhenTheHandlerSaysSo)
{
    World world;
    const auto pipeName = pipe::makeUniquePipeName();
    test::HandlerProcess handler (DIZODA_LOOPBACK_HANDLER, { pipeName, "--world", world.name, "--keepalive", "300" });
    ASSERT_TRUE (handler.started);

    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 4000);
    ASSERT_TRUE (transport.connect (pipeName, 10000));

    // The handler's ports exist once it has reached its loopback world.
    ASSERT_TRUE (eventually ([&]
                             { return world.isPeerAttached(); },
                             10000));

    EXPECT_TRUE (openOutputAndWait (transport, { "Loop Dizoda", {} }));
    EXPECT_FALSE (openOutputAndWait (transport, { "Loop Dead", {} })); // listed by the handler, never opens
    EXPECT_FALSE (openOutputAndWait (transport, { "Not There", {} }));
    EXPECT_TRUE (openOutputAndWait (transport, { "Loop Dizoda", {} }));
    EXPECT_TRUE (openInputAndWait (transport, { "Loop Dizoda", {} }, 1));
    EXPECT_FALSE (openInputAndWait (transport, { "Not There", {} }, 1));
    EXPECT_TRUE (openInputAndWait (transport, { "Loop Dizoda", {} }, 1));

    transport.send (juce::MidiMessage::controllerEvent (1, 99, 3));
    ASSERT_TRUE (eventually ([&]
                             { return world.outputs().size() == 1; }));
    EXPECT_EQ (world.outputs()[0], juce::MemoryBlock ("\xb0\x63\x03", 3));

    world.inject (0, sysex ({ 0xf0, 0x04, 0x0c, 0x32, 0x03, 0x73, 0xf7 }));
    ASSERT_TRUE (eventually ([&]
                             { return receiver.count() == 1; }));
    EXPECT_EQ (receiver.get()[0].getRawDataSize(), 7);

    transport.quit();
    EXPECT_TRUE (handler.exitsWithin (5000));
}

TEST (PipeTransport, WithoutAHandlerNothingCountsAsOpen)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 200);
    EXPECT_TRUE (transport.connect (pipe::makeUniquePipeName(), 100) == false);
    EXPECT_FALSE (openOutputAndWait (transport, { "Loop Dizoda", {} }));
    EXPECT_FALSE (openInputAndWait (transport, { "Loop Dizoda", {} }, 1));
}
#endif

//==============================================================================
TEST (ChildProcessTransport, OpensRelaysAndQuits)
{
    RecordingReceiver receiver;
    // The child may need seconds to start, open its end of the link or answer on a loaded machine, several times
    // that under ThreadSanitizer: it is waited for generously (every answer it owes still has to come).
    ChildProcessMidiTransport transport (receiver, 15000);
    ASSERT_TRUE (transport.launch (juce::File (DIZODA_MIDI_CHILD), 20000));

    // The link's pipes are in the private per-user folder, not in /tmp where any user could reach them.
    const juce::File pipes (transport.getPipePath());
    EXPECT_EQ (pipes.getParentDirectory(), pipe::getPrivatePipeFolder());
    EXPECT_TRUE (juce::File (pipes.getFullPathName() + "_in").exists());
    EXPECT_FALSE (juce::File ("/tmp/" + pipes.getFileName() + "_in").exists());

    EXPECT_TRUE (openOutputAndWait (transport, { "Dizoda", {} }));
    EXPECT_FALSE (openOutputAndWait (transport, { "Dizoda Dead", {} }));
    EXPECT_FALSE (openOutputAndWait (transport, { "Nothing", {} }));
    EXPECT_TRUE (openOutputAndWait (transport, { "Dizoda", {} }));
    EXPECT_TRUE (openInputAndWait (transport, { "Dizoda", {} }, 1));
    EXPECT_FALSE (openInputAndWait (transport, { "Nothing", {} }, 1));
    EXPECT_TRUE (openInputAndWait (transport, { "Dizoda", {} }, 1));

    // The simulated instrument in the child answers the edit-buffer request with its 756-byte dump.
    transport.send (protocol::messageFromText (protocol::requestPanelSoundText (0)));
    ASSERT_TRUE (eventually ([&]
                             { return receiver.count() >= 1; }));
    const auto reply = receiver.get()[0];
    ASSERT_TRUE (reply.isSysEx());
    EXPECT_EQ (reply.getRawDataSize(), 756);
    EXPECT_EQ (reply.getRawData()[3], 0x04);
    EXPECT_EQ (receiver.partial.load(), 378);

    transport.quit();
}

TEST (PendingOpens, EveryAnswerGoesToTheOldestCommandStillOwedOne)
{
    std::vector<std::pair<int, bool>> answers;
    auto record = [&answers] (int command) { return [&answers, command] (bool opened) { answers.push_back ({ command, opened }); }; };

    {
        PendingOpens pending (600000); // the answers decide here, never the clock
        pending.add ("openMidiIn-OK", "openMidiIn-FAIL", record (1));
        pending.add ("openMidiOut-OK", "openMidiOut-FAIL", record (2));
        const auto third = pending.add ("openMidiIn-OK", "openMidiIn-FAIL", record (3));
        const auto unsent = pending.add ("openMidiOut-OK", "openMidiOut-FAIL", record (4));

        // A command that could not be sent is owed nothing and never answered.
        EXPECT_TRUE (pending.withdraw (unsent));

        EXPECT_FALSE (pending.offer ("openMidiOut-OK")); // not the answer the oldest command waits for
        EXPECT_FALSE (pending.offer ("numBytesSoFar::12"));
        EXPECT_TRUE (answers.empty());

        EXPECT_TRUE (pending.offer ("openMidiIn-FAIL"));
        EXPECT_TRUE (pending.offer ("openMidiOut-OK"));
        EXPECT_TRUE (pending.offer ("openMidiIn-OK"));
        EXPECT_FALSE (pending.offer ("openMidiIn-OK")); // nobody is owed one
        EXPECT_FALSE (pending.withdraw (third));        // answered already: its answer stands

        // Going away with a command still owed an answer drops it unanswered.
        pending.add ("openMidiIn-OK", "openMidiIn-FAIL", record (5));
    }

    EXPECT_EQ (answers, (std::vector<std::pair<int, bool>> { { 1, false }, { 2, true }, { 3, true } }));
}

TEST (PendingOpens, AnOpenWithoutAnswerFailsAndItsLateAnswerIsNotTakenForTheNext)
{
    PendingOpens pending (20);
    std::atomic<int> first { -1 }, second { -1 };

    pending.sent (pending.add ("openMidiIn-OK", "openMidiIn-FAIL", [&] (bool opened) { first = opened ? 1 : 0; }));
    ASSERT_TRUE (eventually ([&] { return first >= 0; }));
    EXPECT_EQ (first.load(), 0);

    // The first command's answer comes after its time-out: it is dropped, the second command gets no answer and
    // fails in its turn.
    pending.sent (pending.add ("openMidiIn-OK", "openMidiIn-FAIL", [&] (bool opened) { second = opened ? 1 : 0; }));
    EXPECT_TRUE (pending.offer ("openMidiIn-OK"));
    ASSERT_TRUE (eventually ([&] { return second >= 0; }));
    EXPECT_EQ (second.load(), 0);
}

TEST (PipeTransport, AnOpenReturnsAtOnceAndTheHandlersAnswerCompletesIt)
{
    StandInHandler handler;
    ASSERT_TRUE (handler.created);
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 600000);
    ASSERT_TRUE (transport.connect (handler.name, 10000));

    struct Case
    {
        const char* command;
        std::function<OpenResult (MidiTransport::OpenAnswer)> open;
        const char* answer;
        bool opened;
    };

    const Case cases[] = {
        { "openMidiOut::Dizoda", [&] (auto done) { return transport.openOutput ({ "Dizoda", {} }, done); }, "openMidiOut-OK", true },
        { "openMidiOut::Gone", [&] (auto done) { return transport.openOutput ({ "Gone", {} }, done); }, "openMidiOut-FAIL", false },
        { "openMidiIn::Dizoda::1", [&] (auto done) { return transport.openInput ({ "Dizoda", {} }, 1, done); }, "openMidiIn-OK", true },
        { "openMidiIn::Keys::2", [&] (auto done) { return transport.openInput ({ "Keys", {} }, 2, done); }, "openMidiIn-FAIL", false },
    };

    for (const auto& c : cases)
    {
        std::atomic<int> outcome { -1 };
        EXPECT_EQ (c.open ([&] (bool opened) { outcome = opened ? 1 : 0; }), OpenResult::answerPending) << c.command;

        // The call has returned while the handler holds its answer.
        ASSERT_TRUE (eventually ([&] { return ! handler.receivedStartingWith (c.command).empty(); })) << c.command;
        EXPECT_EQ (outcome.load(), -1) << c.command;

        ASSERT_TRUE (handler.answer (c.answer));
        ASSERT_TRUE (eventually ([&] { return outcome >= 0; })) << c.command;
        EXPECT_EQ (outcome.load() == 1, c.opened) << c.command;
    }
}

TEST (PipeTransport, AnOpenHeldUntilTheHandlerAttachesIsTimedFromWhenItGoesOut)
{
    constexpr int replyTimeoutMs = 300;
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, replyTimeoutMs);
    const auto pipeName = pipe::makeUniquePipeName();
    ASSERT_TRUE (transport.connectInBackground (pipeName, 600000, {}, {}));

    std::atomic<int> outcome { -1 };
    EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool opened) { outcome = opened ? 1 : 0; }), OpenResult::answerPending);

    // A second link with the same time-out, whose open goes out at once and is never answered: once it has failed,
    // the held open's time-out would have passed too, had it been running since the call.
    StandInHandler silent;
    ASSERT_TRUE (silent.created);
    PipeMidiTransport yardstick (receiver, replyTimeoutMs);
    ASSERT_TRUE (yardstick.connect (silent.name, 10000));
    std::atomic<int> yardstickOutcome { -1 };
    yardstick.openOutput ({ "Dizoda", {} }, [&] (bool opened) { yardstickOutcome = opened ? 1 : 0; });
    ASSERT_TRUE (eventually ([&] { return yardstickOutcome >= 0; }));
    EXPECT_EQ (outcome.load(), -1);

    // The handler attaches: the probe, then the held command; its answer completes the open.
    StandInHandler handler (pipeName);
    ASSERT_TRUE (handler.created);
    ASSERT_TRUE (eventually ([&] { return handler.received().size() == 2; }, 10000));
    EXPECT_EQ (handler.received(), (std::vector<juce::String> { "init", "openMidiOut::Dizoda" }));
    ASSERT_TRUE (handler.answer ("openMidiOut-OK"));
    ASSERT_TRUE (eventually ([&] { return outcome >= 0; }));
    EXPECT_EQ (outcome.load(), 1);
}

TEST (PipeTransport, OpensHeldForAHandlerThatNeverAttachesFailAndLaterOpensGetTheirOwnAnswers)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 600000); // the answers decide here, never the clock
    const auto pipeName = pipe::makeUniquePipeName();
    ASSERT_TRUE (transport.connectInBackground (pipeName, 100, {}, {}));

    std::atomic<int> input { -1 }, output { -1 };
    EXPECT_EQ (transport.openInput ({ "Dizoda", {} }, 1, [&] (bool opened) { input = opened ? 1 : 0; }), OpenResult::answerPending);
    EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool opened) { output = opened ? 1 : 0; }), OpenResult::answerPending);

    // Their commands were dropped with the rest of what was held: no answer will come, so they fail now.
    EXPECT_FALSE (transport.waitUntilProbed (10000));
    ASSERT_TRUE (eventually ([&] { return input >= 0 && output >= 0; }));
    EXPECT_EQ (input.load(), 0);
    EXPECT_EQ (output.load(), 0);

    // A handler that turns up late is owed nothing for them: the next open takes the next answer.
    StandInHandler late (pipeName);
    ASSERT_TRUE (late.created);
    ASSERT_TRUE (eventually ([&] { return late.isPeerAttached(); }));
    std::atomic<int> again { -1 };
    EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool opened) { again = opened ? 1 : 0; }), OpenResult::answerPending);
    ASSERT_TRUE (eventually ([&] { return late.received() == std::vector<juce::String> { "openMidiOut::Dizoda" }; }));
    ASSERT_TRUE (late.answer ("openMidiOut-OK"));
    ASSERT_TRUE (eventually ([&] { return again >= 0; }));
    EXPECT_EQ (again.load(), 1);
}

TEST (PipeTransport, OpensStillHeldWhenTheTransportQuitsFail)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 600000);
    ASSERT_TRUE (transport.connectInBackground (pipe::makeUniquePipeName(), 600000, {}, {}));

    std::atomic<int> outcome { -1 };
    EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool opened) { outcome = opened ? 1 : 0; }), OpenResult::answerPending);
    transport.quit();
    ASSERT_TRUE (eventually ([&] { return outcome >= 0; }));
    EXPECT_EQ (outcome.load(), 0);
}

TEST (PipeTransport, SendsNeverWaitForAHandlerThatIsNotAttached)
{
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver, 600000); // the answers decide here, never the clock
    const auto pipeName = pipe::makeUniquePipeName();
    ASSERT_TRUE (transport.connectInBackground (pipeName, 100, {}, {}));
    EXPECT_FALSE (transport.waitUntilProbed (10000));

    // The probe gave up; the link stays, for a handler that may still come. A hundred sends and an open: each
    // would take the pipe's time-out (50 ms) if it waited for the handler on the caller's thread.
    std::atomic<int> outcome { -1 };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 100; ++i)
        transport.send (juce::MidiMessage::controllerEvent (1, 99, i));
    const auto opened = transport.openOutput ({ "Dizoda", {} }, [&] (bool ok) { outcome = ok ? 1 : 0; });
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0);

    // Nobody attached within the time-out: the open fails, and no answer is owed for it.
    EXPECT_EQ (opened, OpenResult::answerPending);
    ASSERT_TRUE (eventually ([&] { return outcome >= 0; }));
    EXPECT_EQ (outcome.load(), 0);

    // A handler that attaches now gets what is sent from then on, in order, and the next open takes its answer.
    StandInHandler late (pipeName);
    ASSERT_TRUE (late.created);
    ASSERT_TRUE (eventually ([&] { return late.isPeerAttached(); }));
    std::atomic<int> again { -1 };
    transport.send (juce::MidiMessage::controllerEvent (1, 6, 1));
    EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool ok) { again = ok ? 1 : 0; }), OpenResult::answerPending);
    transport.send (juce::MidiMessage::controllerEvent (1, 38, 2));
    ASSERT_TRUE (eventually ([&] { return late.received().size() == 3; }));
    EXPECT_EQ (late.received(), (std::vector<juce::String> { "midi b0 06 01", "openMidiOut::Dizoda", "midi b0 26 02" }));
    ASSERT_TRUE (late.answer ("openMidiOut-OK"));
    ASSERT_TRUE (eventually ([&] { return again >= 0; }));
    EXPECT_EQ (again.load(), 1);
}

namespace
{
// The handler's end of a pipe that is not read until the test says so: the pipe fills up.
struct StalledHandlerEnd
{
    explicit StalledHandlerEnd (const juce::String& name)
        : path (pipe::getPrivatePipeFolder().getChildFile (name))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, path.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening = ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0 && ::listen (listener, 4) == 0;
    }

    ~StalledHandlerEnd()
    {
        if (peer >= 0)
            ::close (peer);

        ::close (listener);
        path.deleteFile();
    }

    // Reads what has come so far into whole payloads.
    std::vector<juce::MemoryBlock>& readAll()
    {
        if (peer < 0)
            peer = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

        char buffer[65536];
        for (ssize_t n; peer >= 0 && (n = ::read (peer, buffer, sizeof (buffer))) > 0;)
            reader.feed (buffer, (size_t) n, [this] (juce::MemoryBlock&& m) { payloads.push_back (std::move (m)); });

        return payloads;
    }

    juce::File path;
    int listener = -1, peer = -1;
    bool listening = false;
    pipe::FrameReader reader;
    std::vector<juce::MemoryBlock> payloads;
};
} // namespace

TEST (PipeTransport, AFullPipeHoldsTheWriterNeverTheSender)
{
    const auto pipeName = pipe::makeUniquePipeName();
    StalledHandlerEnd handler (pipeName);
    ASSERT_TRUE (handler.listening);
    RecordingReceiver receiver;
    PipeMidiTransport transport (receiver);
    ASSERT_TRUE (transport.connect (pipeName, 10000));

    // Far more than the pipe holds, given while nobody reads: a send that wrote on the caller's thread would
    // wait for room, and give the link up after two seconds without progress.
    std::vector<juce::MidiMessage> dumps;
    for (int i = 0; i < 16; ++i)
    {
        std::vector<juce::uint8> bytes (64 * 1024, (juce::uint8) i);
        bytes.front() = 0xf0;
        bytes.back() = 0xf7;
        dumps.emplace_back (bytes.data(), (int) bytes.size());
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (const auto& dump : dumps)
        transport.send (dump);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0);

    // Once the handler reads, everything arrives behind the probe, whole and in order.
    ASSERT_TRUE (eventually ([&] { return handler.readAll().size() == dumps.size() + 1; }, 20000));
    const auto& got = handler.payloads;
    EXPECT_EQ (got[0], kindAnd (0, juce::MemoryBlock ("init", 4)));
    for (size_t i = 0; i < dumps.size(); ++i)
        EXPECT_EQ (got[i + 1], kindAnd (1, juce::MemoryBlock (dumps[i].getRawData(), (size_t) dumps[i].getRawDataSize()))) << i;
    EXPECT_EQ (handler.reader.getNumDropped(), 0);
}

//==============================================================================
// A handler left running when its transport leaves, for the next transport of this program to take over.
namespace
{
const char carriedBytes[] = "the handler's bytes";
const PipeMidiTransport::HandlerIdentity leftIdentity { "/data/Dizoda MidiPortHandler(x64)", carriedBytes, sizeof (carriedBytes) };

struct TakeOverForTest
{
    explicit TakeOverForTest (int ms) { setLeftHandlerTakeOverMsForTesting (ms); }
    ~TakeOverForTest()
    {
        setLeftHandlerTakeOverMsForTesting (2000);
        PipeMidiTransport::forgetLeftHandlers();
    }
};

juce::MemoryBlock midiPayload (const juce::MidiMessage& m) { return pipe::makeMidiPayload (m.getRawData(), (size_t) m.getRawDataSize()); }

// A start that counts its calls and says the stand-in handler (a server in this very process) was started.
struct CountedStart
{
    std::function<int()> function (int processId)
    {
        return [this, processId]
        {
            ++calls;
            return processId;
        };
    }

    std::atomic<int> calls { 0 };
};
} // namespace

TEST (PipeTransport, AHandlerLeftRunningServesTheNextTransportOfTheSameIdentityOnlyAndOnce)
{
    const TakeOverForTest takeOver (600000);
    StandInHandler handler;
    ASSERT_TRUE (handler.created);
    RecordingReceiver first, second, others;
    CountedStart starts;

    auto leaving = std::make_unique<PipeMidiTransport> (first, 600000);
    ASSERT_TRUE (leaving->connectInBackground (handler.name, 10000, leftIdentity, starts.function ((int) ::getpid()), {}));
    ASSERT_TRUE (leaving->waitUntilProbed (10000));
    EXPECT_FALSE (leaving->tookOverHandler());
    leaving->leave();

    // Left running: told nothing, and nothing more goes out through the transport that left.
    leaving->send (juce::MidiMessage::controllerEvent (1, 7, 1));
    // The handler reads on a thread of its own: the probe can still be on its way when the peer has gone.
    EXPECT_TRUE (eventually ([&] { return ! handler.isPeerAttached() && ! handler.received().empty(); }));
    EXPECT_EQ (handler.received(), std::vector<juce::String> { "init" });
    leaving.reset();

    // Another file or other bytes: not that handler. Such a transport starts its own.
    for (const auto& other : { PipeMidiTransport::HandlerIdentity { "/elsewhere/Dizoda MidiPortHandler(x64)", carriedBytes, sizeof (carriedBytes) },
                               PipeMidiTransport::HandlerIdentity { leftIdentity.executable, "other bytes", 12 } })
    {
        CountedStart own;
        PipeMidiTransport stranger (others, 600000);
        ASSERT_TRUE (stranger.connectInBackground (pipe::makeUniquePipeName(), 10000, other, own.function (0), {}));
        EXPECT_FALSE (stranger.waitUntilProbed (10000));
        EXPECT_EQ (own.calls.load(), 1);
        EXPECT_FALSE (stranger.tookOverHandler());
    }

    // The next transport of that identity takes it over: probed, with nothing started, and what arrives from now on
    // goes to it.
    PipeMidiTransport next (second, 600000);
    ASSERT_TRUE (next.connectInBackground (pipe::makeUniquePipeName(), 10000, leftIdentity, starts.function ((int) ::getpid()), {}));
    ASSERT_TRUE (next.waitUntilProbed (10000));
    EXPECT_TRUE (next.tookOverHandler());
    EXPECT_EQ (starts.calls.load(), 1);
    ASSERT_TRUE (eventually ([&] { return handler.received().size() == 2; }));

    ASSERT_TRUE (handler.sendMessage (midiPayload (juce::MidiMessage::controllerEvent (1, 74, 33))));
    ASSERT_TRUE (eventually ([&] { return second.count() == 1; }));
    EXPECT_EQ (second.get()[0].getControllerValue(), 33);
    EXPECT_EQ (first.count(), 0u);

    // It speaks with the handler as its own: MIDI, an open and its answer.
    next.send (juce::MidiMessage::controllerEvent (1, 7, 100));
    std::atomic<int> outcome { -1 };
    EXPECT_EQ (next.openOutput ({ "Dizoda", {} }, [&] (bool opened) { outcome = opened ? 1 : 0; }), OpenResult::answerPending);
    ASSERT_TRUE (eventually ([&] { return handler.received().size() == 4; }));
    EXPECT_EQ (handler.received(), (std::vector<juce::String> { "init", "init", "midi b0 07 64", "openMidiOut::Dizoda" }));
    ASSERT_TRUE (handler.answer ("openMidiOut-OK"));
    ASSERT_TRUE (eventually ([&] { return outcome >= 0; }));
    EXPECT_EQ (outcome.load(), 1);

    // Taken once only: while it serves one transport, the next of that identity starts its own.
    CountedStart own;
    PipeMidiTransport third (others, 600000);
    ASSERT_TRUE (third.connectInBackground (pipe::makeUniquePipeName(), 10000, leftIdentity, own.function (0), {}));
    EXPECT_FALSE (third.waitUntilProbed (10000));
    EXPECT_EQ (own.calls.load(), 1);
}

TEST (PipeTransport, ALeftHandlerIsNeverTakenOverThroughAPipeAnotherProcessServes)
{
    // The process recorded for the handler is not the one listening on its pipe (the handler ended and something
    // else took the name): the next transport speaks no word there and starts a handler of its own.
    const TakeOverForTest takeOver (600000);
    StandInHandler impostor;
    ASSERT_TRUE (impostor.created);
    RecordingReceiver receiver;
    CountedStart starts;

    {
        PipeMidiTransport leaving (receiver, 600000);
        ASSERT_TRUE (leaving.connectInBackground (impostor.name, 10000, leftIdentity, starts.function ((int) ::getpid() + 1), {}));
        ASSERT_TRUE (leaving.waitUntilProbed (10000));
        leaving.leave();
    }

    ASSERT_TRUE (eventually ([&] { return ! impostor.isPeerAttached(); }));
    StandInHandler own;
    ASSERT_TRUE (own.created);
    PipeMidiTransport next (receiver, 600000);
    ASSERT_TRUE (next.connectInBackground (own.name, 10000, leftIdentity, starts.function ((int) ::getpid()), {}));
    ASSERT_TRUE (next.waitUntilProbed (10000));
    EXPECT_FALSE (next.tookOverHandler());
    EXPECT_EQ (starts.calls.load(), 2);
    EXPECT_EQ (impostor.received(), std::vector<juce::String> { "init" });
    ASSERT_TRUE (eventually ([&] { return own.received() == std::vector<juce::String> { "init" }; }));
}

TEST (PipeTransport, AHandlerThatCannotServeTheNextTransportHearsQuitWhenItsTransportLeaves)
{
    struct Case
    {
        const char* what;
        int takeOverMs;
        bool identity;
        bool openOwed; // its answer would be taken for the next transport's own
    };

    const Case cases[] = { { "no take-over", 0, true, false },
                           { "started by nobody known", 600000, false, false },
                           { "an open still owed an answer", 600000, true, true } };

    for (const auto& c : cases)
    {
        const TakeOverForTest takeOver (c.takeOverMs);
        StandInHandler handler;
        ASSERT_TRUE (handler.created);
        RecordingReceiver receiver;
        CountedStart starts;
        PipeMidiTransport leaving (receiver, 600000);

        if (c.identity)
            ASSERT_TRUE (leaving.connectInBackground (handler.name, 10000, leftIdentity, starts.function ((int) ::getpid()), {})) << c.what;
        else
            ASSERT_TRUE (leaving.connectInBackground (handler.name, 10000, {}, {})) << c.what;

        ASSERT_TRUE (leaving.waitUntilProbed (10000)) << c.what;

        if (c.openOwed)
        {
            leaving.openOutput ({ "Dizoda", {} }, [] (bool) {});
            ASSERT_TRUE (eventually ([&] { return handler.received().size() == 2; })) << c.what;
        }

        leaving.leave();
        ASSERT_TRUE (eventually ([&]
                                 {
            const auto received = handler.received();
            return ! received.empty() && received.back() == "quit"; }))
            << c.what;
        ASSERT_TRUE (eventually ([&] { return ! handler.isPeerAttached(); })) << c.what;

        CountedStart own;
        PipeMidiTransport next (receiver, 600000);
        ASSERT_TRUE (next.connectInBackground (pipe::makeUniquePipeName(), 10000, leftIdentity, own.function (0), {})) << c.what;
        EXPECT_FALSE (next.waitUntilProbed (10000)) << c.what;
        EXPECT_EQ (own.calls.load(), 1) << c.what;
    }
}

TEST (OrderedWriter, FramesGoOutInOrderAndAnOpensTimeOutRunsFromItsWrite)
{
    PendingOpens replies (1500);
    OrderedWriter writer (replies);
    std::mutex lock;
    std::condition_variable released;
    bool writable = false;
    std::vector<juce::String> written;

    // The other side is not there yet: the writer waits in its first write until the test lets it go on.
    writer.start ("Dizoda test writer", [&] (const OrderedWriter::Frame& frame, bool)
                  {
        std::unique_lock<std::mutex> g (lock);
        released.wait (g, [&] { return writable; });
        written.push_back (frame.payload.toString());
        return frame.payload.toString() != "unwritable"; });

    std::atomic<int> first { -1 }, unwritable { -1 }, told { -1 };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (writer.give ({ juce::MemoryBlock ("open", 4), replies.add ("ok", "fail", [&] (bool opened) { first = opened ? 1 : 0; }) }));
    OrderedWriter::Frame plain { juce::MemoryBlock ("plain", 5) };
    plain.done = [&] (bool sent) { told = sent ? 1 : 0; };
    EXPECT_TRUE (writer.give (std::move (plain)));
    EXPECT_TRUE (writer.give ({ juce::MemoryBlock ("unwritable", 10), replies.add ("ok", "fail", [&] (bool opened) { unwritable = opened ? 1 : 0; }) }));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    // Far longer than the reply time-out while the open waits to be written: its clock has not started.
    EXPECT_FALSE (eventually ([&] { return first >= 0; }, 4000));

    {
        const std::lock_guard<std::mutex> g (lock);
        writable = true;
    }
    released.notify_all();

    // Written in the order given; the open's answer is still owed, the unwritable one failed with none owed.
    ASSERT_TRUE (eventually ([&] { return unwritable >= 0; }));
    EXPECT_TRUE (replies.offer ("ok"));
    ASSERT_TRUE (eventually ([&] { return first >= 0; }));
    EXPECT_EQ (first.load(), 1);
    EXPECT_EQ (unwritable.load(), 0);
    EXPECT_EQ (told.load(), 1);
    EXPECT_FALSE (replies.offer ("ok"));

    {
        const std::lock_guard<std::mutex> g (lock);
        EXPECT_EQ (written, (std::vector<juce::String> { "open", "plain", "unwritable" }));
    }

    writer.stop();
    EXPECT_FALSE (writer.give ({ juce::MemoryBlock ("late", 4) }));
}

TEST (OrderedWriter, StoppingWritesWhatWasGivenBeforeAsClosing)
{
    PendingOpens replies (600000);
    OrderedWriter writer (replies);
    std::vector<std::pair<juce::String, bool>> written; // only the writer touches it until stop() returns
    std::atomic<bool> go { false };
    std::atomic<int> entered { 0 };

    writer.start ("Dizoda test writer", [&] (const OrderedWriter::Frame& frame, bool closing)
                  {
        ++entered;
        while (! go)
            std::this_thread::yield();
        written.push_back ({ frame.payload.toString(), closing });
        return true; });

    for (const char* text : { "a", "b", "c" })
        EXPECT_TRUE (writer.give ({ juce::MemoryBlock (text, 1) }));

    EXPECT_TRUE (eventually ([&] { return entered == 1; }));
    std::thread stopper ([&] { writer.stop(); });
    EXPECT_TRUE (eventually ([&] { return ! writer.give ({ juce::MemoryBlock ("late", 4) }); }));
    go = true;
    stopper.join();

    // The first was being written before the stop; the others (and any "late" one taken before the stop) went out
    // while closing, in order.
    ASSERT_GE (written.size(), 3u);
    EXPECT_EQ (written[0], std::make_pair (juce::String ("a"), false));
    EXPECT_EQ (written[1], std::make_pair (juce::String ("b"), true));
    EXPECT_EQ (written[2], std::make_pair (juce::String ("c"), true));
    for (size_t i = 3; i < written.size(); ++i)
        EXPECT_EQ (written[i], std::make_pair (juce::String ("late"), true));
}

namespace
{
// A child that opens its end of the link only once the test lets it: a script that waits for a gate file, then
// runs the child program with the arguments it was given (or gives up when its folder is gone).
struct GatedChild
{
    GatedChild()
    {
        folder.createDirectory();
        script.replaceWithText ("#!/bin/sh\nwhile [ -d '" + folder.getFullPathName() + "' ] && [ ! -e '" + gate.getFullPathName()
                                + "' ]; do sleep 0.05; done\nexec '" DIZODA_MIDI_CHILD "' \"$@\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    ~GatedChild() { folder.deleteRecursively(); }

    void open() { gate.create(); }

    juce::File folder = juce::File::createTempFile ("dizoda-gated-child");
    juce::File script = folder.getChildFile ("child"), gate = folder.getChildFile ("gate");
};
} // namespace

TEST (ChildProcessTransport, SendsBeforeTheChildOpensItsEndReturnAtOnceAndGoOutInOrder)
{
    GatedChild gated;
    RecordingReceiver receiver;
    ChildProcessMidiTransport transport (receiver, 15000);
    std::atomic<int> output { -1 }, input { -1 };

    // The link gives the child 60 s to open its end: a call that waited for it would take that long.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (transport.launch (gated.script, 60000));
    EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool ok) { output = ok ? 1 : 0; }), OpenResult::answerPending);
    EXPECT_EQ (transport.openInput ({ "Dizoda", {} }, 1, [&] (bool ok) { input = ok ? 1 : 0; }), OpenResult::answerPending);
    transport.send (protocol::messageFromText (protocol::requestPanelSoundText (0)));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 10000.0);
    EXPECT_TRUE (receiver.get().empty());

    // Once the child runs, the start message, both opens and then the request reach it in that order: the
    // instrument's answer comes back through the input opened before it.
    gated.open();
    ASSERT_TRUE (eventually ([&] { return output >= 0 && input >= 0; }, 60000));
    EXPECT_EQ (output.load(), 1);
    EXPECT_EQ (input.load(), 1);
    ASSERT_TRUE (eventually ([&] { return receiver.count() >= 1; }, 30000));
    EXPECT_EQ (receiver.get()[0].getRawDataSize(), 756);

    transport.quit();
}

TEST (ChildProcessTransport, AChildThatNeverOpensItsEndFailsTheOpensAndClosingDoesNotWaitForIt)
{
    GatedChild gated; // never opened
    RecordingReceiver receiver;

    {
        // The link's time-out passes: the start message and the open could not be written, so the open fails as
        // not opened, and from then on an open fails at once.
        ChildProcessMidiTransport transport (receiver, 600000);
        ASSERT_TRUE (transport.launch (gated.script, 500));
        std::atomic<int> outcome { -1 };
        EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [&] (bool ok) { outcome = ok ? 1 : 0; }), OpenResult::answerPending);
        ASSERT_TRUE (eventually ([&] { return outcome >= 0; }, 30000));
        EXPECT_EQ (outcome.load(), 0);
        EXPECT_EQ (transport.openOutput ({ "Dizoda", {} }, [] (bool) {}), OpenResult::failed);
        EXPECT_FALSE (transport.sendTree (juce::ValueTree ("quit")));
    }

    // Closed while the writer still waits for the child (up to 60 s): the close does not wait for it.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        ChildProcessMidiTransport transport (receiver, 600000);
        ASSERT_TRUE (transport.launch (gated.script, 60000));
        transport.openOutput ({ "Dizoda", {} }, [] (bool) {});
        transport.send (juce::MidiMessage::controllerEvent (1, 7, 1));
        transport.quit();
    }
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 30000.0);
}
