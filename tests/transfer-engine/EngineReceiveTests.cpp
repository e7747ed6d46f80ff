/*
 * Checks how the engine takes in MIDI data from a simulated sampler and turns it into file
 * entries. A test sets the engine up, calls startReceive, lets the peer send, and moves the
 * virtual service on until the data is through. It then compares the entries and texts given to
 * the view, and the replies the peer got, with the expected ones. In those replies 0x7f is ACK,
 * 0x7e NAK and 0x7d CANCEL.
 */
#include "TransferFixture.h"
#include "core/AudioFile.h"

using namespace dizoda::transfer;
using namespace dizoda::transfer::test;

namespace
{
// The order of the members matters: peer is built from midi, and engine from midi and view, so
// each must come after what it uses. Destruction runs the other way round.
struct EngineReceive : ::testing::Test
{
    VirtualMidiService midi;
    SimulatedSdsPeer peer { midi };
    RecordingView view;
    // The last argument runs each function handed to it at once on the calling thread, so the
    // tests need no message loop.
    TransferEngine engine { midi, view, [] (std::function<void()> f)
                            { f(); } };

    void SetUp() override
    {
        ASSERT_TRUE (engine.startMidi());
        ASSERT_TRUE (engine.chooseInput (peer.sourceIndex() + 1));
        ASSERT_TRUE (engine.chooseOutput (peer.destinationIndex() + 1));
    }

    void configure (int sdsFormat, bool handshake = true)
    {
        auto s = engine.getSettings();
        s.sdsFormat = sdsFormat;
        s.ignoreHandshake = ! handshake;
        engine.setSettings (s);
    }

    bool runDump (int64_t maxMs = 60000)
    {
        return midi.advanceUntil ([this]
                                  { return peer.dumpDone(); },
                                  maxMs);
    }

    static SdsDump dumpOf (int frames, int bits = 16)
    {
        SdsDump d;
        d.bits = bits;
        d.samples = ramp (frames, bits);
        return d;
    }

    // The samples of a received 16-bit mono image, as signed values.
    static std::vector<int32_t> samplesOf (const Bytes& image)
    {
        zq::AudioDescription d;
        EXPECT_TRUE (zq::audio_parse (image.data(), image.size(), d));
        std::vector<int32_t> s;
        for (uint32_t i = 0; i < d.length; ++i)
        {
            const auto* p = image.data() + d.dataStart + i * 2;
            // WAV stores the low byte first, the other kind the high byte: 34 12 in a WAV and 12
            // 34 in an AIFF both give 0x1234. The cast to int16_t brings back the sign, so ff ff
            // becomes -1.
            s.push_back (d.kind == zq::AudioKind::wav ? (int16_t) (p[0] | p[1] << 8) : (int16_t) (p[0] << 8 | p[1]));
        }
        return s;
    }

    std::vector<uint8_t> replySubIds() const
    {
        std::vector<uint8_t> ids;
        // Byte 3 follows F0, 7E and the device number, and tells the kind of answer.
        for (auto& r : peer.repliesFromTool)
            ids.push_back (r[3]);
        return ids;
    }
};
} // namespace

TEST_F (EngineReceive, FragmentedDumpWithItsNameBecomesOneNamedEntry)
{
    // Four ways of cutting the same dump into pieces; the entry must not depend on where the cuts
    // fall.
    for (const auto& split : std::vector<std::vector<size_t>> { { 1 }, { 2, 3, 5 }, { 7, 120 }, { 126 } })
    {
        view.entries.clear();
        peer.repliesFromTool.clear();
        peer.splitSizes = split;
        configure (3);
        ASSERT_TRUE (engine.startReceive());

        const auto dump = dumpOf (300);
        peer.sendDump (dump, { makeNameMessage (0, "KI[K") });
        ASSERT_TRUE (runDump());
        midi.advance (10);

        ASSERT_EQ (view.entries.size(), 1u) << split[0];
        // The '[' in the name message comes out as U+00C5, written here as its two UTF-8 bytes.
        EXPECT_EQ (view.entries[0].name, juce::String (juce::CharPointer_UTF8 ("KI\xc3\x85K.aiff")));
        EXPECT_EQ (samplesOf (view.entries[0].bytes()), dump.samples);
        // ACK for the header and each of the 8 packets, with the packet numbers.
        ASSERT_EQ (peer.repliesFromTool.size(), 9u);
        EXPECT_EQ (peer.repliesFromTool[0], (Bytes { 0xf0, 0x7e, 0x00, 0x7f, 0x00, 0xf7 }));
        EXPECT_EQ (peer.repliesFromTool[8][4], 7);

        engine.stopReceive();
        EXPECT_EQ (view.entries.size(), 1u);
        EXPECT_EQ (replySubIds().back(), 0x7f); // no CANCEL after a complete dump
    }
}

