/*
 * Keeps a queue of SysEx requests and a set of timed tasks, and paces the sending as a chain of
 * such tasks. A send step writes one piece of the front request, then schedules the next step for
 * when the destination's speed allows it. The derived class supplies the clock, the wire and a
 * thread that calls runDueSteps, and is told through scheduleChanged when work is added. One lock
 * guards queue, tasks and speeds; it is released before tasks, wire writes and completions run, so
 * these may call back in.
 */
#include "ScheduledMidiService.h"

namespace dizoda::transfer
{
juce::String MidiEndpoint::getDisplayName() const
{
    auto text = "- " + name;
    if (deviceName.isNotEmpty())
        text = deviceName + " " + text;
    return text;
}

bool ScheduledMidiService::sendSysEx (int destination, std::shared_ptr<SysExSendRequest> request)
{
    if (request == nullptr || ! isValidDestination (destination))
        return false;

    {
        const std::scoped_lock sl (lock);
        sendQueue.push_back ({ destination, std::move (request) });
        // At most one send step is scheduled at a time. If one is pending, it will reach this
        // request after those ahead of it.
        if (! sendStepPending)
            startSendStepLocked (getMillisecondCounter());
    }
    scheduleChanged();
    return true;
}

void ScheduledMidiService::callAfter (int milliseconds, Task task)
{
    {
        const std::scoped_lock sl (lock);
        tasks.emplace (getMillisecondCounter() + juce::jmax (0, milliseconds), std::move (task));
    }
    scheduleChanged();
}

bool ScheduledMidiService::setMaxSysExSpeed (int destination, int bytesPerSecond)
{
    if (! isValidDestination (destination) || bytesPerSecond <= 0)
        return false;

    const std::scoped_lock sl (lock);
    speeds[destination] = bytesPerSecond;
    return true;
}

int ScheduledMidiService::getMaxSysExSpeed (int destination) const
{
    const std::scoped_lock sl (lock);
    return speedForLocked (destination);
}

int ScheduledMidiService::speedForLocked (int destination) const
{
    const auto found = speeds.find (destination);
    return found != speeds.end() ? found->second : normalSysExSpeed;
}

void ScheduledMidiService::resetSpeeds()
{
    const std::scoped_lock sl (lock);
    speeds.clear();
}

void ScheduledMidiService::startSendStepLocked (int64_t when)
{
    sendStepPending = true;
    tasks.emplace (when, [this]
                   {
        std::shared_ptr<SysExSendRequest> finished, writing;
        int destination = 0;
        const uint8_t* bytes = nullptr;
        size_t size = 0;

        {
            const std::scoped_lock sl (lock);
            if (sendQueue.empty())
            {
                sendStepPending = false;
                return;
            }

            auto& out = sendQueue.front();
            const auto now = getMillisecondCounter();

            // Reached one step after the last piece, once its time has passed, or when the caller
            // has abandoned the rest. An empty request comes here at once.
            if (out.request->complete.load() || out.written >= out.request->bytes.size())
            {
                finished = out.request;
                sendQueue.pop_front();
                if (sendQueue.empty())
                    sendStepPending = false;
                else
                    startSendStepLocked (now);
            }
            else
            {
                if (out.startTime < 0)
                    out.startTime = now;

                destination = out.destination;
                writing = out.request;
                bytes = out.request->bytes.data() + out.written;
                size = juce::jmin (wireChunkSize, out.request->bytes.size() - out.written);
                out.written += size;
                out.request->bytesSent = out.written;

                // The next piece (or the completion) is due when the pace has let every byte so far pass.
                const auto speed = (int64_t) speedForLocked (destination);
                // Rounded up to whole milliseconds: 101 bytes at 3125 per second take 32.32 ms, so
                // the step is due 33 ms after the start. Counting from the start keeps rounding
                // from adding up over the pieces.
                const auto due = out.startTime + ((int64_t) out.written * 1000 + speed - 1) / speed;
                startSendStepLocked (juce::jmax (now, due));
            }
        }

        // The shared pointer in writing keeps the bytes alive during the write.
        if (writing != nullptr)
            writeToWire (destination, bytes, size);

        if (finished != nullptr)
        {
            finished->complete = true;
            if (finished->completion)
                finished->completion (*finished);
        } });
}

// Runs the tasks that are due, including those added meanwhile, and returns the time of the next
// one, or -1 when none is left.
int64_t ScheduledMidiService::runDueSteps()
{
    for (;;)
    {
        Task task;
        {
            const std::scoped_lock sl (lock);
            if (tasks.empty())
                return -1;

            const auto first = tasks.begin();
            if (first->first > getMillisecondCounter())
                return first->first;

            task = std::move (first->second);
            // Removed before it runs, so a task can schedule others without being run twice.
            tasks.erase (first);
        }

        if (task)
            task();
    }
}

// Timed tasks are discarded without running, but queued requests still get their completion, on
// the calling thread.
void ScheduledMidiService::dropEverything()
{
    std::deque<Outgoing> dropped;
    {
        const std::scoped_lock sl (lock);
        dropped.swap (sendQueue);
        tasks.clear();
        sendStepPending = false;
    }

    for (auto& out : dropped)
    {
        out.request->complete = true;
        if (out.request->completion)
            out.request->completion (*out.request);
    }
}
} // namespace dizoda::transfer
