#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <memory>
#include <mutex>

// Problems the engine wants the musician to see (a port that will not open, a port handler that cannot be
// reached). The engine opens no dialog itself: it reports here, and the open editor shows them. What is reported
// while no editor listens waits (the oldest are dropped beyond a few) and is shown when the next editor opens.
struct EngineProblem
{
    juce::String title, message;
};

class EngineProblemListener
{
public:
    virtual ~EngineProblemListener() = default;

    // Message thread.
    virtual void engineProblemReported (const EngineProblem& problem) = 0;
};

class EngineProblemQueue : public std::enable_shared_from_this<EngineProblemQueue>
{
public:
    static constexpr size_t maxWaiting = 8;

    // Any thread: hands the problem to the listener on the message thread, or keeps it until one is set.
    void report (EngineProblem problem);

    // Message thread: the listener that shows problems from now on (nullptr: none); the waiting ones go to it
    // a moment later, on the message thread.
    void setListener (EngineProblemListener* newListener);

    size_t getNumWaiting() const;

private:
    void deliverWaiting();

    mutable std::mutex lock;
    std::deque<EngineProblem> waiting;
    EngineProblemListener* listener = nullptr;
};
