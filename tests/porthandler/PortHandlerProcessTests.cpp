// The handler as a real second process over a real pipe, on the loopback backend of its test build.
#include "HandlerTestSupport.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
struct Pair
{
    explicit Pair (juce::StringArray extraArguments = {})
    {
        juce::StringArray arguments { pipeName, "--world", world.name, "--keepalive", "300" };
        arguments.addArray (extraArguments);
        handler = std::make_unique<HandlerProcess> (DIZODA_LOOPBACK_HANDLER, arguments);
        EXPECT_TRUE (handler->started);
        EXPECT_TRUE (client.connectToPipe (pipeName, pipe::pipeTimeoutMs));
        EXPECT_TRUE (eventually ([this]
                                 { return client.isPeerAttached(); }));
    }

    ~Pair()
    {
        if (handler->isRunning())
        {
            client.sendText ("quit");
            handler->exitsWithin (3000);
        }
    }

    // Answers are waited for generously: under load a reply can take seconds, and a missing one still fails.
    juce::String command (const juce::String& text, int timeoutMs = 15000)
    {
        EXPECT_TRUE (client.sendText (text));
        return client.nextText (timeoutMs);
    }

    juce::String pipeName = pipe::makeUniquePipeName();
    LoopbackWorld world;
    RecordingClient client;
    std::unique_ptr<HandlerProcess> handler;
};

const Bytes noteOn { 0x90, 0x3c, 0x64 };
} // namespace

TEST (PortHandlerProcess, OpenCommandsAnswerOkOrFail)
{
    Pair pair;

    struct Case
    {
        const char* command;
        const char* reply;
        const char* event; // what the loopback world sees, or ""
    };

    const Case cases[] = {
        { "openMidiOut::Loop Dizoda", "openMidiOut-OK", "openedOutput::0" },
        { "openMidiIn::Loop Dizoda::1", "openMidiIn-OK", "openedInput::0" },
        { "openMidiIn::Loop Keyboard::2", "openMidiIn-OK", "openedInput::1" },
        { "openMidiIn::None::2", "openMidiIn-OK", "closedInput::1" },
        { "openMidiIn::Loop Dizoda::3", "openMidiIn-FAIL", "" },
        { "openMidiIn::Loop Dizoda", "openMidiIn-FAIL", "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (pair.command (c.command), c.reply) << c.command;

        if (*c.event != 0)
        {
            EXPECT_TRUE (eventually ([&]
                                     { return pair.world.hasEvent (c.event); }))
                << c.command;
        }
    }

    // Slots 3 and 0 left the instrument input open.
    EXPECT_FALSE (pair.world.hasEvent ("closedInput::0"));

    // Texts that are no command get no answer and do not end the handler.
    for (auto text : { "init", "Init", "quit ", "hello" })
        EXPECT_TRUE (pair.client.sendText (text));

    // A port the handler cannot open is tried for about a second (never for ever: the answer comes within the
    // command's time-out); the previous output is closed for good.
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (pair.command ("openMidiOut::Loop Dead"), "openMidiOut-FAIL");
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 900u);
    EXPECT_TRUE (pair.world.hasEvent ("closedOutput::0"));
    EXPECT_EQ (pair.client.texts().size(), 7); // nothing answered the ignored texts

    // A name that is not in the handler's list fails the same way.
    EXPECT_EQ (pair.command ("openMidiIn::Not There::1"), "openMidiIn-FAIL");
    EXPECT_TRUE (pair.world.hasEvent ("closedInput::0"));

    // MIDI while no output is open is dropped.
    EXPECT_TRUE (pair.client.sendMidi (noteOn));
    juce::Thread::sleep (100);
    EXPECT_TRUE (pair.world.sent().empty());
    EXPECT_TRUE (pair.handler->isRunning());
}

