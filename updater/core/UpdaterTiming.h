#pragma once

#include <juce_events/juce_events.h>

// Time as the updater sees it. Every wait of the updater goes through a clock, so that a stop request of the
// waiting thread ends it at once and a test can run the updater's long time-outs in scaled time.
class UpdaterClock
{
public:
    virtual ~UpdaterClock() = default;

    // Milliseconds on a steady scale (only differences count).
    virtual double nowMs() = 0;

    // Waits the given milliseconds. Returns false when the calling thread was asked to stop, at once or
    // during the wait (the wait then ends early).
    virtual bool sleep (double milliseconds) = 0;
};

// Real time, or real time scaled by a factor (a factor of 100 makes a 45 s time-out last 450 ms).
class ScaledClock : public UpdaterClock
{
public:
    explicit ScaledClock (double speedFactor = 1.0)
        : factor (speedFactor) {}

    double nowMs() override;
    bool sleep (double milliseconds) override;

private:
    double factor;
};

// Waits in short slices on the calling thread's event so that a stop request wakes it; true when the wait ran out.
bool sleepUnlessStopped (double realMilliseconds);

// True when the calling thread has been asked to stop or the application to quit.
bool updaterShouldStop();

// Runs a function on the message thread and waits for it, the way the worker reaches the window and opens
// ports. Unlike a plain blocking call it gives up when the waiting thread is asked to stop, and the function
// is then never run, so a thread being stopped from the message thread never deadlocks against it.
class MessageThreadCaller
{
public:
    virtual ~MessageThreadCaller() = default;

    // true when the function ran; false when it was abandoned (stop request, or no message loop).
    virtual bool call (std::function<void()> function) = 0;
};

class AsyncMessageThreadCaller : public MessageThreadCaller
{
public:
    bool call (std::function<void()> function) override;
};
