// The message-thread watchdog's own rules: how it reads where the message thread sleeps, and how it shares out the
// sleep of a gap among what it saw, so that a wait on a pipe, a port or a file counts and the machine's own cost
// (mapping memory, page faults) does not.
#include "support/MessageThreadWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <vector>

using dizoda::test::MessageThreadWatchdog;
using Place = MessageThreadWatchdog::Place;

namespace dizoda::test
{
// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace
// that encloses the watchdog class. With it a failed comparison of places shows a word instead of
// a bare value.
void PrintTo (MessageThreadWatchdog::Place place, std::ostream* out);
void PrintTo (MessageThreadWatchdog::Place place, std::ostream* out)
{
    // Indexed by the enumerator's value, so the words must keep the order of the enumerators in
    // Place. An enumerator added without a word here would read past the end of the array.
    const char* const names[] = { "running", "waiting", "locked", "machine", "idle" };
    *out << names[(int) place];
}
} // namespace dizoda::test

namespace
{
// Lines as /proc/<pid>/task/<id>/syscall shows them: the call, its six arguments, the stack and the program counter.
std::string callLine (long call, const std::string& arguments)
{
    // The stack and program counter are the same in every line built here, so cases differ only in
    // the call number and its arguments.
    return std::to_string (call) + " " + arguments + " 0x7ffd5e1c3a28 0x7f3a9c2e4d1b";
}

const std::string running = "running";
// The kernel's form for a thread blocked outside a call: -1 in place of the call number, then only
// the stack and program counter, with no arguments.
const std::string pageFault = "-1 0x7ffd5e1c3a28 0x7f3a9c2e4d1b";
const std::string mmapCall = callLine (SYS_mmap, "0x0 0x10000 0x3 0x22 0xffffffffffffffff 0x0");
const std::string munmapCall = callLine (SYS_munmap, "0x7f3a90000000 0x10000 0x0 0x0 0x0 0x0");
const std::string ppollCall = callLine (SYS_ppoll, "0x55d1c0a0 0x2 0x7ffd5e1c3b00 0x0 0x8 0x0");
const std::string readCall = callLine (SYS_read, "0x7 0x55d1c0a0 0x1000 0x0 0x0 0x0");
const std::string lockCall = callLine (SYS_futex, "0x55d1c0e8 0x80 0x2 0x0 0x0 0x0"); // FUTEX_WAIT_PRIVATE, no time-out
// The fourth futex argument is the pointer to the time-out. It is set here and 0x0 in lockCall,
// and that is what makes this one a timed wait and the other a lock. The operation 0x189 is
// FUTEX_WAIT_BITSET with the private and real-time clock flags.
const std::string timedFutexCall = callLine (SYS_futex, "0x55d1c0e8 0x189 0x0 0x7ffd5e1c3b40 0x0 0xffffffff");

struct LineCase
{
    const char* what;
    std::string line;
    Place place;
    // -1 where the line names no call, as for a running thread or a page fault.
    long call;
};

TEST (MessageThreadWatchdog, ReadsWhereTheMessageThreadSleeps)
{
    // The futex cases show that the call number alone does not decide the place. Operation 0x86 is
    // a private FUTEX_LOCK_PI, which stays a lock although its time-out pointer is set, while a
    // line too short to show an operation falls to the stricter side and counts as a wait.
    const LineCase cases[] = {
        { "running or ready to run", running, Place::running, -1 },
        { "blocked outside a call: a page fault", pageFault, Place::machine, -1 },
        { "mmap", mmapCall, Place::machine, SYS_mmap },
        { "munmap", munmapCall, Place::machine, SYS_munmap },
        { "mremap", callLine (SYS_mremap, "0x7f3a90000000 0x10000 0x20000 0x1 0x0 0x0"), Place::machine, SYS_mremap },
        { "brk", callLine (SYS_brk, "0x55d1c2000000 0x0 0x0 0x0 0x0 0x0"), Place::machine, SYS_brk },
        { "mprotect", callLine (SYS_mprotect, "0x7f3a90000000 0x1000 0x3 0x0 0x0 0x0"), Place::machine, SYS_mprotect },
        { "madvise", callLine (SYS_madvise, "0x7f3a90000000 0x10000 0x4 0x0 0x0 0x0"), Place::machine, SYS_madvise },
        { "read", readCall, Place::waiting, SYS_read },
        { "write", callLine (SYS_write, "0x8 0x55d1c0a0 0x20 0x0 0x0 0x0"), Place::waiting, SYS_write },
        { "ppoll", ppollCall, Place::waiting, SYS_ppoll },
        { "pselect6", callLine (SYS_pselect6, "0x9 0x7ffd5e1c3b00 0x0 0x0 0x7ffd5e1c3b40 0x0"), Place::waiting, SYS_pselect6 },
        { "epoll_pwait", callLine (SYS_epoll_pwait, "0x4 0x7ffd5e1c3b00 0x20 0x64 0x0 0x8"), Place::waiting, SYS_epoll_pwait },
        { "nanosleep", callLine (SYS_nanosleep, "0x7ffd5e1c3b40 0x7ffd5e1c3b40 0x0 0x0 0x0 0x0"), Place::waiting, SYS_nanosleep },
        { "clock_nanosleep", callLine (SYS_clock_nanosleep, "0x1 0x0 0x7ffd5e1c3b40 0x7ffd5e1c3b40 0x0 0x0"), Place::waiting, SYS_clock_nanosleep },
        { "fsync", callLine (SYS_fsync, "0x9 0x0 0x0 0x0 0x0 0x0"), Place::waiting, SYS_fsync },
        { "openat", callLine (SYS_openat, "0xffffff9c 0x55d1c0a0 0x80000 0x0 0x0 0x0"), Place::waiting, SYS_openat },
        { "a futex wait with a time-out (a timed condition)", timedFutexCall, Place::waiting, SYS_futex },
        { "a futex wait without a time-out (a lock)", lockCall, Place::locked, SYS_futex },
        { "a priority-inheriting lock, even with a time-out", callLine (SYS_futex, "0x55d1c0e8 0x86 0x0 0x7ffd5e1c3b40 0x0 0x0"), Place::locked, SYS_futex },
        { "a futex line cut short counts as a wait", std::to_string (SYS_futex) + " 0x55d1c0e8", Place::waiting, SYS_futex },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto look = MessageThreadWatchdog::classify (c.line);
        // An assertion, because the optional is dereferenced next; a failure here ends the test
        // and leaves the remaining lines unread.
        ASSERT_TRUE (look.has_value());
        EXPECT_EQ (look->place, c.place);
        EXPECT_EQ (look->call, c.call);
    }

    // Blank lines, a word in place of the number and a number with a letter stuck to it must give
    // no look at all, rather than pass for some place.
    for (const std::string unreadable : { "", "   ", "nine 0x0", "9x 0x0 0x10000" })
        EXPECT_FALSE (MessageThreadWatchdog::classify (unreadable).has_value()) << "\"" << unreadable << "\"";
}

struct Seen
{
    // Milliseconds after the request, on the same scale as answeredAtMs.
    double atMs;
    std::string line;
    bool inLoopWait = false; // the thread was in the message loop's own wait throughout the look
};

struct ShareCase
{
    const char* what;
    double answeredAtMs; // the request went out at 0
    double sleptMs; // what the kernel counted
    std::vector<Seen> seen;
    // The expected shares add up to at most sleptMs. They can be less: with looks mostly at a
    // running thread, 12 ms were slept but only the 2 ms stretch seen in a poll is shared out.
    double waitMs, lockWaitMs, machineMs, idleMs;
    // waitCall is the call behind the counted wait, sleepCall the one behind the largest part of
    // the sleep. With mmap seen for 8 ms and read for 4 ms they are read and mmap. Both are -1
    // when there was no look, and sleepCall is also -1 when page faults dominate.
    long waitCall, sleepCall;
};

TEST (MessageThreadWatchdog, SharesOutTheSleepOfAGapByWhatEachLookSaw)
{
    // A look stands for the stretch since the look before it, the first from the request and the
    // last also up to the answer. In the scaled case the lock gets 0 to 6, the read 6 to 8 and
    // mmap 8 to 12, which makes 12 ms against 10 counted; times 10/12 that gives 5, 10/6 and 10/3.
    const ShareCase cases[] = {
        // What failed on a loaded machine: the kernel slow to map memory is not the editor waiting.
        { "a sleep seen in mmap throughout is the machine's",
          10.5, 10.5, { { 4, mmapCall }, { 6, mmapCall }, { 8, mmapCall }, { 10, mmapCall } },
          0, 0, 10.5, 0, -1, SYS_mmap },
        { "a sleep seen in page faults is the machine's",
          12, 12, { { 4, pageFault }, { 6, pageFault }, { 8, munmapCall }, { 10, pageFault } },
          0, 0, 12, 0, -1, -1 },
        { "a sleep seen in a poll throughout is a wait, first and last stretch included",
          10.5, 10.5, { { 4, ppollCall }, { 6, ppollCall }, { 8, ppollCall }, { 10, ppollCall } },
          10.5, 0, 0, 0, SYS_ppoll, SYS_ppoll },
        { "one look in a read among mmap looks counts only its own stretch",
          12, 12, { { 4, mmapCall }, { 6, mmapCall }, { 8, mmapCall }, { 10, readCall } },
          4, 0, 8, 0, SYS_read, SYS_mmap },
        { "a lock taken without a time-out is counted apart from a timed wait",
          14, 14, { { 4, lockCall }, { 6, lockCall }, { 8, lockCall }, { 10, timedFutexCall }, { 12, timedFutexCall } },
          6, 8, 0, 0, SYS_futex, SYS_futex },
        { "a long gap spent running counts only the stretch seen waiting",
          30, 12, { { 4, running }, { 6, running }, { 8, running }, { 10, ppollCall }, { 12, running }, { 14, running }, { 16, running },
                    { 18, running }, { 20, running }, { 22, running }, { 24, running }, { 26, running }, { 28, running } },
          2, 0, 0, 0, SYS_ppoll, SYS_ppoll },
        { "looks that add up to more sleep than the kernel counted are scaled down to it",
          20, 10, { { 4, lockCall }, { 6, lockCall }, { 8, readCall }, { 12, mmapCall }, { 16, running }, { 20, running } },
          10.0 / 6, 5, 10.0 / 3, 0, SYS_read, SYS_futex },
        { "the loop's own wait for input is not a wait; the same call made by the code that runs is",
          12, 12, { { 4, ppollCall, true }, { 6, ppollCall, true }, { 8, ppollCall }, { 10, ppollCall } },
          6, 0, 0, 6, SYS_ppoll, SYS_ppoll },
        { "a gap answered before the first look has nothing to share",
          2.5, 2.5, {}, 0, 0, 0, 0, -1, -1 },
        { "no sleep counted by the kernel leaves nothing to share",
          8, 0, { { 4, readCall }, { 6, readCall } }, 0, 0, 0, 0, SYS_read, SYS_read },
        { "a look taken after the answer is not part of the gap",
          8, 8, { { 4, readCall }, { 6, readCall }, { 9, mmapCall } }, 8, 0, 0, 0, SYS_read, SYS_read },
        { "an unreadable look is no look",
          8, 8, { { 4, readCall }, { 6, "" } }, 8, 0, 0, 0, SYS_read, SYS_read },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<MessageThreadWatchdog::Sample> samples;

        // An unreadable line adds no sample, so its stretch falls to a neighbouring look: with
        // looks at 4 and 6 and the second unreadable, the first covers all 8 ms.
        for (const auto& s : c.seen)
            if (const auto look = MessageThreadWatchdog::classify (s.line))
                samples.push_back ({ s.atMs, s.inLoopWait ? MessageThreadWatchdog::inLoopWait (*look) : *look });

        const auto share = MessageThreadWatchdog::shareSleep (0, c.answeredAtMs, c.sleptMs, samples);
        // Compared with a tolerance because scaled shares such as 10/6 have no exact binary value.
        EXPECT_NEAR (share.waitMs, c.waitMs, 1e-9);
        EXPECT_NEAR (share.lockWaitMs, c.lockWaitMs, 1e-9);
        EXPECT_NEAR (share.machineMs, c.machineMs, 1e-9);
        EXPECT_NEAR (share.idleMs, c.idleMs, 1e-9);
        EXPECT_EQ (share.waitCall, c.waitCall);
        EXPECT_EQ (share.sleepCall, c.sleepCall);
    }
}

// Runs the message loop until the condition holds (or a generous time-out passes).
bool runLoopUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;

