/*
 * Provides scaled time, waits that can be interrupted, and calls handed to the message thread.
 * Sleeping and waiting for a call both poll updaterShouldStop, so a thread stop or an application
 * quit ends either one.
 */
#include "UpdaterTiming.h"

double ScaledClock::nowMs() { return juce::Time::getMillisecondCounterHiRes() * factor; }

bool ScaledClock::sleep (double milliseconds)
{
    // Division here matches the multiplication in nowMs: with a factor of 10, sleep (500) takes 50
    // real ms while nowMs advances by about 500.
    return sleepUnlessStopped (milliseconds / factor);
}

bool updaterShouldStop()
{
    if (juce::Thread::currentThreadShouldExit())
        return true;

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        return mm->hasStopMessageBeenSent();

    return false;
}

bool sleepUnlessStopped (double realMilliseconds)
{
    constexpr double slice = 10.0;
    auto* thread = juce::Thread::getCurrentThread();
    const auto end = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0.0, realMilliseconds);

    for (;;)
    {
        if (updaterShouldStop())
            return false;

        const auto remaining = end - juce::Time::getMillisecondCounterHiRes();
        if (remaining <= 0.0)
            return true;

        // Rounds up so that the last fraction does not spin on zero waits: 0.3 ms left becomes 1.
        const auto step = juce::jmax (1, (int) std::ceil (juce::jmin (remaining, slice)));
        if (thread != nullptr)
            thread->wait (step);
        else
            juce::Thread::sleep (step);
    }
}

namespace
{
// Shared by the waiter and the posted lambda, because the waiter may return before the message
// thread gets to it.
struct PendingCall
{
    std::mutex mutex;
    bool abandoned = false;
    std::function<void()> function;
    juce::WaitableEvent done;
};
} // namespace

bool AsyncMessageThreadCaller::call (std::function<void()> function)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return false;

    if (mm->isThisTheMessageThread())
    {
        function();
        return true;
    }

    auto pending = std::make_shared<PendingCall>();
    pending->function = std::move (function);

    const bool posted = juce::MessageManager::callAsync ([pending]
                                                         {
        std::lock_guard<std::mutex> guard (pending->mutex);
        if (! pending->abandoned)
            pending->function();
        pending->function = nullptr;
        pending->done.signal(); });

    if (! posted)
        return false;

    for (;;)
    {
        if (pending->done.wait (10))
            return true;

        if (updaterShouldStop())
        {
            // The function runs under this mutex, so once it is held the function has either
            // finished, with done signalled, or not begun and can still be abandoned.
            std::lock_guard<std::mutex> guard (pending->mutex);
            if (pending->done.wait (0))
                return true;
            pending->abandoned = true;
            return false;
        }
    }
}
