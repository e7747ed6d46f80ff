/*
 * Checks what the engine puts on the wire, and when, for raw SysEx files and for WAV files sent as
 * sample dumps. A typical test sets the handshake, tells the peer through answerFor how to react
 * to each dump message, calls startSend with a queue and a first sample number, and moves the
 * virtual clock on until isSending turns false. It then compares the messages and arrival times
 * the peer recorded, and what the view was shown, with the expected ones. Message 0 is the header,
 * and message n is packet n - 1 as long as nothing is repeated.
 */
#include <thread>

#include "TransferFixture.h"

using namespace dizoda::transfer;
using namespace dizoda::transfer::test;
using Answer = SimulatedSdsPeer::Answer;

namespace
{
struct EngineSend : ::testing::Test
{
    VirtualMidiService midi;
    SimulatedSdsPeer peer { midi };
    RecordingView view;
    TransferEngine engine { midi, view, [] (std::function<void()> f)
                            { f(); } };

    void SetUp() override
    {
        ASSERT_TRUE (engine.startMidi());
        ASSERT_TRUE (engine.chooseInput (peer.sourceIndex() + 1));
        ASSERT_TRUE (engine.chooseOutput (peer.destinationIndex() + 1));
    }

    // One tick is a sixtieth of a second: 6 ticks make 6 * 1000 / 60 = 100 ms. The other settings
    // stay as they are.
    void useHandshake (bool on, int delayTicks = 0)
    {
        auto s = engine.getSettings();
        s.ignoreHandshake = ! on;
        s.delayTicks = delayTicks;
        engine.setSettings (s);
    }

    static SendItem wavItem (int frames, juce::String path = "/sounds/my song.wav")
    {
        return { path, share (makeWav (ramp (frames))) };
    }

    bool runSend (int64_t maxMs = 60000)
    {
        return midi.advanceUntil ([this]
                                  { return ! engine.isSending(); },
                                  maxMs);
    }

    std::vector<Bytes> received (uint8_t subId) const
    {
        std::vector<Bytes> list;
        // The size test comes first because raw SysEx can be shorter than four bytes, such as F0
        // 42 F7.
        for (auto& m : peer.received)
            if (m.size() > 3 && m[1] == 0x7e && m[3] == subId)
                list.push_back (m);
        return list;
    }

    // The samples of the packets as the peer got them, repeats of the same packet number left out.
    std::vector<int32_t> deliveredSamples (int bits = 16) const
    {
        std::vector<int32_t> samples;
        // Packet numbers run from 0 to 127 and start again at 0. Only a packet bearing the
        // expected number is taken: after packet 1 the next expected is 2, so a second packet 1 is
        // passed over, while after 127 packet 0 counts as new.
        int expected = 0;
        for (auto& p : received (0x02))
        {
            if (p[4] != expected)
                continue;
            expected = (expected + 1) % 128;
            const auto words = decodePacket (p, bits);
            samples.insert (samples.end(), words.begin(), words.end());
        }
        // This includes the words that fill up the last packet, so expected samples must be padded
        // to whole packets, 40 words each at 16 bits.
        return samples;
    }
};

} // namespace

TEST_F (EngineSend, RawSysExGoesOutMessageByMessageWithTheDelayBetween)
{
    useHandshake (false, 6); // 100 ms
    Bytes file { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 0xf7, 0x00 };
    const Bytes second { 0xf0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0xf7 };
    file.insert (file.end(), second.begin(), second.end());
    auto data = share (file);

    ASSERT_TRUE (engine.startSend ({ { "/x/two.syx", data } }, 0));
    EXPECT_EQ (view.sendTitles.joinIntoString (","), "Stop!");
    // 10 bytes of the first message, the stray zero and 12 of the second make 23: the range covers
    // the whole file, the zero too, though it is never sent.
    EXPECT_EQ (view.progressRange, 23);

    engine.statusTimerTick();
    EXPECT_EQ (view.statuses.strings.getLast(), "Sending file 1 of 1. 10 bytes.");

    ASSERT_TRUE (runSend());
    ASSERT_EQ (peer.received.size(), 2u);
    EXPECT_EQ (peer.received[0], Bytes (file.begin(), file.begin() + 10));
    EXPECT_EQ (peer.received[1], second);
    // 10 bytes take 4 ms at 3125 bytes a second; the second message follows the Delay after that.
    EXPECT_GE (peer.receivedAt[1] - peer.receivedAt[0], 100);
    EXPECT_LE (peer.receivedAt[1] - peer.receivedAt[0], 110);
    EXPECT_EQ (view.statuses.strings.getLast(), "Done.");
    EXPECT_EQ (view.sendTitles.strings.getLast(), "Send");
    EXPECT_EQ (view.progressValue, 0);
}

