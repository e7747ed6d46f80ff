/*
 * Checks how the engine raises its SysEx speed after asking an instrument, and how it starts when
 * MIDI is missing wholly or in part. A request travels over the virtual service to the simulated
 * peer, whose answer comes back the same way and changes the engine's speed factor, the pacing of
 * the destination and the view. Time is virtual, so a test has to advance the clock before it can
 * see an answer.
 */
#include "TransferFixture.h"

using namespace dizoda::transfer;
using namespace dizoda::transfer::test;

namespace
{
// The engine is declared last so that it is destroyed first, while the service, peer and view it
// was built with still exist. Its third argument runs each function on the spot, so nothing waits
// for a message loop.
struct EngineTurbo : ::testing::Test
{
    VirtualMidiService midi;
    SimulatedSdsPeer peer { midi };
    RecordingView view;
    TransferEngine engine { midi, view, [] (std::function<void()> f)
                            { f(); } };

    void SetUp() override
    {
        // MIDI has to be started before ports can be chosen. The choose calls take the port index
        // plus one.
        ASSERT_TRUE (engine.startMidi());
        ASSERT_TRUE (engine.chooseInput (peer.sourceIndex() + 1));
        ASSERT_TRUE (engine.chooseOutput (peer.destinationIndex() + 1));
    }

    void setLimit (int index)
    {
        auto s = engine.getSettings();
        s.turboLimit = index;
        engine.setSettings (s);
    }

    // Byte 7 carries the speed index. The peer echoes it or replaces it with its own speedAnswer.
    static Bytes speedRequest (int index) { return { 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x03, (uint8_t) index, 0xf7 }; }
    static Bytes announcement() { return { 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x01, 0xf7 }; }
};
} // namespace

TEST_F (EngineTurbo, SpeedAnswerSetsLabelIndicatorAndPacing)
{
    setLimit (9);
    engine.turboCommand();
    EXPECT_EQ (engine.getSpeedFactor(), 10); // nothing changes before the instrument answers
    midi.advance (50);

    ASSERT_EQ (peer.received.size(), 1u);
    EXPECT_EQ (peer.received[0], speedRequest (9));
    EXPECT_EQ (engine.getSpeedFactor(), 133);
    EXPECT_EQ (view.speedLabel, "13.3");
    EXPECT_TRUE (view.turbo);
    // The pacing follows the factor, which counts in tenths: 3125 * 13.3 = 41562.5 bytes a second,
    // cut to 41562.
    EXPECT_EQ (midi.getMaxSysExSpeed (peer.destinationIndex()), 41562);
    EXPECT_EQ (midi.takePrivateDestinationWrites(), std::vector<Bytes> { announcement() });

    // TURB again: back to normal at once.
    engine.turboCommand();
    // Checked before the clock moves: going back doesn't wait for an answer, unlike going up. The
    // request for index 1 still reaches the instrument afterwards.
    EXPECT_EQ (engine.getSpeedFactor(), 10);
    EXPECT_EQ (view.speedLabel, " ");
    EXPECT_FALSE (view.turbo);
    EXPECT_EQ (midi.getMaxSysExSpeed (peer.destinationIndex()), 3125);
    midi.advance (50);
    EXPECT_EQ (peer.received.back(), speedRequest (1));
}

TEST_F (EngineTurbo, RescanningThePortsKeepsTheSpeed)
{
    engine.applySpeedIndex (7);
    ASSERT_EQ (midi.getMaxSysExSpeed (peer.destinationIndex()), 25000);
    ASSERT_TRUE (engine.rescanPorts());
    EXPECT_EQ (midi.getMaxSysExSpeed (peer.destinationIndex()), 25000);
    EXPECT_EQ (engine.getSpeedFactor(), 80);
}

TEST_F (EngineTurbo, SpeedAnswersOutsideTheTableAreIgnored)
{
    // 12 lies just past index 11, which another test sees accepted, and 0x7f is the largest value
    // a MIDI data byte can hold.
    for (const int index : { 12, 0x40, 0x7f })
    {
        peer.speedAnswer = index;
        engine.turboCommand();
        midi.advance (50);
        EXPECT_EQ (engine.getSpeedFactor(), 10) << index;
        EXPECT_EQ (midi.getMaxSysExSpeed (peer.destinationIndex()), 3125) << index;
    }

    // A speed answer cut short ("F0 00 20 3C 04 00 02 F7") is no answer either.
    peer.send ({ 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x02, 0xf7 });
    midi.advance (10);
    EXPECT_EQ (engine.getSpeedFactor(), 10);
    // Returning to normal speed writes a single space, so an empty label shows that no speed
    // change got as far as the view.
    EXPECT_TRUE (view.speedLabel.isEmpty());
}

