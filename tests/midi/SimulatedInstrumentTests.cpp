// The simulated instrument itself: it must answer as the instrument does, or the link tests prove nothing.
#include "InstrumentProtocol.h"
#include "MidiTransport.h"
#include "SimulatedInstrument.h"

#include <gtest/gtest.h>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
struct Link : MidiTransport::Receiver
{
    Link()
        : instrument (layer), transport (layer, *this)
    {
        // Input and output are named from the editor's side: the input carries what the instrument
        // sends, the output what it receives.
        transport.openInput ({ "Dizoda", instrument.getInputIdentifier() }, 1);
        transport.openOutput ({ "Dizoda", instrument.getOutputIdentifier() });
    }

    void transportMessageReceived (const juce::MidiMessage& m, const juce::String&) override
    {
        // The instrument answers from its own thread while the test thread polls `got`, so both
        // take the lock.
        const std::lock_guard<std::mutex> g (lock);
        got.push_back (m);
    }
    void transportPartialSysex (juce::int64) override {}

    void send (const juce::String& text) { transport.send (protocol::messageFromText (text)); }

    // Returns everything collected since the link was made, not just the newest answers, so
    // callers pass a running total. On time-out it returns what there is, possibly nothing, so
    // callers must check the size before indexing.
    std::vector<juce::MidiMessage> answers (size_t atLeast, int timeoutMs = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            {
                // The lock is released before the sleep below; otherwise arriving messages could
                // hardly get in.
                const std::lock_guard<std::mutex> g (lock);
                if (got.size() >= atLeast || juce::Time::getMillisecondCounter() > end)
                    return got;
            }
            juce::Thread::sleep (1);
        }
    }

    // Declared first because the instrument and the transport are both constructed with it;
    // members are destroyed in reverse, so it outlives them.
    VirtualMidiPortLayer layer;
    SimulatedInstrument instrument;
    DirectMidiTransport transport;
    std::mutex lock;
    std::vector<juce::MidiMessage> got;
};
} // namespace

TEST (SimulatedInstrument, AnswersEveryRequestWithItsOwnMessage)
{
    Link link;
    link.instrument.setSysexId (3);

    // `command` is expected in byte 3 of the answer, and `size` counts the whole message, from F0
    // to F7.
    struct Case
    {
        juce::String request;
        int command, size;
    };

    const Case cases[] = {
        { protocol::requestPanelSoundText (3), 0x04, 756 },
        { protocol::requestPresetText (200), 0x02, 756 },
        { protocol::requestGlobalText(), 0x07, 828 },
        { protocol::requestMappingText(), 0x18, 17 },
        { protocol::requestCurrentNrpnText (3), 0x32, 7 },
        { protocol::requestAllPresetsText(), 0x01, 203800 },
    };

    size_t expected = 0;

    for (const auto& c : cases)
    {
        link.send (c.request);
        // One more answer is due per request, so the total grows by one each round and `back()` is
        // the newest.
        const auto got = link.answers (++expected);
        ASSERT_EQ (got.size(), expected) << c.request;
        EXPECT_EQ (got.back().getRawData()[3], c.command) << c.request;
        EXPECT_EQ (got.back().getRawDataSize(), c.size) << c.request;
    }

    // A stored preset carries its slot in bytes 5 and 6.
    link.send (protocol::requestPresetText (200));
    const auto dump = link.answers (++expected).back();
    // The slot is split into 7-bit halves: 200 arrives as 1 and 72, and 1 * 128 + 72 = 200.
    EXPECT_EQ (dump.getRawData()[5] * 128 + dump.getRawData()[6], 200);
    SysexReader decoded;
    ASSERT_TRUE (decoded.fillPresetFromSysex (dump));
    EXPECT_EQ (decoded.getPresetName().trim(), "Slot 200");
}