TEST_F (EngineSend, HandshakeAnswersDecideWhatIsSent)
{
    // 1010 frames of 16 bits: 26 packets of 40 words.
    struct Case
    {
        const char* name;
        bool handshake;
        std::function<Answer (int)> answer; // by message number: 0 the header, 1 packet 0, ...
        int dataMessages;
        bool everyFrameDelivered;
    };

    // The message number goes on counting through repeats. One NAK to packet 1 adds one packet, 26
    // + 1 = 27; three NAKs, to messages 2, 3 and 4, add three and do not end the send, 26 + 3 =
    // 29. A CANCEL to message 3 comes when packets 0, 1 and 2 are out, hence 3. Silence from the
    // start leads to sending without answers, but silence after an ACK ends the send, with only
    // packet 0 out.
    const Case cases[] = {
        { "ACK to everything", true, [] (int)
          { return Answer::ack; },
          26,
          true },
        { "silent instrument: open loop", true, [] (int)
          { return Answer::silent; },
          26,
          true },
        { "ACK to the header, then silence", true, [] (int n)
          { return n == 0 ? Answer::ack : Answer::silent; },
          1,
          false },
        { "NAK to the header", true, [] (int n)
          { return n == 0 ? Answer::nak : Answer::ack; },
          0,
          false },
        { "NAK to packet 1 once", true, [] (int n)
          { return n == 2 ? Answer::nak : Answer::ack; },
          27,
          true },
        { "three NAKs in a row to packet 1", true, [] (int n)
          { return n >= 2 && n <= 4 ? Answer::nak : Answer::ack; },
          29,
          true },
        { "WAIT, then ACK", true, [] (int n)
          { return n == 1 ? Answer::wait : Answer::ack; },
          26,
          true },
        { "CANCEL at packet 2", true, [] (int n)
          { return n == 3 ? Answer::cancel : Answer::ack; },
          3,
          false },
        { "handshake off: NAKs are not heard", false, [] (int)
          { return Answer::nak; },
          26,
          true },
    };

    for (const auto& c : cases)
    {
        VirtualMidiService service;
        SimulatedSdsPeer sampler { service };
        RecordingView shown;
        TransferEngine tool { service, shown, [] (std::function<void()> f)
                              { f(); } };
        ASSERT_TRUE (tool.startMidi());
        ASSERT_TRUE (tool.chooseInput (sampler.sourceIndex() + 1));
        ASSERT_TRUE (tool.chooseOutput (sampler.destinationIndex() + 1));
        auto s = tool.getSettings();
        s.ignoreHandshake = ! c.handshake;
        tool.setSettings (s);
        sampler.answerFor = [&c] (int n, const Bytes&)
        { return c.answer (n); };

        ASSERT_TRUE (tool.startSend ({ wavItem (1010) }, 3)) << c.name;
        ASSERT_TRUE (service.advanceUntil ([&]
                                           { return ! tool.isSending(); },
                                           60000))
            << c.name;
        // One more second, so that a packet sent after the end would show in the counts.
        service.advance (1000);

        int headers = 0, packets = 0;
        std::vector<int32_t> samples;
        int expected = 0;
        for (auto& m : sampler.received)
        {
            if (m.size() < 4 || m[1] != 0x7e)
                continue;
            if (m[3] == 0x01)
                ++headers;
            if (m[3] != 0x02)
                continue;
            ++packets;
            // Five bytes up to the packet number, 120 data bytes, the checksum at 125 and the
            // closing F7. A 16-bit word takes three 7-bit bytes, so 120 / 3 = 40 words fit.
            EXPECT_EQ (m.size(), 127u) << c.name;
            EXPECT_EQ (m[125], sdsChecksum (m)) << c.name;
            if (m[4] == expected)
            {
                expected = (expected + 1) % 128;
                const auto words = decodePacket (m, 16);
                samples.insert (samples.end(), words.begin(), words.end());
            }
        }

        EXPECT_EQ (headers, 1) << c.name;
        EXPECT_EQ (packets, c.dataMessages) << c.name;
        auto source = ramp (1010);
        // A full send carries 26 * 40 = 1040 words for the 1010 frames, 30 of them filler.
        source.resize (26 * 40, 0); // the last packet is filled with the value 0
        // Comparing the two truth values also catches a send that was to break off but delivered
        // everything.
        EXPECT_EQ (samples == source, c.everyFrameDelivered) << c.name;
        EXPECT_EQ (shown.statuses.strings.getLast(), "Done.") << c.name;
        EXPECT_EQ (shown.sampleNumbers.back(), 3) << c.name;
    }
}