TEST_F (EngineTurbo, SpeedAnswerIsHeardWhileReceiving)
{
    ASSERT_TRUE (engine.startReceive());
    // Index 0x0b is 11, factor 200. No request came before it, so the engine also takes an unasked
    // answer. The label drops a zero fraction: "20", not "20.0".
    peer.send ({ 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x02, 0x0b, 0xf7 });
    midi.advance (10);
    EXPECT_EQ (engine.getSpeedFactor(), 200);
    EXPECT_EQ (view.speedLabel, "20");
    engine.stopReceive();
    EXPECT_TRUE (view.entries.empty()); // the speed answer is not received data
}

TEST_F (EngineTurbo, TurboSpeedsUpASend)
{
    Bytes file (4096, 0x01);
    file.front() = 0xf0;
    file.back() = 0xf7;
    auto data = share (file);

    // Returns the virtual milliseconds one send takes. The 10000 ms limit makes a send that never
    // finishes fail the test instead of hanging it.
    const auto timeToSend = [&]
    {
        const auto start = midi.getMillisecondCounter();
        EXPECT_TRUE (engine.startSend ({ { "a.syx", data } }, 0));
        EXPECT_TRUE (midi.advanceUntil ([&]
                                        { return ! engine.isSending(); },
                                        10000));
        return midi.getMillisecondCounter() - start;
    };

    // 4096 bytes at 3125 bytes a second take 1310.72 ms, seen as 1311 on a whole-millisecond
    // clock. At factor 200 the rate is 62500, and 65.536 ms becomes 66.
    EXPECT_EQ (timeToSend(), 1311);
    setLimit (11);
    engine.turboCommand();
    midi.advance (50);
    ASSERT_EQ (engine.getSpeedFactor(), 200);
    EXPECT_EQ (timeToSend(), 66);

    // The configuration window's OK goes back to normal speed and announces it to the instrument.
    engine.configurationAccepted();
    EXPECT_EQ (engine.getSpeedFactor(), 10);
    midi.advance (50);
    EXPECT_EQ (peer.received.back(), announcement());
}

TEST_F (EngineTurbo, NoLimitMeansNoRequest)
{
    // A limit of -1 turns the request off altogether, so the TURB command sends the peer nothing.
    setLimit (-1);
    engine.turboCommand();
    midi.advance (50);
    EXPECT_TRUE (peer.received.empty());
}

TEST (EngineStart, WithoutMidiTheToolSaysSoAndGoesOn)
{
    VirtualMidiService midi;
    // A destination exists, so chooseOutput below is refused because MIDI is unavailable and not
    // because the list is empty.
    midi.addDestination ("Out", {});
    midi.setSystemMidiAvailable (false);
    RecordingView view;
    TransferEngine engine { midi, view, [] (std::function<void()> f)
                            { f(); } };

    EXPECT_FALSE (engine.startMidi());
    EXPECT_EQ (view.statuses.joinIntoString ("|"), "No MIDI available: no MIDI system on this machine.");
    EXPECT_FALSE (engine.chooseOutput (1));
    EXPECT_FALSE (engine.startReceive());
    // These two calls have no result to check; they must simply return when there is no MIDI.
    engine.turboCommand();
    engine.statusTimerTick();
}

TEST (EngineStart, WithoutThePrivateDestinationSendingStillWorks)
{
    VirtualMidiService midi;
    SimulatedSdsPeer peer { midi };
    midi.setPrivateDestinationPossible (false);
    RecordingView view;
    TransferEngine engine { midi, view, [] (std::function<void()> f)
                            { f(); } };

    // Startup reports false here although ports can still be used, so a false result alone doesn't
    // mean that sending is impossible.
    EXPECT_FALSE (engine.startMidi());
    EXPECT_TRUE (view.statuses.strings.getLast().contains ("private MIDI destination"));
    ASSERT_TRUE (engine.chooseOutput (peer.destinationIndex() + 1));
    auto data = share ("\xf0\x01\xf7", 3);
    ASSERT_TRUE (engine.startSend ({ { "a.syx", data } }, 0));
    midi.advance (100);
    EXPECT_EQ (peer.received.size(), 1u);
    EXPECT_EQ (engine.getDestinationNames()[peer.destinationIndex()], "Sampler - Sampler In");
}
