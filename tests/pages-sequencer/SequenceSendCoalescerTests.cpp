/*
 * Checks when a coalescer runs its send callback, using short windows in milliseconds and a pumped
 * message loop. The callback reads a captured variable when it runs, so a delayed send carries the
 * newest value and not the one at request time. A first request sends inside the call itself;
 * later ones within the window collapse into one pending send, which the window's end, a flush or
 * the destructor delivers.
 */
#include "SequenceSendCoalescer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using dizoda::test::pumpMessages;
using dizoda::test::pumpUntil;

TEST (SequenceSendCoalescer, ABurstSendsAtOnceThenOnceWithTheLastState)
{
    int state = 0;
    std::vector<int> sent;
    SequenceSendCoalescer coalescer ([&] { sent.push_back (state); }, 60);

    for (state = 1; state <= 50; ++state)
        coalescer.requestSend();
    // The loop ends with state at 51, so this brings it back to 50, the value at the last request.
    --state;

    ASSERT_EQ (sent.size(), 1u) << "the first request goes out at once";
    EXPECT_EQ (sent[0], 1);
    EXPECT_TRUE (coalescer.isSendPending());

    ASSERT_TRUE (pumpUntil ([&] { return sent.size() >= 2; }));
    EXPECT_EQ (sent[1], 50) << "the pending send reads the latest state";

    // Nothing more: one window passes empty and the coalescer goes quiet.
    pumpMessages (200);
    EXPECT_EQ (sent.size(), 2u);

    // After a quiet window the next request goes out at once again.
    state = 51;
    coalescer.requestSend();
    ASSERT_EQ (sent.size(), 3u);
    EXPECT_EQ (sent[2], 51);
}

TEST (SequenceSendCoalescer, NeverMoreThanOneSendPerWindow)
{
    std::vector<double> times;
    SequenceSendCoalescer coalescer ([&] { times.push_back (juce::Time::getMillisecondCounterHiRes()); }, 40);

    const auto end = juce::Time::getMillisecondCounterHiRes() + 400;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        coalescer.requestSend();
        pumpMessages (2);
    }
    ASSERT_TRUE (pumpUntil ([&] { return ! coalescer.isSendPending(); }));

    ASSERT_GE (times.size(), 2u);
    // 400 ms holds ten windows of 40 ms; the immediate first send and a last pending one make
    // twelve.
    EXPECT_LE (times.size(), 12u);
    // The bound is 35 rather than 40 to allow for timer jitter.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE (times[i] - times[i - 1], 35.0) << "send " << i;
}

TEST (SequenceSendCoalescer, APendingSendGoesOutOnFlushAndOnDestruction)
{
    int sends = 0;
    {
        // A window of ten seconds cannot run out here, so the extra sends come from flush or the
        // destructor.
        SequenceSendCoalescer coalescer ([&] { ++sends; }, 10000);
        coalescer.requestSend();
        coalescer.requestSend();
        EXPECT_EQ (sends, 1);
        coalescer.flush();
        EXPECT_EQ (sends, 2);
        coalescer.flush();
        EXPECT_EQ (sends, 2) << "nothing pending, nothing sent";
        coalescer.requestSend();
        EXPECT_EQ (sends, 2);
    }
    EXPECT_EQ (sends, 3) << "the last state still goes out";
}
