#pragma once

// A watchdog on the message thread. A thread of its own asks the message thread for a stamp every couple of
// milliseconds (one request at a time) and measures how long each request waits to be answered: the gap during
// which the message thread was not free to handle anything.
//
// A gap has three parts, which the kernel counts for every thread (/proc/self/task/<id>/schedstat): the time the
// message thread ran, the time it was ready but waited for a processor, and the rest, when it slept. Running
// longer (a slow machine, the sanitizers) and waiting for a processor (a loaded machine) are not what this looks
// for; sleeping while a request is waiting is. While a request waits, the watchdog looks at the kernel call the
// message thread sleeps in (/proc/self/task/<id>/syscall): a wait with a time-out (a condition, a poll, a sleep)
// or on input and output is a wait of the code that runs there; a lock taken without a time-out is counted apart,
// as its length depends on how soon the thread holding the lock gets a processor again.
#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace dizoda::test
{
class MessageThreadWatchdog
{
public:
    struct Figures
    {
        double longestGapMs = 0; // longest time a stamp request waited, whatever the cause
        double longestSleepMs = 0; // longest time the message thread slept while a request waited
        long sleepSyscall = -1; // the kernel call the message thread was seen sleeping in during that gap
        double longestWaitMs = 0; // longest sleep in a timed wait or on input and output
        double longestLockWaitMs = 0; // longest sleep only seen taking a lock (no time-out)
        int turns = 0; // requests answered
        bool measuresSleep = false; // false when the kernel does not count the thread's times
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

    // Runs the message loop the way the application's loop does (sleeping until something arrives) for the given
    // time; the watchdog's own requests keep it from sleeping past the end.
    static void runMessageLoop (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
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
        std::atomic<bool> answered { true };
        std::atomic<long> syscallSeen { -1 };
        std::atomic<bool> sawWait { false }, sawLockWait { false };
        double askedAtMs = 0;
        Times askedTimes;
        std::mutex lock;
        Figures figures;
    };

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

    // The kernel call a sleeping thread is in (-1 when it runs or cannot be read), and whether it is a lock taken
    // without a time-out (a futex wait with no time-out argument).
    static long readSyscall (long threadId, bool& isLockWait)
    {
        std::ifstream in ("/proc/self/task/" + std::to_string (threadId) + "/syscall");
        std::string number, address, operation, value, timeout;
        isLockWait = false;

        if (! (in >> number) || number == "running")
            return -1;

        try
        {
            const long call = std::stol (number);
            if (call == SYS_futex && (in >> address >> operation >> value >> timeout))
                isLockWait = std::stoull (timeout, nullptr, 16) == 0;
            return call;
        }
        catch (...)
        {
            return -1;
        }
    }

    static void watch (std::shared_ptr<State> s)
    {
        while (! s->stopping)
        {
            if (s->answered.exchange (false))
            {
                s->askedAtMs = nowMs();
                s->askedTimes = readTimes (s->threadId);
                s->syscallSeen = -1;
                s->sawWait = false;
                s->sawLockWait = false;

                juce::MessageManager::callAsync ([s, askedAt = s->askedAtMs, asked = s->askedTimes] {
                    const auto gap = nowMs() - askedAt;
                    const auto times = readTimes (s->threadId);
                    const auto slept = times.valid && asked.valid ? gap - (times.runMs - asked.runMs) - (times.queuedMs - asked.queuedMs) : 0.0;

                    {
                        const std::lock_guard<std::mutex> g (s->lock);
                        auto& f = s->figures;
                        ++f.turns;
                        f.longestGapMs = std::max (f.longestGapMs, gap);

                        if (slept > f.longestSleepMs)
                        {
                            f.longestSleepMs = slept;
                            f.sleepSyscall = s->syscallSeen.load();
                        }

                        if (s->sawWait)
                            f.longestWaitMs = std::max (f.longestWaitMs, slept);
                        else if (s->sawLockWait)
                            f.longestLockWaitMs = std::max (f.longestLockWaitMs, slept);
                    }

                    s->answered = true;
                });
            }
            else if (nowMs() - s->askedAtMs > 3.0)
            {
                // A request has waited a while: note where the message thread sleeps.
                bool isLockWait = false;
                const auto call = readSyscall (s->threadId, isLockWait);

                if (call >= 0)
                {
                    s->syscallSeen = call;
                    (isLockWait ? s->sawLockWait : s->sawWait) = true;
                }
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    std::shared_ptr<State> state;
    std::thread watcher;
};
} // namespace dizoda::test
