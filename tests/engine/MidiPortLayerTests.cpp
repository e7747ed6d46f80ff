/*
 * Exercises the MIDI port layer without hardware. VirtualMidiPortLayer stands in for the system: a
 * test adds named devices, opens them by the identifier it gets back, and injects messages that
 * reach a listener once the port is started. Ports are owned by the caller, and deleting one
 * closes it. The system layer is asked only for identifiers that do not exist.
 */
#include "MidiPortLayer.h"
#include <gtest/gtest.h>

using dizoda::MidiPortLayer;
using dizoda::VirtualMidiPortLayer;

namespace
{
// Both lists have the same length and order: listed[i] is the name shown for the device scanned at
// i.
struct NumberingCase
{
    juce::StringArray scanned, listed;
};

class DuplicateNumbering : public ::testing::TestWithParam<NumberingCase>
{
};

TEST_P (DuplicateNumbering, FirstKeepsItsNameLaterOnesAreNumbered)
{
    EXPECT_EQ (MidiPortLayer::numberDuplicateNames (GetParam().scanned), GetParam().listed);
}

// Numbers start at 2 and must not hit a name already listed: for A, A 2, A the last device cannot
// be A 2 and becomes A 2 2. Names that differ only in case are no duplicates, and an empty scan
// stays empty.
INSTANTIATE_TEST_SUITE_P (Names, DuplicateNumbering, ::testing::Values (NumberingCase { { "A", "A" }, { "A", "A 2" } }, NumberingCase { { "A", "B", "A", "A" }, { "A", "B", "A 2", "A 3" } }, NumberingCase { { "A", "A 2", "A" }, { "A", "A 2", "A 2 2" } }, NumberingCase { { "a", "A" }, { "a", "A" } }, NumberingCase { {}, {} }));

// Entry i of sources belongs to entry i of received. Of a partial message only the length is kept,
// with -1 meaning that none has come.
struct Recorder : MidiPortLayer::InputListener
{
    std::vector<juce::MidiMessage> received;
    std::vector<MidiPortLayer::InputPort*> sources;
    int lastPartial = -1;

    void handleIncomingMidi (MidiPortLayer::InputPort* source, const juce::MidiMessage& m) override
    {
        received.push_back (m);
        sources.push_back (source);
    }

    void handlePartialSysex (MidiPortLayer::InputPort*, const juce::uint8*, int n, double) override { lastPartial = n; }
};
} // namespace

TEST (VirtualMidiPorts, OpenByIdentifierSendAndReceive)
{
    VirtualMidiPortLayer layer;
    std::vector<juce::MidiMessage> sent;
    // Input and output may share a name, since ports are opened by identifier.
    const auto inId = layer.addInput ("Dizoda");
    const auto outId = layer.addOutput ("Dizoda", [&] (const juce::MidiMessage& m)
                                        { sent.push_back (m); });

    ASSERT_EQ (layer.getInputs().size(), 1);
    EXPECT_EQ (layer.getInputs()[0].name, "Dizoda");

    Recorder recorder;
    auto in = layer.openInput (inId, recorder);
    auto out = layer.openOutput (outId);
    ASSERT_NE (in, nullptr);
    ASSERT_NE (out, nullptr);

    // Nothing is delivered until the port is started.
    EXPECT_FALSE (layer.inject (inId, juce::MidiMessage::controllerEvent (1, 7, 100)));
    in->start();
    EXPECT_TRUE (layer.inject (inId, juce::MidiMessage::controllerEvent (1, 7, 100)));
    ASSERT_EQ (recorder.received.size(), 1u);
    EXPECT_EQ (recorder.sources[0], in.get());

    // The message has no closing 0xF7, so it goes to handlePartialSysex and not to
    // handleIncomingMidi.
    const juce::uint8 partial[] = { 0xf0, 0x04 };
    EXPECT_TRUE (layer.injectPartialSysex (inId, partial, 2));
    EXPECT_EQ (recorder.lastPartial, 2);

    out->sendMessageNow (juce::MidiMessage::programChange (1, 5));
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isProgramChange());
}

TEST (VirtualMidiPorts, GoneDevicesCannotBeOpenedAndDeletedPortsHearNothing)
{
    VirtualMidiPortLayer layer;
    const auto inId = layer.addInput ("Keys");
    Recorder recorder;

    EXPECT_EQ (layer.openInput ("no-such-id", recorder), nullptr);
    // An input's identifier does not open an output, even though the device exists.
    EXPECT_EQ (layer.openOutput (inId), nullptr);

    {
        auto in = layer.openInput (inId, recorder);
        in->start();
        EXPECT_EQ (layer.getNumOpenInputs(), 1);
    }
    EXPECT_EQ (layer.getNumOpenInputs(), 0);
    EXPECT_FALSE (layer.inject (inId, juce::MidiMessage::noteOn (1, 60, 0.5f)));
    EXPECT_TRUE (recorder.received.empty());

    layer.removeInput (inId);
    EXPECT_TRUE (layer.getInputs().isEmpty());
    EXPECT_EQ (layer.openInput (inId, recorder), nullptr);
}

TEST (VirtualMidiPorts, DeletingAPortWaitsForADeliveryInProgress)
{
    VirtualMidiPortLayer layer;
    const auto inId = layer.addInput ("Dizoda");

    struct Slow : MidiPortLayer::InputListener
    {
        // Written on the sender's thread and read on the test's, hence atomic.
        std::atomic<bool> inside { false }, finished { false };
        void handleIncomingMidi (MidiPortLayer::InputPort*, const juce::MidiMessage&) override
        {
            inside = true;
            // Keeps the handler running long enough for the port to be deleted in the middle of
            // it; with a quick handler the test could pass without any waiting.
            juce::Thread::sleep (100);
            finished = true;
        }
    } slow;

    auto in = layer.openInput (inId, slow);
    in->start();
    std::thread sender ([&]
                        { layer.inject (inId, juce::MidiMessage::noteOn (1, 60, 0.5f)); });
    while (! slow.inside)
        juce::Thread::yield();
    // Must block until the handler has returned. If it came back early, finished would still be
    // false, and an owner could destroy its listener while a delivery was using it.
    in.reset();
    // An EXPECT and not an ASSERT, because the test must go on to join: destroying a joinable
    // std::thread ends the program.
    EXPECT_TRUE (slow.finished);
    sender.join();
}

TEST (SystemMidiPorts, MachineWithoutMidiListsNothingAndOpensNothing)
{
    auto layer = MidiPortLayer::createSystemLayer();
    Recorder recorder;
    // No device on a machine without MIDI: opening an identifier that is not listed gives nothing, no crash.
    EXPECT_EQ (layer->openInput ("not-a-device", recorder), nullptr);
    EXPECT_EQ (layer->openOutput ("not-a-device"), nullptr);
}