    // Tested before the loop runs, so a condition that already holds returns at once.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        // Short slices let posted calls and the watchdog's requests be handled between two tests
        // of the condition; without them nothing on this thread could make it come true.
        MessageThreadWatchdog::runMessageLoop (20);
    }

    return true;
}

// Blocks the message thread once, in the given way, and returns the watchdog's figures once the request that
// waited meanwhile has been answered.
MessageThreadWatchdog::Figures figuresAfterBlocking (const std::function<void()>& block)
{
    MessageThreadWatchdog watchdog;
    bool blocked = false;
    int turnsWhenBlocked = 0;
    // Several answered turns show that the watchdog is at work before the block begins. EXPECT is
    // used because an ASSERT cannot return from a function that has a result.
    EXPECT_TRUE (runLoopUntil ([&] { return watchdog.figures().turns > 5; }));

    juce::MessageManager::callAsync ([&] {
        block();
        // Read after the block and still inside the same message, so a request that waited
        // meanwhile is not yet in this count.
        turnsWhenBlocked = watchdog.figures().turns;
        // A plain bool is enough: this callback and the condition that reads it both run on the
        // message thread.
        blocked = true;
    });
    // Both parts are needed. Before the callback has run, turnsWhenBlocked is still 0 and the turn
    // count alone would already pass; a higher count afterwards means the long gap has been closed
    // and is in the figures.
    EXPECT_TRUE (runLoopUntil ([&] { return blocked && watchdog.figures().turns > turnsWhenBlocked; }));
    watchdog.stop();
    return watchdog.figures();
}

