#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace dizoda
{
/** Runs one function on a thread of its own, as a std::thread does, on a thread that an earlier ReusableThread of
    this process gave back when one waits: starting and ending a system thread (its stack, its clone, its exit) is
    most of what a processor's threads cost, and a host creates and destroys processors in a row (a project load,
    a plug-in scan). join() returns once the function has returned; the thread then waits for the next start(),
    and ends when none comes for some seconds. Every waiting thread is ended and joined when the
    program (or the loaded module) goes.

    One owner at a time: start() and join() are called by whoever owns the object, not by the function itself. */
class ReusableThread
{
public:
    ReusableThread() noexcept;

    /** Joins the function when it was started and not joined. */
    ~ReusableThread();

    /** Runs the function on a waiting thread, or a new one when none waits. Not while joinable(). */
    void start (std::function<void()> function);

    /** True from start() until join(). */
    bool joinable() const noexcept { return worker != nullptr; }

    /** Waits until the function has returned. Called from the function's own thread, it throws
        std::system_error (resource_deadlock_would_occur) as std::thread::join() does. */
    void join();

    /** Lets the function run on without an owner, as std::thread::detach() does: its thread waits for the next
        start() once the function returns. For a function that ends its own owner's work from within. */
    void detach();

    /** True on the thread that runs the function, from start() until join() or detach(). */
    bool isCurrentThread() const noexcept;

    /** Threads waiting for a start() now (for tests). */
    static int getNumWaitingForTesting();

    struct Worker;

private:
    std::shared_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE (ReusableThread)
};
} // namespace dizoda