TEST (SimulatedInstrument, AppliesWhatTheEditorSends)
{
    Link link;

    link.send (protocol::parameterChangeText (3, 115, 0x3f, 0x7f)); // Filter Cutoff, field 125
    link.send (protocol::globalSettingText (0x37, 0, 5)); // ext_pitch_map: SysexID 55, word 59
    juce::ValueTree map ("CCMAPPING");
    map.setProperty ("74", "Filter Cutoff", nullptr);
    link.send (protocol::ccMappingText (map, link.instrument.getParameters().getParameterTree(), 0));
    // None of these messages is awaited through an answer. Arrival alone does not mean a message
    // was applied, so the test also waits for the instrument's thread to go idle before reading
    // state.
    ASSERT_TRUE (link.instrument.waitForReceived (3));
    ASSERT_TRUE (link.instrument.waitUntilIdle());

    // The two 7-bit data bytes combine to 0x3f * 128 + 0x7f = 63 * 128 + 127 = 8191.
    EXPECT_EQ (link.instrument.getEditBufferField (125), 8191);
    EXPECT_EQ (link.instrument.getGlobalWord (59), 5);
    // Targets are stored as parameter ID + 1, so 99 means parameter ID 98.
    EXPECT_EQ (link.instrument.getCcMap(), (std::map<int, int> { { 74, 99 } }));

    // Bank select and program change switch the edit buffer to a stored slot.
    link.transport.send (juce::MidiMessage::controllerEvent (1, 0, 0));
    // Controllers 0 and 32 are the bank's high and low halves and must precede the program change:
    // bank 1, program 5 gives 1 * 128 + 5 = 133.
    link.transport.send (juce::MidiMessage::controllerEvent (1, 32, 1));
    link.transport.send (juce::MidiMessage::programChange (1, 5));
    ASSERT_TRUE (link.instrument.waitForReceived (6));
    ASSERT_TRUE (link.instrument.waitUntilIdle());
    EXPECT_EQ (link.instrument.getCurrentSlot(), 133);
    EXPECT_EQ (link.instrument.getEditBuffer().getPresetName().trim(), "Slot 133");
}

TEST (SimulatedInstrument, MisbehavesWhenToldTo)
{
    Link link;

    link.instrument.setBehaviour (SimulatedInstrument::Behaviour::silent);
    link.send (protocol::requestPanelSoundText (0));
    ASSERT_TRUE (link.instrument.waitForReceived (1));
    ASSERT_TRUE (link.instrument.waitUntilIdle());
    // The instrument is already idle, so a short wait suffices; an empty result always uses up the
    // full 50 ms.
    EXPECT_TRUE (link.answers (1, 50).empty());

    link.instrument.setBehaviour (SimulatedInstrument::Behaviour::truncate, 0, 10);
    link.send (protocol::requestPanelSoundText (0));
    auto got = link.answers (1);
    ASSERT_EQ (got.size(), 1u);
    // Ten bytes are gone from the 756, yet the last one, at index 745, is still F7: the dump is
    // short but properly terminated.
    EXPECT_EQ (got[0].getRawDataSize(), 746);
    EXPECT_EQ (got[0].getRawData()[745], 0xf7);

    link.instrument.setBehaviour (SimulatedInstrument::Behaviour::late, 150);
    const auto start = juce::Time::getMillisecondCounter();
    link.send (protocol::requestGlobalText());
    // The total is two because the silent request added nothing and the truncated one added one.
    got = link.answers (2);
    ASSERT_EQ (got.size(), 2u);
    // The bound sits 10 ms under the configured delay, leaving room for millisecond clock
    // rounding.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 140u);

    link.instrument.setBehaviour (SimulatedInstrument::Behaviour::garbage);
    link.send (protocol::requestPanelSoundText (0));
    got = link.answers (3);
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[2].getRawDataSize(), 756);
    EXPECT_EQ (got[2].getRawData()[3], 0x04);
    // Header and length match a proper dump, so only comparing the contents reveals the garbage.
    const auto clean = link.instrument.makeEditBufferDump();
    EXPECT_NE (std::memcmp (got[2].getRawData(), clean.getRawData(), 756), 0);
}
