/*
 * Carries MIDI messages to an EventPort at the speed of a line, either on the caller's thread or
 * through a queue with a worker thread. writeMessage sends SysEx through writeSysex, which cuts it
 * into pieces and waits for LinePace before each, and other messages as single events; both use
 * writeWaiting to retry while the port is full. QueuedMidiOutput copies messages into a queue that
 * run() empties in order with writeMessage. One mutex guards the queue and the stopping and busy
 * flags, and it is released during writes and Done calls.
 */
#include "SequencerOutput.h"

namespace dizoda::seq
{
// At least 1 byte a second, so timeOf never divides by zero. timeOf reads bytesPerSecond, which
// therefore has to be declared before lead.
LinePace::LinePace (int speed, size_t leadBytes)
    : bytesPerSecond (juce::jmax (1, speed)), lead (timeOf (leadBytes))
{
}

LinePace::Clock::duration LinePace::timeOf (size_t size) const
{
    // At 3125 bytes a second, 256 bytes take 81.92 ms.
    return std::chrono::duration_cast<Clock::duration> (std::chrono::nanoseconds ((std::int64_t) ((double) size * 1.0e9 / bytesPerSecond)));
}

LinePace::Clock::time_point LinePace::whenMayWrite() const
{
    // With the default lead, a 256-byte piece written to an idle line at 0 ms keeps it busy until
    // 81.92 ms, so a second may follow at once; the line is then busy until 163.84 ms and the
    // third waits until 81.92 ms.
    return lineFreeAt - lead;
}

void LinePace::wrote (size_t size)
{
    // Counting from now when the line has been idle keeps unused time from building up into a
    // later burst.
    lineFreeAt = std::max (lineFreeAt, Clock::now()) + timeOf (size);
}

//==============================================================================
namespace
{
    // Writes one event, waiting while the output is full.
    template <typename WriteOne>
    WriteResult writeWaiting (EventPort& port, WriteOne&& writeOne, const std::function<bool()>& shouldStop, int fullTimeoutMs)
    {
        // The limit holds for one event, so each piece of a long SysEx message starts with the
        // full timeout.
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (fullTimeoutMs);

        for (;;)
        {
            juce::String problem;
            const auto result = writeOne (problem);

            if (result == EventPort::Write::done)
                return {};

            if (result == EventPort::Write::refused)
                return { false, problem.isNotEmpty() ? problem : juce::String ("the MIDI output refused the message") };

            // Asked only after a write found the output full, so an event gets at least one try.
            if (shouldStop && shouldStop())
                return { false, "the MIDI output was closed" };

            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (giveUpAt - std::chrono::steady_clock::now()).count();

            if (left <= 0)
                return { false, "the MIDI output stayed full for " + juce::String (fullTimeoutMs / 1000.0, 1) + " s" };

            // Waits at most 20 ms at a time, so shouldStop is asked again soon even if no room
            // appears.
            port.waitForRoom ((int) juce::jmin<std::int64_t> (left, 20));
        }
    }
} // namespace

WriteResult writeSysex (EventPort& port, const std::uint8_t* bytes, size_t size, LinePace* pace,
                        const std::function<bool()>& shouldStop, int fullTimeoutMs)
{
    for (size_t written = 0; written < size;)
    {
        // 600 bytes go out as pieces of 256, 256 and 88.
        const auto piece = juce::jmin (maxSysexEventBytes, size - written);

        if (pace != nullptr)
        {
            // Sleeps in short steps so a close is not kept waiting.
            for (;;)
            {
                const auto due = pace->whenMayWrite();
                const auto now = LinePace::Clock::now();

                if (due <= now)
                    break;

                if (shouldStop && shouldStop())
                    return { false, "the MIDI output was closed" };

                std::this_thread::sleep_for (std::min<LinePace::Clock::duration> (due - now, std::chrono::milliseconds (50)));
            }
        }

        const auto result = writeWaiting (
            port, [&] (juce::String& problem)
            { return port.writeSysexEvent (bytes + written, piece, problem); },
            shouldStop, fullTimeoutMs);

        // Earlier pieces have already left by now, so a failure means the message did not go out
        // whole, not that nothing was sent.
        if (! result.sent)
            return result;

        if (pace != nullptr)
            pace->wrote (piece);

        written += piece;
    }

    return {};
}

WriteResult writeMessage (EventPort& port, const std::uint8_t* bytes, size_t size, LinePace* pace,
                          const std::function<bool()>& shouldStop, int fullTimeoutMs)
{
    if (size == 0)
        return {};

    // Only a leading F0 selects this path; a later piece of a SysEx message has to be given to
    // writeSysex directly.
    if (bytes[0] == 0xf0)
        return writeSysex (port, bytes, size, pace, shouldStop, fullTimeoutMs);

    // A short message counts on the line but does not wait for it: the port holds a few bytes more than the pace.
    const auto result = writeWaiting (
        port, [&] (juce::String& problem)
        { return port.writeShortEvent (bytes, size, problem); },
        shouldStop, fullTimeoutMs);

    // Counting the bytes makes the next SysEx piece wait for them too.
    if (result.sent && pace != nullptr)
        pace->wrote (size);

    return result;
}

//==============================================================================
QueuedMidiOutput::QueuedMidiOutput (std::unique_ptr<EventPort> p, int bytesPerSecond, int fullTimeout)
    : port (std::move (p)), pace (bytesPerSecond), fullTimeoutMs (fullTimeout)
{
    // Started in the body, once the members that run() uses are built.
    worker = std::thread ([this]
                          { run(); });
}

QueuedMidiOutput::~QueuedMidiOutput()
{
    std::deque<Item> dropped;
    {
        const std::lock_guard<std::mutex> g (lock);
        stopping = true;
        dropped.swap (queue);
    }
    changed.notify_all();
    // Once the worker has ended, the Done of an interrupted message has already run, and the
    // dropped ones follow in queue order on this thread, without the lock.
    worker.join();

    for (auto& item : dropped)
        if (item.done)
            item.done (false, "the MIDI output was closed");
}

void QueuedMidiOutput::send (const std::uint8_t* bytes, size_t size, Done done)
{
    {
        const std::lock_guard<std::mutex> g (lock);

        if (! stopping)
        {
            // The bytes are copied, so the caller may reuse its buffer as soon as send returns.
            queue.push_back ({ std::vector<std::uint8_t> (bytes, bytes + size), std::move (done) });
            changed.notify_all();
            return;
        }
    }

    // Reached only when stopping; Done then runs on the caller's thread, after the lock is
    // released.
    if (done)
        done (false, "the MIDI output was closed");
}

bool QueuedMidiOutput::waitUntilIdle (int timeoutMs) const
{
    std::unique_lock<std::mutex> g (lock);
    // busy covers the message that has left the queue but is still being written or reported.
    // False means the time ran out first.
    return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [this]
                             { return queue.empty() && ! busy; });
}

void QueuedMidiOutput::run()
{
    // Takes the lock itself, so writeMessage must run with it released; the mutex is not recursive
    // and would deadlock.
    const auto shouldStop = [this]
    {
        const std::lock_guard<std::mutex> g (lock);
        return stopping;
    };

    std::unique_lock<std::mutex> g (lock);

    for (;;)
    {
        changed.wait (g, [this]
                      { return stopping || ! queue.empty(); });

        if (stopping)
            return;

        auto item = std::move (queue.front());
        queue.pop_front();
        busy = true;
        g.unlock();

        const auto result = writeMessage (*port, item.bytes.data(), item.bytes.size(), &pace, shouldStop, fullTimeoutMs);

        // Called without the lock, so a Done may call send. busy is still set, so waitUntilIdle
        // returns true only after this call has ended.
        if (item.done)
            item.done (result.sent, result.problem);

        g.lock();
        busy = false;
        changed.notify_all();
    }
}
} // namespace dizoda::seq
