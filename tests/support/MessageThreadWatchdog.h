#pragma once

// A watchdog on the message thread. A thread of its own asks the message thread for a stamp every couple of
// milliseconds (one request at a time) and measures how long each request waits to be answered: the gap during
// which the message thread was not free to handle anything.
//
// A gap has three parts, which the kernel counts for every thread (/proc/self/task/<id>/schedstat): the time the
// message thread ran, the time it was ready but waited for a processor, and the rest, when it slept. Running
// longer (a slow machine, the sanitizers) and waiting for a processor (a loaded machine) are not what this looks
// for; sleeping while a request is waiting is. While a request waits, the watchdog looks at where the message
// thread is every couple of milliseconds (/proc/self/task/<id>/syscall), and each look stands for the time since
// the one before it. The sleep of a gap is shared out by those looks:
// - a wait with a time-out (a condition, a poll, a sleep) or on input and output is a wait of the code that runs
//   there, and it is what the tests bound;
// - a lock taken without a time-out is counted apart, as its length depends on how soon the thread holding the
//   lock gets a processor again;
// - mapping and unmapping memory and page faults are counted apart too: they are the machine's own cost (the
//   kernel may be slow to find pages under load, or wait for another thread mapping memory at the same time),
//   not the editor waiting for anything;
// - so is the message loop's own wait for something to arrive (runMessageLoop's poll): the message thread is
//   free there, and a request that waits meanwhile has not reached it yet or has woken it and the kernel is late
//   to let it run (on a loaded machine the wake-up can take milliseconds to reach a busy processor).
// Looks that add up to more sleep than the kernel counted in the gap are scaled down to it, so that a gap spent
// running with one short wait in it counts that wait and not the whole gap.
#include "MessagePump.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <linux/futex.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dizoda::test
{
class MessageThreadWatchdog
{
public:
    struct Figures
    {
        double longestGapMs = 0; // longest time a stamp request waited, whatever the cause
        double longestSleepMs = 0; // longest time the message thread slept while a request waited
        long sleepSyscall = -1; // the kernel call the message thread was mostly seen sleeping in during that gap
        double longestWaitMs = 0; // longest sleep within one gap in timed waits or on input and output
        long waitSyscall = -1; // the kernel call that wait was mostly seen in
        double longestLockWaitMs = 0; // longest sleep within one gap taking a lock (no time-out)
        double longestMachineMs = 0; // longest sleep within one gap mapping memory or in page faults
        double longestIdleMs = 0; // longest sleep within one gap in the message loop's own wait for input
        int turns = 0; // requests answered
        bool measuresSleep = false; // false when the kernel does not count the thread's times
    };

    // Where one look found the message thread.
    enum class Place
    {
        running, // running or ready to run
        waiting, // a timed wait or input and output
        locked, // a lock taken without a time-out
        machine, // mapping memory, or a page fault
        idle // the message loop's own wait for something to arrive
    };

    struct Look
    {
        Place place = Place::running;
        long call = -1; // the kernel call; -1 when running, or blocked outside a call (a page fault)
    };

    struct Sample
    {
        double atMs = 0;
        Look look;
    };

    // What one gap's sleep was spent on.
    struct GapShare
    {
        double waitMs = 0, lockWaitMs = 0, machineMs = 0, idleMs = 0;
        long waitCall = -1; // the waiting call seen longest
        long sleepCall = -1; // the call seen sleeping longest, whatever its kind
    };

    // Construct on the message thread.
    MessageThreadWatchdog()
        : state (std::make_shared<State>())
    {
        state->threadId = (long) ::syscall (SYS_gettid);
        state->measuresSleep = readTimes (state->threadId).valid;
        watcher = std::thread ([s = state] { watch (s); });
    }

    ~MessageThreadWatchdog() { stop(); }

    void stop()
    {
        state->stopping = true;

        if (watcher.joinable())
            watcher.join();
    }

    Figures figures() const
    {
        const std::lock_guard<std::mutex> g (state->lock);
        Figures f = state->figures;
        f.measuresSleep = state->measuresSleep;
        return f;
    }

    // Runs the message loop the way the application's loop does (sleeping until something arrives, on the
    // descriptors the loop watches) for the given time; the watchdog's own requests keep it from sleeping past the
    // end. The watchdog knows when the thread sleeps there.
    static void runMessageLoop (int milliseconds)
    {
        const auto end = nowMs() + milliseconds;

        while (nowMs() < end)
        {
            if (juce::dispatchNextMessageOnSystemQueue (true))
                continue;

            std::vector<pollfd> watched;

            for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                watched.push_back ({ fd, POLLIN, 0 });

            if (watched.empty())
            {
                juce::dispatchNextMessageOnSystemQueue (false);
                continue;
            }

            ++loopWaits; // odd while the thread waits in the loop
            ::poll (watched.data(), (nfds_t) watched.size(), (int) std::clamp (end - nowMs(), 1.0, 2000.0));
            ++loopWaits;
        }
    }

    // Reads a line of /proc/<pid>/task/<id>/syscall: "running", "-1 <sp> <pc>" for a thread blocked outside a
    // kernel call (a page fault), or the call's number, its six arguments, then <sp> <pc>. Nothing when the line
    // cannot be read.
    static std::optional<Look> classify (const std::string& line)
    {
        std::istringstream in (line);
        std::string number;

        if (! (in >> number))
            return std::nullopt;

        if (number == "running")
            return Look {};

        long call = 0;

        try
        {
            size_t used = 0;
            call = std::stol (number, &used);
            if (used != number.size())
                return std::nullopt;
        }
        catch (...)
        {
            return std::nullopt;
        }

        if (call < 0)
            return Look { Place::machine, -1 };

        if (isMemoryCall (call))
            return Look { Place::machine, call };

        if (call == SYS_futex)
        {
            std::string address, operation, value, timeout;

            if (in >> address >> operation >> value >> timeout)
            {
                try
                {
                    const auto op = (int) std::stoul (operation, nullptr, 16) & FUTEX_CMD_MASK;
                    bool takesLock = op == FUTEX_LOCK_PI || op == FUTEX_TRYLOCK_PI;
#ifdef FUTEX_LOCK_PI2
                    takesLock = takesLock || op == FUTEX_LOCK_PI2;
#endif

                    if (takesLock || std::stoull (timeout, nullptr, 16) == 0)
                        return Look { Place::locked, call };
                }
                catch (...)
                {
                }
            }
        }

        return Look { Place::waiting, call };
    }

    // What a look means when the thread was seen in the message loop's own wait throughout it.
    static Look inLoopWait (Look look)
    {
        if (look.place != Place::running)
            look.place = Place::idle;

        return look;
    }

    // Shares out the sleep of one gap (asked at askedAtMs, answered at answeredAtMs, sleptMs by the kernel's
    // count) among the looks taken during it. Each look stands for the time since the look before it (the first
    // for the time since the request went out) and the last look also for the time until the answer.
    static GapShare shareSleep (double askedAtMs, double answeredAtMs, double sleptMs, const std::vector<Sample>& samples)
    {
        struct CallTime
        {
            long call;
            Place place;
            double ms;
        };

        std::vector<CallTime> byCall;
        double placeMs[5] = {};
        double from = askedAtMs;
        const Sample* last = nullptr;

        const auto add = [&] (const Look& look, double ms)
        {
            if (ms <= 0)
                return;

            placeMs[(int) look.place] += ms;

            if (look.place == Place::running)
                return;

            const auto it = std::find_if (byCall.begin(), byCall.end(),
                                          [&] (const CallTime& c) { return c.call == look.call && c.place == look.place; });

            if (it == byCall.end())
                byCall.push_back ({ look.call, look.place, ms });
            else
                it->ms += ms;
        };

        for (const auto& s : samples)
        {
            if (s.atMs < askedAtMs || s.atMs > answeredAtMs)
                continue;

            add (s.look, s.atMs - from);
            from = std::max (from, s.atMs);
            last = &s;
        }

        if (last != nullptr)
            add (last->look, answeredAtMs - from);

        const auto sleepingMs = placeMs[(int) Place::waiting] + placeMs[(int) Place::locked] + placeMs[(int) Place::machine]
                              + placeMs[(int) Place::idle];
        const auto scale = sleptMs <= 0 || sleepingMs <= 0 ? 0.0 : std::min (1.0, sleptMs / sleepingMs);

        GapShare share;
        share.waitMs = placeMs[(int) Place::waiting] * scale;
        share.lockWaitMs = placeMs[(int) Place::locked] * scale;
        share.machineMs = placeMs[(int) Place::machine] * scale;
        share.idleMs = placeMs[(int) Place::idle] * scale;

        double longestWait = 0, longestSleep = 0;

        for (const auto& c : byCall)
        {
            if (c.place == Place::waiting && c.ms > longestWait)
            {
                longestWait = c.ms;
                share.waitCall = c.call;
            }

            if (c.ms > longestSleep)
            {
                longestSleep = c.ms;
                share.sleepCall = c.call;
            }
        }

        return share;
    }

private:
    struct Times
    {
        bool valid = false;
        double runMs = 0, queuedMs = 0;
    };

    struct State
    {
        long threadId = 0;
        bool measuresSleep = false;
        std::atomic<bool> stopping { false };

        std::mutex lock; // guards what follows
        bool asking = false; // a request waits for its answer
        double askedAtMs = 0;
        std::vector<Sample> samples; // the looks taken while it waits
        Figures figures;
    };

    static bool isMemoryCall (long call)
    {
        const long calls[] = {
            SYS_mmap, SYS_munmap, SYS_mremap, SYS_brk, SYS_mprotect, SYS_madvise,
#ifdef SYS_mmap2
            SYS_mmap2,
#endif
        };
        return std::find (std::begin (calls), std::end (calls), call) != std::end (calls);
    }

    static double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    static Times readTimes (long threadId)
    {
        std::ifstream in ("/proc/self/task/" + std::to_string (threadId) + "/schedstat");
        unsigned long long runNs = 0, queuedNs = 0;
        Times t;

        if (in >> runNs >> queuedNs)
        {
            t.valid = true;
            t.runMs = (double) runNs / 1.0e6;
            t.queuedMs = (double) queuedNs / 1.0e6;
        }

        return t;
    }

    static std::optional<Look> look (long threadId)
    {
        std::ifstream in ("/proc/self/task/" + std::to_string (threadId) + "/syscall");
        std::string line;

        if (! std::getline (in, line))
            return std::nullopt;

        return classify (line);
    }

    static void answer (const std::shared_ptr<State>& s, double askedAtMs, const Times& asked)
    {
        const auto answeredAtMs = nowMs();
        const auto gap = answeredAtMs - askedAtMs;
        const auto times = readTimes (s->threadId);
        const auto slept = times.valid && asked.valid ? gap - (times.runMs - asked.runMs) - (times.queuedMs - asked.queuedMs) : 0.0;

        const std::lock_guard<std::mutex> g (s->lock);
        const auto share = shareSleep (askedAtMs, answeredAtMs, slept, s->samples);
        auto& f = s->figures;
        ++f.turns;
        f.longestGapMs = std::max (f.longestGapMs, gap);

        if (slept > f.longestSleepMs)
        {
            f.longestSleepMs = slept;
            f.sleepSyscall = share.sleepCall;
        }

        if (share.waitMs > f.longestWaitMs)
        {
            f.longestWaitMs = share.waitMs;
            f.waitSyscall = share.waitCall;
        }

        f.longestLockWaitMs = std::max (f.longestLockWaitMs, share.lockWaitMs);
        f.longestMachineMs = std::max (f.longestMachineMs, share.machineMs);
        f.longestIdleMs = std::max (f.longestIdleMs, share.idleMs);
        s->samples.clear();
        s->asking = false;
    }

    static void watch (std::shared_ptr<State> s)
    {
        while (! s->stopping)
        {
            bool ask = false;
            double askedAtMs = 0;

            {
                const std::lock_guard<std::mutex> g (s->lock);
                ask = ! s->asking;

                if (ask)
                {
                    s->asking = true;
                    s->askedAtMs = nowMs();
                    s->samples.clear();
                }

                askedAtMs = s->askedAtMs;
            }

            if (ask)
            {
                juce::MessageManager::callAsync ([s, askedAtMs, asked = readTimes (s->threadId)] { answer (s, askedAtMs, asked); });
            }
            else if (nowMs() - askedAtMs > 3.0)
            {
                // A request has waited a while: note where the message thread is, and whether it was in the
                // loop's own wait all along.
                const auto waitsBefore = loopWaits.load();
                const auto seen = look (s->threadId);
                const bool inLoop = (waitsBefore & 1) != 0 && loopWaits.load() == waitsBefore;

                if (seen.has_value())
                {
                    const Sample sample { nowMs(), inLoop ? inLoopWait (*seen) : *seen };
                    const std::lock_guard<std::mutex> g (s->lock);

                    if (s->asking && s->askedAtMs == askedAtMs)
                        s->samples.push_back (sample);
                }
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    static inline std::atomic<unsigned> loopWaits { 0 };

    std::shared_ptr<State> state;
    std::thread watcher;
};
} // namespace dizoda::test
