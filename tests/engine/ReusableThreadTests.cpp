// The engine's reusable threads: a function runs on a thread of its own, join() waits for it and for what it held,
// a thread given back runs the next function, and functions running at once never share a thread.
#include <ReusableThread.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

using dizoda::ReusableThread;

namespace
{
// A gate the test opens; waiting on it fails (returns false) after a generous time-out instead of hanging.
struct Gate
{
    void open()
    {
        {
            const std::lock_guard<std::mutex> l (lock);
            isOpen = true;
        }
        changed.notify_all();
    }

    bool waitUntilOpen()
    {
        std::unique_lock<std::mutex> l (lock);
        return changed.wait_for (l, std::chrono::seconds (30), [this] { return isOpen; });
    }

    std::mutex lock;
    std::condition_variable changed;
    bool isOpen = false;
};
} // namespace

TEST (ReusableThread, JoinReturnsOnlyOnceTheFunctionAndWhatItHeldAreGone)
{
    Gate gate;
    std::atomic<bool> returned { false };
    auto held = std::make_shared<int> (1);
    std::thread::id ranOn;

    ReusableThread thread;
    EXPECT_FALSE (thread.joinable());
    thread.start ([&, held]
                  {
                      ranOn = std::this_thread::get_id();
                      gate.waitUntilOpen();
                      returned = true; });
    EXPECT_TRUE (thread.joinable());
    EXPECT_FALSE (returned.load());

    gate.open();
    thread.join();

    EXPECT_TRUE (returned.load());
    EXPECT_FALSE (thread.joinable());
    EXPECT_NE (ranOn, std::this_thread::get_id());
    EXPECT_EQ (held.use_count(), 1) << "the function's captures outlived join()";
}

TEST (ReusableThread, AThreadGivenBackRunsTheNextFunction)
{
    std::thread::id first, second;

    {
        ReusableThread thread;
        thread.start ([&] { first = std::this_thread::get_id(); });
        thread.join();
    }

    EXPECT_GE (ReusableThread::getNumWaitingForTesting(), 1);

    ReusableThread other;
    other.start ([&] { second = std::this_thread::get_id(); });
    other.join();

    EXPECT_EQ (first, second);
}

TEST (ReusableThread, FunctionsRunningAtOnceEachHaveAThreadOfTheirOwn)
{
    constexpr int count = 8;
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    std::set<std::thread::id> threads;
    std::atomic<int> sawAllArrive { 0 };

    {
        std::vector<std::unique_ptr<ReusableThread>> running;

        for (int i = 0; i < count; ++i)
        {
            running.push_back (std::make_unique<ReusableThread>());
            running.back()->start ([&]
                                   {
                                       std::unique_lock<std::mutex> l (lock);
                                       threads.insert (std::this_thread::get_id());
                                       ++arrived;
                                       changed.notify_all();

                                       // Every function waits for all the others: they only all get here when each
                                       // has a thread.
                                       if (changed.wait_for (l, std::chrono::seconds (30), [&] { return arrived == count; }))
                                           ++sawAllArrive; });
        }

        // Destroying a started thread joins it.
    }

    EXPECT_EQ (sawAllArrive.load(), count);
    EXPECT_EQ ((int) threads.size(), count);
}

TEST (ReusableThread, AFunctionJoiningItsOwnThreadGetsTheErrorStdThreadGives)
{
    ReusableThread thread;
    Gate started;
    std::errc error {};

    thread.start ([&]
                  {
                      started.waitUntilOpen();

                      try
                      {
                          thread.join();
                      }
                      catch (const std::system_error& e)
                      {
                          error = static_cast<std::errc> (e.code().value());
                      } });
    started.open();
    thread.join();

    EXPECT_EQ (error, std::errc::resource_deadlock_would_occur);
}

// A function that lets go of its own thread (as a connection ending itself from one of its callbacks does) runs
// to its end, and its thread is given back to run the next function; detaching one that has returned gives it back
// at once.
TEST (ReusableThread, ADetachedFunctionRunsOnAndItsThreadIsGivenBack)
{
    Gate started, detached, finish;
    std::atomic<bool> returned { false }, wasCurrent { false };
    std::thread::id first, second;

    {
        ReusableThread thread;
        EXPECT_FALSE (thread.isCurrentThread());
        thread.start ([&]
                      {
                          first = std::this_thread::get_id();
                          started.waitUntilOpen();
                          wasCurrent = thread.isCurrentThread();
                          thread.detach();
                          detached.open();
                          finish.waitUntilOpen();
                          returned = true; });
        EXPECT_FALSE (thread.isCurrentThread());
        started.open();
        ASSERT_TRUE (detached.waitUntilOpen());
        EXPECT_FALSE (thread.joinable());
    } // destroying a detached owner waits for nothing

    EXPECT_TRUE (wasCurrent.load());
    EXPECT_FALSE (returned.load());
    const auto waitingBefore = ReusableThread::getNumWaitingForTesting();
    finish.open();

    // Its thread comes back to the waiting ones once the function returned, last, and runs the next start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (ReusableThread::getNumWaitingForTesting() <= waitingBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();

    EXPECT_TRUE (returned.load());
    ASSERT_EQ (ReusableThread::getNumWaitingForTesting(), waitingBefore + 1);

    ReusableThread next;
    next.start ([&] { second = std::this_thread::get_id(); });
    next.join();
    EXPECT_EQ (second, first);

    // A thread whose function has already returned when it is detached is given back then.
    ReusableThread done;
    std::atomic<bool> ran { false };
    done.start ([&] { ran = true; });

    while (! ran.load())
        std::this_thread::yield();

    done.detach();
    EXPECT_FALSE (done.joinable());
    EXPECT_THROW (done.detach(), std::system_error);
}