TEST_F (EngineSend, HandshakeTimings)
{
    useHandshake (true);

    // A silent instrument: the first packet follows 200 ms after the header, then no more waits.
    peer.answerFor = [] (int, const Bytes&)
    { return Answer::silent; };
    ASSERT_TRUE (engine.startSend ({ wavItem (200) }, 0));
    ASSERT_TRUE (runSend());
    ASSERT_EQ (peer.received.size(), 6u); // header + 5 packets
    // The wait starts when the header is out; a packet of 127 bytes takes 41 ms.
    EXPECT_EQ (peer.receivedAt[1] - peer.receivedAt[0], 200 + 41);
    // The limit of 42 leaves one millisecond over the 41 a packet takes; a second wait of 200 ms
    // would break it.
    for (size_t i = 2; i < peer.received.size(); ++i)
        EXPECT_LE (peer.receivedAt[i] - peer.receivedAt[i - 1], 42); // 127 bytes at 3125 bytes a second

    // ACK to the header, then silence: the send ends 65 ms after the first packet went out.
    peer.received.clear();
    peer.receivedAt.clear();
    // Puts the message number handed to answerFor back to 0, so that 0 means the header again in
    // the next send.
    peer.dumpMessagesSeen = 0;
    peer.answerFor = [] (int n, const Bytes&)
    { return n == 0 ? Answer::ack : Answer::silent; };
    ASSERT_TRUE (engine.startSend ({ wavItem (200) }, 0));
    ASSERT_TRUE (runSend());
    ASSERT_EQ (peer.received.size(), 2u);
    EXPECT_EQ (midi.getMillisecondCounter() - peer.receivedAt[1], 65);

    // A WAIT stretches the wait to 5000 ms; the ACK that follows after 1000 ms lets the send go on.
    peer.received.clear();
    peer.receivedAt.clear();
    peer.dumpMessagesSeen = 0;
    peer.answerFor = [] (int n, const Bytes&)
    { return n == 1 ? Answer::wait : Answer::ack; };
    ASSERT_TRUE (engine.startSend ({ wavItem (200) }, 0));
    ASSERT_TRUE (runSend());
    ASSERT_EQ (peer.received.size(), 6u);
    EXPECT_GE (peer.receivedAt[2] - peer.receivedAt[1], 1000);

    // A WAIT and then nothing: the send ends 5000 ms after the WAIT arrived.
    peer.received.clear();
    peer.receivedAt.clear();
    peer.dumpMessagesSeen = 0;
    peer.answerFor = [] (int n, const Bytes&)
    { return n == 1 ? Answer::waitThenSilence : Answer::ack; };
    ASSERT_TRUE (engine.startSend ({ wavItem (200) }, 0));
    ASSERT_TRUE (runSend());
    ASSERT_EQ (peer.received.size(), 2u);
    // The 5000 ms run from the arrival of the WAIT, which is the reply latency later than the
    // packet's arrival at the peer.
    const auto waitArrived = peer.receivedAt[1] + peer.replyLatencyMs;
    EXPECT_EQ (midi.getMillisecondCounter() - waitArrived, 5000);
}

TEST_F (EngineSend, NakForAnotherPacketEndsTheSend)
{
    useHandshake (true);
    peer.answerFor = [] (int n, const Bytes&)
    { return n == 2 ? Answer::nak : Answer::ack; };
    peer.nakPacketOverride = 0; // names packet 0 while packet 1 was the last one sent
    ASSERT_TRUE (engine.startSend ({ wavItem (1010) }, 0));
    ASSERT_TRUE (runSend());
    // Packets 0 and 1 went out once each. A NAK naming packet 1 would have had it repeated, as in
    // the case table above; this one ends the send.
    EXPECT_EQ (received (0x02).size(), 2u);
    EXPECT_EQ (view.statuses.strings.getLast(), "Done.");
}