// The watchdog on this very thread: a real sleep in a timed wait is seen, and counts.
TEST (MessageThreadWatchdog, SeesTheMessageThreadSleepingInATimedWait)
{
    const auto f = figuresAfterBlocking ([] { std::this_thread::sleep_for (std::chrono::milliseconds (120)); });

    if (! f.measuresSleep)
        GTEST_SKIP() << "the kernel does not count the message thread's times here";

    EXPECT_GT (f.longestWaitMs, 10.0);
    // Which of the two calls sleep_for ends in depends on the C library, so either is accepted.
    EXPECT_TRUE (f.waitSyscall == SYS_clock_nanosleep || f.waitSyscall == SYS_nanosleep) << f.waitSyscall;
}

// A lock held by another thread is seen as a lock, and does not count as a wait.
TEST (MessageThreadWatchdog, CountsALockHeldElsewhereApartFromWaits)
{
    std::mutex contended;
    // Declared out here so that the join comes after the measurement; joining inside the block
    // would add a wait of its own to the gap.
    std::thread holder;

    const auto f = figuresAfterBlocking ([&] {
        std::atomic<bool> taken { false };
        holder = std::thread ([&] {
            const std::lock_guard<std::mutex> g (contended);
            taken = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (120));
        });

        // The other thread must own the mutex first, or the message thread could take it unopposed
        // and never sleep. Yielding keeps this thread runnable, so the spin does not add a timed
        // wait.
        while (! taken)
            std::this_thread::yield();

        // Blocks for about the 120 ms the holder sleeps, in a futex wait without a time-out.
        const std::lock_guard<std::mutex> g (contended);
    });
    holder.join();

    if (! f.measuresSleep)
        GTEST_SKIP() << "the kernel does not count the message thread's times here";

    EXPECT_GT (f.longestLockWaitMs, 10.0);
    // The same gap must leave the wait figure under the 10 ms bound, which shows that lock time
    // does not leak into it.
    EXPECT_LT (f.longestWaitMs, 10.0);
}
} // namespace
