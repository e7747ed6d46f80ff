/*
 * Queues problems under a lock and hands them, oldest first, to a single listener on the message
 * thread. A new report and a change of listener each post a delivery pass; without a listener the
 * problems stay queued.
 */
#include "EngineProblems.h"

void EngineProblemQueue::report (EngineProblem problem)
{
    {
        const std::lock_guard<std::mutex> g (lock);
        waiting.push_back (std::move (problem));
        // Past the cap the oldest are dropped, which bounds the queue while nobody listens.
        while (waiting.size() > maxWaiting)
            waiting.pop_front();
    }

    // Delivered on the message thread; a queue gone by then delivers nothing.
    juce::MessageManager::callAsync ([weak = std::weak_ptr<EngineProblemQueue> (shared_from_this())] {
        if (auto self = weak.lock())
            self->deliverWaiting();
    });
}

void EngineProblemQueue::setListener (EngineProblemListener* newListener)
{
    {
        const std::lock_guard<std::mutex> g (lock);
        listener = newListener;
    }

    // The waiting ones follow once the new listener has finished opening.
    juce::MessageManager::callAsync ([weak = std::weak_ptr<EngineProblemQueue> (shared_from_this())] {
        if (auto self = weak.lock())
            self->deliverWaiting();
    });
}

size_t EngineProblemQueue::getNumWaiting() const
{
    const std::lock_guard<std::mutex> g (lock);
    return waiting.size();
}

void EngineProblemQueue::deliverWaiting()
{
    for (;;)
    {
        EngineProblem next;
        EngineProblemListener* target = nullptr;
        {
            const std::lock_guard<std::mutex> g (lock);
            // Checked again for each problem, so a listener cleared midway leaves the rest
            // waiting.
            if (listener == nullptr || waiting.empty())
                return;
            next = std::move (waiting.front());
            waiting.pop_front();
            target = listener;
        }
        // Called with the lock released, since the mutex is not recursive and the listener may
        // call back into the queue.
        target->engineProblemReported (next);
    }
}