TEST (PortHandlerProcess, MidiFromTheProcessorReachesTheLoopbackAndComesBack)
{
    Pair pair;
    pair.world.echo = true;
    ASSERT_EQ (pair.command ("openMidiOut::Loop Dizoda"), "openMidiOut-OK");
    ASSERT_EQ (pair.command ("openMidiIn::Loop Dizoda::1"), "openMidiIn-OK");

    const Bytes sysex { 0xf0, 0x04, 0x0c, 0x37, 0x01, 0x00, 0x10, 0x00, 0x40, 0xf7 };
    EXPECT_TRUE (pair.client.sendMidi (noteOn));
    EXPECT_TRUE (pair.client.sendMidi (sysex));

    // Kind 2 is handled like kind 1; an empty MIDI payload is dropped.
    const std::uint8_t kind2[] = { pipe::midiAlternativeKind, 0xb0, 0x07, 0x64 };
    EXPECT_TRUE (pair.client.sendMessage (juce::MemoryBlock (kind2, sizeof (kind2))));
    const std::uint8_t emptyMidi[] = { pipe::midiKind };
    EXPECT_TRUE (pair.client.sendMessage (juce::MemoryBlock (emptyMidi, 1)));
    EXPECT_TRUE (pair.client.sendMessage (pipe::makeRescanNoticePayload())); // dropped by the handler

    ASSERT_TRUE (eventually ([&]
                             { return pair.client.midi().size() == 3; }));
    const std::vector<Bytes> expected { noteOn, sysex, { 0xb0, 0x07, 0x64 } };
    EXPECT_EQ (pair.client.midi(), expected);
    ASSERT_EQ (pair.world.sent().size(), 3u);

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (pair.world.sent()[i], (std::pair<int, Bytes> (0, expected[i])));
}

TEST (PortHandlerProcess, KeyboardInputReachesTheOutputAndNeverThePipe)
{
    Pair pair;
    ASSERT_EQ (pair.command ("openMidiOut::Loop Dizoda"), "openMidiOut-OK");
    ASSERT_EQ (pair.command ("openMidiIn::Loop Dizoda::1"), "openMidiIn-OK");
    ASSERT_EQ (pair.command ("openMidiIn::Loop Keyboard::2"), "openMidiIn-OK");
    ASSERT_TRUE (eventually ([&]
                             { return pair.world.hasEvent ("openedInput::1"); }));

    pair.world.inject (1, noteOn);
    ASSERT_TRUE (eventually ([&]
                             { return pair.world.sent().size() == 1; }));
    EXPECT_EQ (pair.world.sent()[0], (std::pair<int, Bytes> (0, noteOn)));

    // The instrument's input goes to the pipe and never to the output.
    const Bytes cc { 0xb0, 0x63, 0x01 };
    pair.world.inject (0, cc);
    ASSERT_TRUE (eventually ([&]
                             { return pair.client.midi().size() == 1; }));
    EXPECT_EQ (pair.client.midi()[0], cc);
    juce::Thread::sleep (100);
    EXPECT_EQ (pair.world.sent().size(), 1u);

    // After the keyboard is switched off, an instrument input of the keyboard's name still reaches the editor.
    ASSERT_EQ (pair.command ("openMidiIn::None::2"), "openMidiIn-OK");
    ASSERT_EQ (pair.command ("openMidiIn::Loop Keyboard::1"), "openMidiIn-OK");
    ASSERT_TRUE (eventually ([&]
                             { return pair.world.getEvents().size() >= 6; }));
    pair.world.inject (1, noteOn);
    ASSERT_TRUE (eventually ([&]
                             { return pair.client.midi().size() == 2; }));
    EXPECT_EQ (pair.client.midi()[1], noteOn);
    EXPECT_EQ (pair.world.sent().size(), 1u);
}

TEST (PortHandlerProcess, BankDumpInChunksGivesProgressAndOneWholeFrame)
{
    Pair pair;
    ASSERT_EQ (pair.command ("openMidiIn::Loop Dizoda::1"), "openMidiIn-OK");

    Bytes dump (pipe::largestMidiMessageSize);

    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (std::uint8_t) ((i * 7) & 0x7f);

    dump.front() = 0xf0;
    dump.back() = 0xf7;

    const size_t chunk = 60000;

    for (size_t offset = 0; offset < dump.size(); offset += chunk)
        pair.world.inject (0, Bytes (dump.begin() + (long) offset, dump.begin() + (long) std::min (dump.size(), offset + chunk)));

    ASSERT_TRUE (eventually ([&]
                             { return pair.client.midi().size() == 1; }));
    EXPECT_EQ (pair.client.midi()[0], dump);

    juce::StringArray progress;

    for (auto& t : pair.client.texts())
        if (t.startsWith (pipe::text::numBytesSoFar))
            progress.add (t);

    EXPECT_EQ (progress, juce::StringArray ({ "numBytesSoFar::60000", "numBytesSoFar::120000", "numBytesSoFar::180000" }));
}

