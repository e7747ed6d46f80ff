#include "KernelLikePort.h"

#include <gtest/gtest.h>

#include <future>

namespace dizoda::test
{
namespace
{
    std::vector<std::uint8_t> sysexOfSize (size_t size)
    {
        std::vector<std::uint8_t> bytes (size);
        bytes.front() = 0xf0;
        for (size_t i = 1; i + 1 < size; ++i)
            bytes[i] = (std::uint8_t) ((i * 37 + i / 128) % 128);
        bytes.back() = 0xf7;
        return bytes;
    }

    struct Received
    {
        void add (const juce::MidiMessage& m)
        {
            const std::lock_guard<std::mutex> g (lock);
            messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            changed.notify_all();
        }

        bool waitFor (size_t n, int ms)
        {
            std::unique_lock<std::mutex> g (lock);
            return changed.wait_for (g, std::chrono::milliseconds (ms), [&]
                                     { return messages.size() >= n; });
        }

        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::vector<std::uint8_t>> messages;
    };

    struct Outcome
    {
        std::promise<std::pair<bool, juce::String>> promise;
        std::future<std::pair<bool, juce::String>> future = promise.get_future();

        seq::QueuedMidiOutput::Done done()
        {
            return [this] (bool sent, const juce::String& problem)
            { promise.set_value ({ sent, problem }); };
        }

        std::pair<bool, juce::String> get (int ms)
        {
            if (future.wait_for (std::chrono::milliseconds (ms)) != std::future_status::ready)
                return { false, "no answer" };
            return future.get();
        }
    };
} // namespace

// What JUCE's output does: the whole bank as one event, which the sequencer refuses.
TEST (SequencerOutput, ABankAsOneEventIsRefused)
{
    Received received;
    KernelLikePort port ({}, [&] (const juce::MidiMessage& m)
                         { received.add (m); });
    const auto bank = sysexOfSize (203800);
    juce::String problem;
    EXPECT_EQ (port.writeSysexEvent (bank.data(), bank.size(), problem), seq::EventPort::Write::refused);
    EXPECT_TRUE (problem.contains ("Cannot allocate memory"));
}

// A whole bank and the messages around it, through a kernel-like pool, fast: every byte arrives in order, no
// event is larger than a few hundred bytes, the writer waited while the output was full, and each send said it
// had left.
TEST (SequencerOutput, AWholeBankArrivesInOrderThroughTheEventPool)
{
    Received received;
    KernelLikePort::Options options;
    options.bytesPerSecond = 2.0e6;
    auto port = std::make_unique<KernelLikePort> (options, [&] (const juce::MidiMessage& m)
                                                  { received.add (m); });
    auto* portSeen = port.get();
    // The writer runs twice as fast as the wire takes the bytes: the output fills and the writer waits.
    seq::QueuedMidiOutput output (std::move (port), 4000000);

    const std::vector<std::uint8_t> before { 0xb0, 0x7b, 0x00 }, after { 0xc0, 0x05 };
    const auto bank = sysexOfSize (203800);
    const auto preset = sysexOfSize (756);
    Outcome sentBefore, sentBank, sentPreset, sentAfter;

    output.send (before.data(), before.size(), sentBefore.done());
    output.send (bank.data(), bank.size(), sentBank.done());
    output.send (preset.data(), preset.size(), sentPreset.done());
    output.send (after.data(), after.size(), sentAfter.done());

    for (auto* o : { &sentBefore, &sentBank, &sentPreset, &sentAfter })
        EXPECT_EQ (o->get (30000), std::make_pair (true, juce::String()));

    ASSERT_TRUE (received.waitFor (4, 30000));
    const std::lock_guard<std::mutex> g (received.lock);
    ASSERT_EQ (received.messages.size(), 4u);
    EXPECT_EQ (received.messages[0], before);
    EXPECT_TRUE (received.messages[1] == bank);
    EXPECT_TRUE (received.messages[2] == preset);
    EXPECT_EQ (received.messages[3], after);
    EXPECT_LE (portSeen->getLargestEvent(), seq::maxSysexEventBytes);
    EXPECT_GT (portSeen->getNumFullAnswers(), 0);
}

// At the line's pace a message takes its wire time, not less: 6250 bytes at 31250 bytes a second take 0.2 s.
TEST (SequencerOutput, KeepsToThePaceOfTheLine)
{
    Received received;
    KernelLikePort::Options options;
    options.bytesPerSecond = 1.0e7; // the port itself takes them at once
    seq::QueuedMidiOutput output (std::make_unique<KernelLikePort> (options, [&] (const juce::MidiMessage& m)
                                                                    { received.add (m); }),
                                  31250);
    const auto message = sysexOfSize (6250);
    Outcome sent;
    const auto start = std::chrono::steady_clock::now();
    output.send (message.data(), message.size(), sent.done());
    ASSERT_TRUE (sent.get (10000).first);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    EXPECT_GT (seconds, 0.2 - 2 * 256.0 / 31250);
    EXPECT_LT (seconds, 5.0);
}

// A write that cannot be done is reported with its reason; what follows still goes out.
TEST (SequencerOutput, FailuresAreReportedWithTheirReason)
{
    struct Case
    {
        const char* what;
        KernelLikePort::Options options;
        int fullTimeoutMs;
        const char* reason;
    };
    KernelLikePort::Options gone, stuck;
    gone.refuseEverything = true;
    stuck.bytesPerSecond = 1.0; // the output fills and stays full
    stuck.bufferBytes = 300;

    for (const auto& c : { Case { "a port that is gone", gone, 3000, "No such device" },
                           Case { "an output that stays full", stuck, 300, "stayed full" } })
    {
        SCOPED_TRACE (c.what);
        Received received;
        seq::QueuedMidiOutput output (std::make_unique<KernelLikePort> (c.options, [&] (const juce::MidiMessage& m)
                                                                        { received.add (m); }),
                                      1000000, c.fullTimeoutMs);
        const auto bank = sysexOfSize (20000);
        Outcome sent;
        output.send (bank.data(), bank.size(), sent.done());
        const auto [ok, problem] = sent.get (10000);
        EXPECT_FALSE (ok);
        EXPECT_TRUE (problem.contains (c.reason)) << problem;
    }
}

// Closing the output while a long message goes out ends it at once; what was queued is told it did not leave.
TEST (SequencerOutput, ClosingStopsTheSendAndSaysSo)
{
    Received received;
    KernelLikePort::Options options;
    auto output = std::make_unique<seq::QueuedMidiOutput> (std::make_unique<KernelLikePort> (options, [&] (const juce::MidiMessage& m)
                                                                                             { received.add (m); }));
    const auto bank = sysexOfSize (203800);
    Outcome first, second;
    output->send (bank.data(), bank.size(), first.done());
    output->send (bank.data(), bank.size(), second.done());
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    const auto start = std::chrono::steady_clock::now();
    output.reset();
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ (first.get (1000), std::make_pair (false, juce::String ("the MIDI output was closed")));
    EXPECT_EQ (second.get (1000), std::make_pair (false, juce::String ("the MIDI output was closed")));
}
} // namespace dizoda::test
