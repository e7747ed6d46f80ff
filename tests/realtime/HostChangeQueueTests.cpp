// The queue between the host's threads and the engine thread: order, long messages across the ring's end, what a
// full queue does with parameter changes and with host MIDI, and several host threads at once.
#include "HostChangeQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

using dizoda::HostChangeQueue;

namespace
{
std::vector<juce::uint8> sysex (int size, juce::uint8 fill)
{
    std::vector<juce::uint8> m ((size_t) size, fill);
    m.front() = 0xf0;
    m.back() = 0xf7;
    return m;
}
} // namespace

TEST (HostChangeQueue, KeepsTheOrderOfChangesAndMessagesAcrossTheRingsEnd)
{
    // A byte ring of 100: the third long message wraps round its end.
    HostChangeQueue q (8, 16, 100);
    std::vector<juce::uint8> scratch (100);
    const juce::uint8 note[] = { 0x90, 60, 100 };

    for (int round = 0; round < 3; ++round)
    {
        const auto longOne = sysex (40, (juce::uint8) (round + 1));
        q.pushParameter (2, 0.25f * (float) round, true);
        ASSERT_TRUE (q.pushHostMidi (longOne.data(), (int) longOne.size(), true, false));
        ASSERT_TRUE (q.pushHostMidi (note, 3, false, true));

        HostChangeQueue::Record r;
        ASSERT_TRUE (q.pop (r, scratch.data()));
        EXPECT_EQ (r.kind, HostChangeQueue::Kind::parameter);
        EXPECT_EQ (r.index, 2);
        EXPECT_EQ (r.value, 0.25f * (float) round);
        EXPECT_TRUE (r.send);

        ASSERT_TRUE (q.pop (r, scratch.data()));
        EXPECT_EQ (r.kind, HostChangeQueue::Kind::hostMidi);
        ASSERT_EQ (r.size, 40);
        EXPECT_TRUE (r.handle);
        EXPECT_FALSE (r.send);
        EXPECT_EQ (std::vector<juce::uint8> (scratch.begin(), scratch.begin() + 40), longOne) << "round " << round;

        ASSERT_TRUE (q.pop (r, scratch.data()));
        ASSERT_EQ (r.size, 3);
        EXPECT_EQ (std::vector<juce::uint8> (r.shortBytes, r.shortBytes + 3), std::vector<juce::uint8> (note, note + 3));
        EXPECT_TRUE (r.send);

        EXPECT_FALSE (q.pop (r, scratch.data()));
        EXPECT_TRUE (q.isEmpty());
    }
}

TEST (HostChangeQueue, AFullQueueCoalescesChangesPerParameterAndDropsMidi)
{
    HostChangeQueue q (8, 4, 64);
    std::vector<juce::uint8> scratch (64);

    for (int i = 0; i < 4; ++i)
        q.pushParameter (0, (float) i, false);

    // Full: these are marked on their parameters, the "may be sent" of any of them kept.
    q.pushParameter (5, 0.1f, false);
    q.pushParameter (5, 0.2f, true);
    q.pushParameter (3, 0.3f, false);
    q.pushParameter (5, 0.4f, false);
    const juce::uint8 note[] = { 0x90, 60, 100 };
    EXPECT_FALSE (q.pushHostMidi (note, 3, true, true));
    EXPECT_EQ (q.getNumDroppedMidi(), 1);
    EXPECT_EQ (q.getNumCoalesced(), 4);

    HostChangeQueue::Record r;
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (q.pop (r, scratch.data()));
        EXPECT_FALSE (r.coalesced);
        EXPECT_EQ (r.value, (float) i);
    }

    std::map<int, bool> coalesced; // parameter -> may be sent
    while (q.pop (r, scratch.data()))
    {
        EXPECT_TRUE (r.coalesced);
        EXPECT_EQ (coalesced.count (r.index), 0u) << "parameter " << r.index << " came twice";
        coalesced[r.index] = r.send;
    }

    EXPECT_EQ (coalesced, (std::map<int, bool> { { 3, false }, { 5, true } }));
    EXPECT_TRUE (q.isEmpty());
}

