#include "ReusableThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace dizoda
{
struct ReusableThread::Worker
{
    std::condition_variable changed; // with the pool's lock
    std::function<void()> function;
    bool hasFunction = false, finished = false, waiting = false, leaving = false, detached = false;
    std::thread thread;
};

namespace
{
    // How long a thread given back waits for the next start before it ends, and how many may wait at once.
    constexpr auto waitingLifetime = std::chrono::seconds (10);
    constexpr size_t maxWaiting = 32;

    class Pool
    {
    public:
        using Worker = ReusableThread::Worker;

        // Ends and joins every thread that waits or has ended; a thread still running a function (one whose owner
        // was never destroyed) is left to the program's end, as a std::thread of such an owner would be.
        void close()
        {
            std::vector<std::shared_ptr<Worker>> ending;

            {
                const std::lock_guard<std::mutex> l (lock);
                closing = true;
                ending.swap (leftPool);

                for (auto& w : waitingWorkers)
                {
                    w->waiting = false;
                    w->leaving = true;
                    w->changed.notify_all();
                    forget (w);
                    ending.push_back (w);
                }

                waitingWorkers.clear();
            }

            for (auto& w : ending)
                w->thread.join();
        }

        std::shared_ptr<Worker> start (std::function<void()> function)
        {
            std::vector<std::shared_ptr<Worker>> ended;
            std::shared_ptr<Worker> w;

            {
                const std::lock_guard<std::mutex> l (lock);
                ended.swap (leftPool);

                if (! waitingWorkers.empty())
                {
                    w = waitingWorkers.back();
                    waitingWorkers.pop_back();
                    w->waiting = false;
                }
                else
                {
                    w = std::make_shared<Worker>();
                    all.push_back (w);
                    // Made under the lock, so whoever joins this thread later sees it made.
                    w->thread = std::thread ([this, raw = w.get()] { run (*raw); });
                }

                w->function = std::move (function);
                w->hasFunction = true;
                w->changed.notify_all();
            }

            // Threads that ended are joined here, outside the lock (they have returned already or are about to).
            for (auto& e : ended)
                e->thread.join();

            return w;
        }

        void join (const std::shared_ptr<Worker>& w)
        {
            std::unique_lock<std::mutex> l (lock);

            if (w->thread.get_id() == std::this_thread::get_id())
                throw std::system_error (std::make_error_code (std::errc::resource_deadlock_would_occur));

            w->changed.wait (l, [&] { return w->finished; });
            w->finished = false;
            giveBack (w);
        }

        void detach (const std::shared_ptr<Worker>& w)
        {
            const std::lock_guard<std::mutex> l (lock);

            if (w->finished)
            {
                w->finished = false;
                giveBack (w);
            }
            else
            {
                w->detached = true; // given back by its own thread once the function returns
            }
        }

        int getNumWaiting()
        {
            const std::lock_guard<std::mutex> l (lock);
            return (int) waitingWorkers.size();
        }

    private:
        // With the lock held: a thread whose function returned waits for the next start, or ends.
        void giveBack (const std::shared_ptr<Worker>& w)
        {
            if (closing || waitingWorkers.size() >= maxWaiting)
            {
                w->leaving = true;
                forget (w);
                leftPool.push_back (w);
            }
            else
            {
                w->waiting = true;
                waitingWorkers.push_back (w);
            }

            w->changed.notify_all();
        }

        void run (Worker& w)
        {
            std::unique_lock<std::mutex> l (lock);

            for (;;)
            {
                if (w.hasFunction)
                {
                    auto function = std::move (w.function);
                    w.function = nullptr;
                    w.hasFunction = false;
                    l.unlock();

                    function();
                    function = nullptr; // what it holds goes before join() returns
                    juce::Thread::setCurrentThreadName ("Dizoda waiting");

                    l.lock();

                    if (w.detached)
                    {
                        w.detached = false;
                        const auto self = *std::find_if (all.begin(), all.end(), [&] (const auto& p) { return p.get() == &w; });
                        giveBack (self);
                    }
                    else
                    {
                        w.finished = true;
                        w.changed.notify_all();
                    }

                    continue;
                }

                if (closing || w.leaving)
                    return;

                if (! w.waiting)
                {
                    w.changed.wait (l);
                    continue;
                }

                if (w.changed.wait_for (l, waitingLifetime) == std::cv_status::timeout && w.waiting && ! w.hasFunction && ! closing)
                {
                    // No start came: the thread ends, and the next start (or the program's end) joins it.
                    w.waiting = false;
                    waitingWorkers.erase (std::find_if (waitingWorkers.begin(), waitingWorkers.end(), [&] (const auto& p) { return p.get() == &w; }));
                    const auto self = std::find_if (all.begin(), all.end(), [&] (const auto& p) { return p.get() == &w; });
                    leftPool.push_back (*self);
                    all.erase (self);
                    return;
                }
            }
        }

        void forget (const std::shared_ptr<Worker>& w)
        {
            all.erase (std::remove (all.begin(), all.end(), w), all.end());
        }

        std::mutex lock;
        std::vector<std::shared_ptr<Worker>> all, waitingWorkers, leftPool;
        bool closing = false;
    };

    // The pool itself is never destroyed, so a thread still running when the program (or the loaded module) ends
    // never finds it gone; what waits in it is ended and joined then.
    Pool& pool()
    {
        static Pool* const p = new Pool();

        static const struct Closer
        {
            ~Closer() { p->close(); }
        } closer;

        return *p;
    }
} // namespace

ReusableThread::ReusableThread() noexcept = default;

ReusableThread::~ReusableThread()
{
    if (joinable())
        join();
}

void ReusableThread::start (std::function<void()> function)
{
    jassert (! joinable());
    worker = pool().start (std::move (function));
}

void ReusableThread::join()
{
    if (worker == nullptr)
        throw std::system_error (std::make_error_code (std::errc::invalid_argument));

    pool().join (worker);
    worker = nullptr;
}

void ReusableThread::detach()
{
    if (worker == nullptr)
        throw std::system_error (std::make_error_code (std::errc::invalid_argument));

    pool().detach (worker);
    worker = nullptr;
}

bool ReusableThread::isCurrentThread() const noexcept
{
    return worker != nullptr && worker->thread.get_id() == std::this_thread::get_id();
}

int ReusableThread::getNumWaitingForTesting() { return pool().getNumWaiting(); }
} // namespace dizoda