// A SysEx ten times larger than the sequencer's output pool leaves the handler's output as the sequencer takes it
// (events of a few hundred bytes, waiting while the output is full) and reaches the other end whole, before what
// was sent after it. (The loopback world's own frames cannot carry a whole bank in one piece.)
TEST (PortHandlerProcess, ALongSysExFromTheProcessorLeavesWholeAndInOrder)
{
    Pair pair;
    ASSERT_EQ (pair.command ("openMidiOut::Loop Dizoda"), "openMidiOut-OK");

    Bytes bank (150000);

    for (size_t i = 0; i < bank.size(); ++i)
        bank[i] = (std::uint8_t) ((i * 11 + i / 300) & 0x7f);

    bank.front() = 0xf0;
    bank.back() = 0xf7;

    EXPECT_TRUE (pair.client.sendMidi (noteOn));
    EXPECT_TRUE (pair.client.sendMidi (bank));
    EXPECT_TRUE (pair.client.sendMidi ({ 0xb0, 0x7b, 0x00 }));

    ASSERT_TRUE (eventually ([&]
                             { return pair.world.sent().size() == 3; },
                             30000));
    const auto sent = pair.world.sent();
    EXPECT_EQ (sent[0], (std::pair<int, Bytes> (0, noteOn)));
    EXPECT_TRUE (sent[1] == (std::pair<int, Bytes> (0, bank)));
    EXPECT_EQ (sent[2], (std::pair<int, Bytes> (0, Bytes { 0xb0, 0x7b, 0x00 })));
}

TEST (PortHandlerProcess, QuitEndsTheHandlerAndClosesItsPorts)
{
    Pair pair;
    ASSERT_EQ (pair.command ("openMidiOut::Loop Dizoda"), "openMidiOut-OK");
    ASSERT_EQ (pair.command ("openMidiIn::Loop Dizoda::1"), "openMidiIn-OK");
    ASSERT_EQ (pair.command ("openMidiIn::Loop Keyboard::2"), "openMidiIn-OK");

    EXPECT_TRUE (pair.client.sendText ("quit"));
    EXPECT_TRUE (pair.handler->exitsWithin (3000));
    EXPECT_TRUE (pair.handler->endedCleanly()) << pair.handler->describeEnd();

    for (auto event : { "closedOutput::0", "closedInput::0", "closedInput::1" })
        EXPECT_TRUE (eventually ([&]
                                 { return pair.world.hasEvent (event); },
                                 1000))
            << event;

    EXPECT_FALSE (pipe::getPrivatePipeFolder().getChildFile (pair.pipeName).exists());
}

TEST (PortHandlerProcess, KeepAliveFlowsAndTheHandlerQuitsWhenItsClientGoes)
{
    Pair pair;
    EXPECT_TRUE (eventually ([&]
                             { return pair.client.keepAlives.load() >= 2; },
                             2000));
    juce::Thread::sleep (200);
    EXPECT_TRUE (pair.handler->isRunning()); // an idle link is kept

    pair.client.disconnect(); // gone without "quit"
    EXPECT_TRUE (pair.handler->exitsWithin (3000));
}