TEST (HostChangeQueue, ALongMessageWithoutRoomIsDroppedAndLaterOnesStillFit)
{
    HostChangeQueue q (1, 16, 64);
    std::vector<juce::uint8> scratch (64);
    const auto a = sysex (40, 1), b = sysex (40, 2), tooLong = sysex (65, 3);

    EXPECT_TRUE (q.pushHostMidi (a.data(), (int) a.size(), true, false));
    EXPECT_FALSE (q.pushHostMidi (b.data(), (int) b.size(), true, false)); // 24 bytes left
    EXPECT_FALSE (q.pushHostMidi (tooLong.data(), (int) tooLong.size(), true, false));
    EXPECT_EQ (q.getNumDroppedMidi(), 2);

    HostChangeQueue::Record r;
    ASSERT_TRUE (q.pop (r, scratch.data()));
    EXPECT_EQ (std::vector<juce::uint8> (scratch.begin(), scratch.begin() + r.size), a);

    // Its bytes are free again once it was taken.
    EXPECT_TRUE (q.pushHostMidi (b.data(), (int) b.size(), true, false));
    ASSERT_TRUE (q.pop (r, scratch.data()));
    EXPECT_EQ (std::vector<juce::uint8> (scratch.begin(), scratch.begin() + r.size), b);
}

TEST (HostChangeQueue, SeveralHostThreadsLoseNothingAndKeepTheirOwnOrder)
{
    constexpr int threads = 4, perThread = 20000;
    HostChangeQueue q (threads, 256, 64);
    std::vector<juce::uint8> scratch (64);
    std::atomic<int> running { threads };
    std::vector<std::thread> producers;

    for (int t = 0; t < threads; ++t)
        producers.emplace_back ([&, t]
                                {
            for (int i = 1; i <= perThread; ++i)
                q.pushParameter (t, (float) i, true);
            --running; });

    // Each thread's queued changes come in its own order, and every push is either queued or marked on its
    // parameter (coalesced): none is lost.
    std::vector<float> last (threads, 0.0f);
    juce::int64 queued = 0;
    HostChangeQueue::Record r;

    while (running > 0 || ! q.isEmpty())
    {
        while (q.pop (r, scratch.data()))
        {
            if (r.coalesced)
                continue;

            ++queued;
            ASSERT_GT (r.value, last[(size_t) r.index]) << "thread " << r.index;
            last[(size_t) r.index] = r.value;
        }
    }

    for (auto& p : producers)
        p.join();

    EXPECT_EQ (queued + q.getNumCoalesced(), (juce::int64) threads * perThread);
}

// A ring given back goes to the next queue of its size, never to two owners at once, and its old bytes never reach
// the new owner's messages.
TEST (HostChangeQueue, RingsGivenBackAreReusedByOneOwnerAtATime)
{
    using dizoda::ReusedByteBlock;

    const juce::uint8* first = nullptr;
    {
        auto block = ReusedByteBlock::take (4096);
        first = block.get();
        auto held = ReusedByteBlock::take (4096);
        EXPECT_NE (held.get(), first) << "a block still held was handed out again";
    }

    auto again = ReusedByteBlock::take (4096);
    auto other = ReusedByteBlock::take (4097);
    EXPECT_NE (other.get(), first) << "a block went to a taker of another size";
    again.reset();
    other.reset();

    // Two queues of one size alive together, after others of that size came and went: each gives back exactly
    // what was pushed into it.
    for (int round = 0; round < 3; ++round)
    {
        HostChangeQueue a (4, 16, 100), b (4, 16, 100);
        std::vector<juce::uint8> scratch (100);

        for (int i = 0; i < 6; ++i)
        {
            const auto ma = sysex (30 + i, (juce::uint8) (0x10 + round)), mb = sysex (40 - i, (juce::uint8) (0x20 + round));
            ASSERT_TRUE (a.pushHostMidi (ma.data(), (int) ma.size(), true, false));
            ASSERT_TRUE (b.pushHostMidi (mb.data(), (int) mb.size(), true, false));

            HostChangeQueue::Record r;
            ASSERT_TRUE (a.pop (r, scratch.data()));
            EXPECT_EQ (std::vector<juce::uint8> (scratch.begin(), scratch.begin() + r.size), ma) << "round " << round;
            ASSERT_TRUE (b.pop (r, scratch.data()));
            EXPECT_EQ (std::vector<juce::uint8> (scratch.begin(), scratch.begin() + r.size), mb) << "round " << round;
        }
    }
}