TEST_F (EngineSend, SuccessiveDumpsTakeSuccessiveSampleNumbers)
{
    useHandshake (false);
    ASSERT_TRUE (engine.startSend ({ wavItem (50, "/a/one.wav"), wavItem (50, "/a/two.wav") }, 5));
    engine.statusTimerTick();
    EXPECT_EQ (view.statuses.strings.getLast(), "Sending file 1 of 2. 1 samples."); // the header is out
    midi.advanceUntil ([this]
                       { return received (0x01).size() == 2; },
                       10000);
    midi.advance (20); // the header took 7 ms; the first packet (40 frames) is on its way
    engine.statusTimerTick();
    EXPECT_EQ (view.statuses.strings.getLast(), "Sending file 2 of 2. 40 samples.");
    ASSERT_TRUE (runSend());

    const auto headers = received (0x01);
    ASSERT_EQ (headers.size(), 2u);
    EXPECT_EQ (headers[0][4], 5);
    EXPECT_EQ (headers[1][4], 6);
    // Each dump sets the number shown to the one after its own, 6 after 5 and 7 after 6; the end
    // of the send puts back the starting 5.
    EXPECT_EQ (view.sampleNumbers, (std::vector<int> { 6, 7, 5 }));
    EXPECT_EQ (view.statuses.strings.getLast(), "Done.");
}

TEST_F (EngineSend, NameMessageFollowsTheHeaderWhenAsked)
{
    useHandshake (false);
    auto s = engine.getSettings();
    s.sendFileName = true;
    s.deviceNumber = 300; // used as 127
    engine.setSettings (s);

    ASSERT_TRUE (engine.startSend ({ wavItem (10) }, 9));
    ASSERT_TRUE (runSend());
    ASSERT_GE (peer.received.size(), 2u);
    // The number is limited, not masked: 300 & 127 would give 44.
    EXPECT_EQ (peer.received[0][2], 127);
    // The message carries the dump's sample number and a name of four characters, M, Y, a space
    // and G, made from "my song"; it comes between the header and the first packet.
    EXPECT_EQ (peer.received[1], makeNameMessage (9, "MY G"));
}

TEST_F (EngineSend, FilesThatGiveNothingAreSkipped)
{
    useHandshake (false);
    auto noise = share ("\x01\x02\x03", 3);
    // A RIFF head with no chunks after it. The length is given because the literal holds zero
    // bytes.
    auto broken = share ("RIFF\x04\x00\x00\x00WAVE", 12);
    auto good = share ("\xf0\x42\xf7", 3);

    ASSERT_TRUE (engine.startSend ({ { "noise.syx", noise }, { "broken.wav", broken }, { "good.syx", good } }, 0));
    ASSERT_TRUE (runSend());
    ASSERT_EQ (peer.received.size(), 1u);
    EXPECT_EQ (peer.received[0], (Bytes { 0xf0, 0x42, 0xf7 }));
    // The refused WAV still took a sample number, and the status names it.
    EXPECT_EQ (view.sampleNumbers.front(), 1);
    EXPECT_TRUE (view.statuses.strings.getLast().startsWith ("Done. Not sent: broken.wav")) << view.statuses.strings.getLast();
}

TEST_F (EngineSend, SendKeepsItsDataWhenTheListChanges)
{
    // The list is replaced (a list file read, waveform dumps made, entries erased) while the send runs: the send
    // holds its own queue and its own reference to each entry's data.
    useHandshake (true);
    Bytes raw (9000, 0x05);
    raw[0] = 0xf0;
    raw.back() = 0xf7;

    std::vector<SendItem> list { wavItem (700), { "/x/big.syx", share (raw) } };
    ASSERT_TRUE (engine.startSend (list, 0));
    // 18 packets of 41 ms take over 700 ms, so after 300 ms the dump is still running and big.syx
    // has not started.
    midi.advance (300);
    ASSERT_TRUE (engine.isSending());

    for (auto& item : list)
        item.data.reset(); // the list lets go of the entries
    list.clear();
    list.push_back (wavItem (5, "/y/other.wav"));

    ASSERT_TRUE (runSend());
    auto source = ramp (700);
    source.resize (18 * 40, 0);
    EXPECT_EQ (deliveredSamples(), source);
    ASSERT_FALSE (peer.received.empty());
    // This file had not begun when the list dropped its data, so the send's own reference must
    // have kept it alive.
    EXPECT_EQ (peer.received.back(), raw);
    EXPECT_EQ (view.statuses.strings.getLast(), "Done.");
}