TEST_F (EngineReceive, TwoDumpsMakeTwoEntriesOrOneInFormat4)
{
    for (const int format : { 2, 4 })
    {
        // A fresh set for each format, which also starts the numbering of the entries at 1 again.
        VirtualMidiService service;
        SimulatedSdsPeer sampler { service };
        RecordingView shown;
        TransferEngine tool { service, shown, [] (std::function<void()> f)
                              { f(); } };
        ASSERT_TRUE (tool.startMidi());
        tool.chooseInput (sampler.sourceIndex() + 1);
        tool.chooseOutput (sampler.destinationIndex() + 1);
        auto s = tool.getSettings();
        s.sdsFormat = format;
        s.ignoreHandshake = false;
        tool.setSettings (s);

        ASSERT_TRUE (tool.startReceive());
        for (int i = 0; i < 2; ++i)
        {
            sampler.sendDump (dumpOf (100));
            ASSERT_TRUE (service.advanceUntil ([&]
                                               { return sampler.dumpDone(); },
                                               60000));
            service.advance (10);
        }
        tool.stopReceive();

        if (format == 2)
        {
            ASSERT_EQ (shown.entries.size(), 2u);
            EXPECT_EQ (shown.entries[0].name, "Received data 1.wav");
            EXPECT_EQ (shown.entries[1].name, "Received data 2.wav");
            EXPECT_EQ (samplesOf (shown.entries[1].bytes()), dumpOf (100).samples);
        }
        else
        {
            ASSERT_EQ (shown.entries.size(), 1u);
            EXPECT_EQ (shown.entries[0].name, "Received data 1.syx");
            // Each dump is a header of 21 bytes and, as 100 frames at 40 a packet need 3 packets,
            // 3 * 127 bytes: 402, and 804 for the two.
            EXPECT_EQ (shown.entries[0].data->size(), 2u * (21 + 3 * 127));
        }
        EXPECT_EQ (shown.receiveTitles.joinIntoString ("|"), "Stop!|Receive");
    }
}

TEST_F (EngineReceive, BadPacketIsRefusedThenTakenWhenRepeated)
{
    configure (2);
    ASSERT_TRUE (engine.startReceive());
    peer.badPackets = { 1, 3 };
    const auto dump = dumpOf (250);
    peer.sendDump (dump);
    ASSERT_TRUE (runDump());

    // 250 frames make 7 packets. The answers are ACK to the header and packet 0, NAK and ACK to
    // packet 1, ACK to packet 2, NAK and ACK to packet 3, then ACK to packets 4 to 6: 1 + 7 + 2 =
    // 10.
    EXPECT_EQ (replySubIds(), (std::vector<uint8_t> { 0x7f, 0x7f, 0x7e, 0x7f, 0x7f, 0x7e, 0x7f, 0x7f, 0x7f, 0x7f }));
    EXPECT_EQ (peer.repliesFromTool[2][4], 1); // the NAK names the packet expected
    ASSERT_EQ (view.entries.size(), 1u);
    EXPECT_EQ (samplesOf (view.entries[0].bytes()), dump.samples);
}

TEST_F (EngineReceive, ThirdBadPacketInARowStopsWithCancelAndKeepsAnHonestFile)
{
    for (const int format : { 2, 3 })
    {
        view.entries.clear();
        peer.repliesFromTool.clear();
        configure (format);
        ASSERT_TRUE (engine.startReceive());
        peer.alwaysBad = { 3 };
        peer.sendDump (dumpOf (300));
        ASSERT_TRUE (runDump());

        EXPECT_FALSE (engine.isReceiving());
        // ACK to the header and packets 0 to 2, then packet 3 fails three times: the first two
        // failures get a NAK, the third the CANCEL.
        EXPECT_EQ (replySubIds(), (std::vector<uint8_t> { 0x7f, 0x7f, 0x7f, 0x7f, 0x7e, 0x7e, 0x7d }));
        EXPECT_TRUE (peer.cancelled);

        // The cut-off dump is kept, and its header tells the length that really arrived: 3 packets of 40 frames.
        ASSERT_EQ (view.entries.size(), 1u);
        EXPECT_EQ (view.entries[0].name, format == 2 ? "Received data 1.wav" : "Received data 2.aiff"); // the counter goes on
        zq::AudioDescription d;
        const auto image = view.entries[0].bytes();
        ASSERT_TRUE (zq::audio_parse (image.data(), image.size(), d));
        EXPECT_EQ (d.length, 120u);
        auto first = dumpOf (300).samples;
        first.resize (120);
        EXPECT_EQ (samplesOf (image), first);
        EXPECT_EQ (view.receiveTitles.strings.getLast(), "Receive");
        peer.alwaysBad.clear();
    }
}