TEST (PortHandlerProcess, AClientGoneWithoutQuitLeavesTheHandlerWithItsPortsForTheNextOneThenItEnds)
{
    // One keep-alive period of grace after each client goes; long enough here for a loaded machine.
    LoopbackWorld world;
    const auto pipeName = pipe::makeUniquePipeName();
    HandlerProcess handler (DIZODA_LOOPBACK_HANDLER, { pipeName, "--world", world.name, "--keepalive", "3000" });
    ASSERT_TRUE (handler.started);

    {
        RecordingClient first;
        ASSERT_TRUE (first.connectToPipe (pipeName, pipe::pipeTimeoutMs));
        ASSERT_TRUE (eventually ([&] { return first.isPeerAttached(); }, 15000));
        ASSERT_TRUE (first.sendText ("openMidiOut::Loop Dizoda"));
        ASSERT_EQ (first.nextText (15000), "openMidiOut-OK");
    } // gone without "quit"

    // A client that names another process as the pipe's server is refused at once, and disturbs nothing.
    RecordingClient stranger;
    ASSERT_TRUE (stranger.connectToRunningPipe (pipeName, pipe::pipeTimeoutMs, handler.getProcessId() + 1));
    EXPECT_TRUE (eventually ([&] { return ! stranger.isConnected(); }));
    EXPECT_FALSE (stranger.waitForPeer (0));

    // The next client, naming the handler's process, is served by it with the port the first one opened.
    RecordingClient second;
    ASSERT_TRUE (second.connectToRunningPipe (pipeName, pipe::pipeTimeoutMs, handler.getProcessId()));
    ASSERT_TRUE (second.waitForPeer (15000));
    EXPECT_TRUE (second.sendMidi (noteOn));
    ASSERT_TRUE (eventually ([&] { return ! world.sent().empty(); }, 15000));
    EXPECT_EQ (world.sent().front(), (std::pair<int, Bytes> { 0, noteOn }));
    EXPECT_TRUE (handler.isRunning());

    // Nobody comes after the last one: the handler lets its ports go and ends by itself.
    second.disconnect();
    EXPECT_TRUE (handler.exitsWithin (30000));
    EXPECT_TRUE (eventually ([&] { return world.hasEvent ("closedOutput::0"); }));
    EXPECT_FALSE (pipe::getPrivatePipeFolder().getChildFile (pipeName).exists());

    // A pipe whose server is gone is not waited for.
    RecordingClient late;
    ASSERT_TRUE (late.connectToRunningPipe (pipeName, pipe::pipeTimeoutMs, handler.getProcessId()));
    EXPECT_TRUE (eventually ([&] { return ! late.isConnected(); }));
}

TEST (PortHandlerProcess, HandlerNobodyConnectsToQuitsAtItsFirstKeepAlive)
{
    LoopbackWorld world;
    const auto start = juce::Time::getMillisecondCounter();
    HandlerProcess handler (DIZODA_LOOPBACK_HANDLER,
                            { pipe::makeUniquePipeName(), "--world", world.name, "--keepalive", "400" });
    ASSERT_TRUE (handler.started);
    EXPECT_TRUE (handler.exitsWithin (3000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 400u);
}

TEST (PortHandlerProcess, HandlerWithoutAUsablePipeQuitsAtItsFirstKeepAlive)
{
    LoopbackWorld world;

    for (auto* badName : { "../escape", "a/b" })
    {
        HandlerProcess handler (DIZODA_LOOPBACK_HANDLER, { badName, "--world", world.name, "--keepalive", "200" });
        ASSERT_TRUE (handler.started);
        EXPECT_TRUE (handler.exitsWithin (3000)) << badName;
    }

    EXPECT_FALSE (pipe::getPrivatePipeFolder().getParentDirectory().getChildFile ("escape").exists());
}

TEST (PortHandlerProcess, TwoPairsAtOnceNeverCross)
{
    Pair a, b;
    a.world.echo = true;
    b.world.echo = true;

    for (auto* p : { &a, &b })
    {
        ASSERT_EQ (p->command ("openMidiOut::Loop Dizoda"), "openMidiOut-OK");
        ASSERT_EQ (p->command ("openMidiIn::Loop Dizoda::1"), "openMidiIn-OK");
    }

    EXPECT_TRUE (a.client.sendMidi ({ 0x90, 0x01, 0x01 }));
    EXPECT_TRUE (b.client.sendMidi ({ 0x90, 0x02, 0x02 }));
    ASSERT_TRUE (eventually ([&]
                             { return a.client.midi().size() == 1 && b.client.midi().size() == 1; }));
    juce::Thread::sleep (100);
    EXPECT_EQ (a.client.midi(), (std::vector<Bytes> { { 0x90, 0x01, 0x01 } }));
    EXPECT_EQ (b.client.midi(), (std::vector<Bytes> { { 0x90, 0x02, 0x02 } }));
}

TEST (PortHandlerProcess, ShippedHandlerRunsWithoutMidiDevices)
{
    const auto name = pipe::makeUniquePipeName();
    HandlerProcess handler (DIZODA_SYSTEM_HANDLER, { name });
    ASSERT_TRUE (handler.started);
    RecordingClient client;
    ASSERT_TRUE (client.connectToPipe (name, pipe::pipeTimeoutMs));
    ASSERT_TRUE (eventually ([&]
                             { return client.isPeerAttached(); }));
    EXPECT_TRUE (client.sendText ("openMidiIn::None::2"));
    EXPECT_EQ (client.nextText(), "openMidiIn-OK");
    EXPECT_TRUE (client.sendText ("quit"));
    EXPECT_TRUE (handler.exitsWithin (3000));
}