TEST_F (EngineSend, StopAndCancelFinishTheSendOnce)
{
    useHandshake (true);
    // Once the stop gets in before the CANCEL, once after it; both ways the end must be reported a
    // single time.
    for (const bool stopFirst : { true, false })
    {
        view.statuses.clear();
        view.sendTitles.clear();
        peer.dumpMessagesSeen = 0;
        // Message 3 is packet 2, so its CANCEL is under way once the peer has seen four messages.
        peer.answerFor = [] (int n, const Bytes&)
        { return n == 3 ? Answer::cancel : Answer::ack; };
        ASSERT_TRUE (engine.startSend ({ wavItem (1010) }, 0));

        // Run up to the moment the CANCEL is on its way.
        ASSERT_TRUE (midi.advanceUntil ([&]
                                        { return peer.dumpMessagesSeen == 4; },
                                        10000));
        if (stopFirst)
            engine.stopSend();
        midi.advance (50);
        if (! stopFirst)
            engine.stopSend();
        // Long enough for a handshake wait of 5000 ms to run out: a timer left behind would report
        // a second end.
        midi.advance (5000);

        EXPECT_FALSE (engine.isSending());
        EXPECT_EQ (view.statuses.joinIntoString ("|"), "Done.");
        EXPECT_EQ (view.sendTitles.joinIntoString ("|"), "Stop!|Send");
        EXPECT_EQ (view.progressValue, 0);
    }
}

TEST_F (EngineSend, StopFromTheWindowWhileTheInstrumentCancelsOnAnotherThread)
{
    useHandshake (true);
    // The order of the two threads can differ from run to run, so the race is tried twenty times;
    // whichever side wins, there must be one "Done."
    for (int round = 0; round < 20; ++round)
    {
        view.statuses.clear();
        peer.dumpMessagesSeen = 0;
        peer.answerFor = [] (int n, const Bytes&)
        { return n == 2 ? Answer::cancel : Answer::ack; };
        ASSERT_TRUE (engine.startSend ({ wavItem (1010) }, 0));
        ASSERT_TRUE (midi.advanceUntil ([&]
                                        { return peer.dumpMessagesSeen == 3; },
                                        10000));

        std::thread window ([this]
                            { engine.stopSend(); });
        midi.advance (100); // the CANCEL arrives here
        window.join();

        EXPECT_FALSE (engine.isSending());
        EXPECT_EQ (view.statuses.joinIntoString ("|"), "Done.");
    }
}

TEST_F (EngineSend, RepliesForAnotherDeviceAreIgnored)
{
    useHandshake (true);
    VirtualMidiService service;
    // This peer uses device number 5, while the tool keeps its default setting.
    SimulatedSdsPeer other { service, 5 };
    RecordingView shown;
    TransferEngine tool { service, shown, [] (std::function<void()> f)
                          { f(); } };
    ASSERT_TRUE (tool.startMidi());
    tool.chooseOutput (other.destinationIndex() + 1);
    tool.chooseInput (other.sourceIndex() + 1);
    auto s = tool.getSettings();
    s.ignoreHandshake = false;
    tool.setSettings (s);

    // ACK to the header, then silence: heard, this would end the send after one packet.
    other.answerFor = [] (int n, const Bytes&)
    { return n == 0 ? Answer::ack : Answer::silent; };
    ASSERT_TRUE (tool.startSend ({ wavItem (200) }, 0));
    ASSERT_TRUE (service.advanceUntil ([&]
                                       { return ! tool.isSending(); },
                                       60000));
    // The header and 200 / 40 = 5 packets: the send ran on as with a silent instrument.
    EXPECT_EQ (other.received.size(), 6u);
}

TEST_F (EngineSend, ShortSamplesSendEveryFrameAndMoveOn)
{
    useHandshake (true);
    struct Case
    {
        int frames, packets;
    };
    // One frame needs a whole packet, 40 fill one exactly, 41 spill into a second, and 0 gives
    // none.
    for (const auto c : { Case { 1, 1 }, Case { 40, 1 }, Case { 41, 2 }, Case { 0, 0 } })
    {
        peer.received.clear();
        auto tail = share ("\xf0\x43\xf7", 3);
        // The tail after each WAV shows that the end of the dump moves on to the next file, also
        // when there was no packet to send.
        ASSERT_TRUE (engine.startSend ({ wavItem (c.frames), { "tail.syx", tail } }, 0));
        ASSERT_TRUE (runSend()) << c.frames;

        EXPECT_EQ ((int) received (0x02).size(), c.packets) << c.frames;
        ASSERT_FALSE (peer.received.empty()) << c.frames;
        EXPECT_EQ (peer.received.back(), (Bytes { 0xf0, 0x43, 0xf7 })) << c.frames; // the next file still goes
        auto source = ramp (c.frames);
        source.resize ((size_t) c.packets * 40, 0);
        EXPECT_EQ (deliveredSamples(), source) << c.frames;
    }
}