TEST_F (EngineReceive, WithoutHandshakeTheFirstBadPacketStops)
{
    configure (1, false);
    ASSERT_TRUE (engine.startReceive());
    peer.badPackets = { 2 };
    peer.sendDump (dumpOf (300));
    ASSERT_TRUE (runDump());

    EXPECT_FALSE (engine.isReceiving());
    EXPECT_EQ (replySubIds(), (std::vector<uint8_t> { 0x7d })); // nothing but the CANCEL
    ASSERT_EQ (view.entries.size(), 1u);
    EXPECT_EQ (view.entries[0].name, "Received data 1.syx");
    // The header and packets 0 and 1 are kept, 275 bytes; the bad packet 2 is not.
    EXPECT_EQ (view.entries[0].data->size(), 21u + 2 * 127);
}

TEST_F (EngineReceive, PlainSysExIsCollectedAsItCameWithoutClockAndActiveSensing)
{
    configure (1);
    ASSERT_TRUE (engine.startReceive());
    // F8 and FE are dropped even inside a message, FA stays: 5 of these 7 bytes are kept, and with
    // the 600 below that makes the 605 of the status text.
    peer.send ({ 0xf0, 0x01, 0xf8, 0x02, 0xfe, 0xfa, 0xf7 });
    Bytes big (600, 0x33);
    big.front() = 0xf0;
    big.back() = 0xf7;
    peer.splitSizes = { 100 };
    peer.send (big);
    midi.advance (10);

    // The status text is refreshed by the timer, which the test has to stand in for.
    engine.statusTimerTick();
    EXPECT_EQ (view.receiveTexts.strings.getLast(), "Receiving. 605 bytes.");
    engine.stopReceive();

    ASSERT_EQ (view.entries.size(), 1u);
    Bytes expected { 0xf0, 0x01, 0x02, 0xfa, 0xf7 };
    expected.insert (expected.end(), big.begin(), big.end());
    EXPECT_EQ (view.entries[0].bytes(), expected);
    EXPECT_EQ (view.entries[0].name, "Received data 1.syx");
    // Handshake is on here, yet plain SysEx gets no answer.
    EXPECT_TRUE (peer.repliesFromTool.empty());
}

TEST_F (EngineReceive, ReceivedMemoryIsBounded)
{
    auto s = engine.getSettings();
    s.maxReceiveBytes = 1000;
    engine.setSettings (s);
    ASSERT_TRUE (engine.startReceive());

    Bytes big (3000, 0x11);
    big.front() = 0xf0;
    big.back() = 0xf7;
    peer.send (big);
    midi.advance (10);

    // The test never calls stopReceive: a message three times the limit has to end the receiving
    // by itself, and what was kept may not pass the limit.
    EXPECT_FALSE (engine.isReceiving());
    ASSERT_EQ (view.entries.size(), 1u);
    EXPECT_LE (view.entries[0].data->size(), 1000u);
    EXPECT_TRUE (view.statuses.strings.getLast().startsWith ("Receiving stopped")) << view.statuses.strings.getLast();
}

TEST_F (EngineReceive, HeaderThatCannotBeTakenIsCancelled)
{
    configure (2);
    ASSERT_TRUE (engine.startReceive());
    auto dump = dumpOf (100);
    // Set after dumpOf, so only the header carries the impossible word size.
    dump.bits = 0;
    peer.send (dump.header());
    midi.advance (10);

    ASSERT_EQ (peer.repliesFromTool.size(), 1u);
    EXPECT_EQ (peer.repliesFromTool[0][3], 0x7d);
    // A refused header ends that dump only; receiving goes on.
    EXPECT_TRUE (engine.isReceiving());
    EXPECT_TRUE (view.statuses.strings.getLast().startsWith ("Sample dump refused")) << view.statuses.strings.getLast();
}
