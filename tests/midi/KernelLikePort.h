#pragma once

#include "SequencerOutput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dizoda::test
{
/** A sequencer destination as the kernel keeps it for a sending client: an event larger than the client's output
    pool is refused, the output is full while the bytes not yet on the wire would pass `bufferBytes`, and the wire
    takes `bytesPerSecond`. What crosses the wire is put back together into whole messages for `deliver` (a SysEx
    from its F0 to its F7, whatever events carried it), in order, on the port's own thread. */
class KernelLikePort : public seq::EventPort
{
public:
    struct Options
    {
        size_t poolBytes = 14000; ///< 500 cells of 28 bytes
        size_t bufferBytes = 4096;
        double bytesPerSecond = seq::dinBytesPerSecond;
        bool refuseEverything = false; ///< a port that is gone: every write fails
    };

    using Deliver = std::function<void (const juce::MidiMessage&)>;

    KernelLikePort (Options o, Deliver d)
        : options (o), deliver (std::move (d)), wire ([this]
                                                      { run(); }) {}

    ~KernelLikePort() override
    {
        {
            const std::lock_guard<std::mutex> g (lock);
            stopping = true;
        }
        changed.notify_all();
        wire.join();
    }

    Write writeSysexEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) override
    {
        return take (bytes, size, problem);
    }

    Write writeShortEvent (const std::uint8_t* bytes, size_t size, juce::String& problem) override
    {
        return take (bytes, size, problem);
    }

    void waitForRoom (int milliseconds) override
    {
        std::unique_lock<std::mutex> g (lock);
        changed.wait_for (g, std::chrono::milliseconds (milliseconds), [this]
                          { return stopping || pendingBytes < options.bufferBytes; });
    }

    size_t getLargestEvent() const { return largestEvent; }
    int getNumEvents() const { return numEvents; }
    int getNumFullAnswers() const { return numFull; }

private:
    Write take (const std::uint8_t* bytes, size_t size, juce::String& problem)
    {
        const std::lock_guard<std::mutex> g (lock);

        if (options.refuseEverything)
        {
            problem = "the MIDI output refused the message (No such device)";
            return Write::refused;
        }

        if (size > options.poolBytes)
        {
            problem = "the MIDI output refused the message (Cannot allocate memory)";
            return Write::refused;
        }

        if (pendingBytes + size > options.bufferBytes)
        {
            ++numFull;
            return Write::full;
        }

        pending.emplace_back (bytes, bytes + size);
        pendingBytes += size;
        largestEvent = std::max (largestEvent.load(), size);
        ++numEvents;
        changed.notify_all();
        return Write::done;
    }

    void run()
    {
        using Clock = std::chrono::steady_clock;
        auto lineFreeAt = Clock::now();
        std::unique_lock<std::mutex> g (lock);

        for (;;)
        {
            changed.wait (g, [this]
                          { return stopping || ! pending.empty(); });

            if (stopping)
                return;

            const auto event = pending.front();

            // The event's bytes cross the wire; then they leave the output's buffer.
            lineFreeAt = std::max (lineFreeAt, Clock::now())
                         + std::chrono::nanoseconds ((std::int64_t) ((double) event.size() * 1.0e9 / options.bytesPerSecond));

            if (changed.wait_until (g, lineFreeAt, [this]
                                    { return stopping; }))
                return;

            g.unlock();
            assemble (event);
            g.lock();
            pending.pop_front();
            pendingBytes -= event.size();
            changed.notify_all();
        }
    }

    void assemble (const std::vector<std::uint8_t>& event)
    {
        for (const auto byte : event)
        {
            if (byte == 0xf0)
                message.assign (1, byte);
            else if (! message.empty() && message.front() == 0xf0)
                message.push_back (byte);
            else if ((byte & 0x80) != 0)
                message.assign (1, byte);
            else if (! message.empty())
                message.push_back (byte);
            else
                continue; // a data byte with no status before it

            const bool whole = message.front() == 0xf0 ? byte == 0xf7
                                                       : (int) message.size() == juce::MidiMessage::getMessageLengthFromFirstByte (message.front());

            if (whole)
            {
                deliver (juce::MidiMessage (message.data(), (int) message.size()));
                message.clear();
            }
        }
    }

    const Options options;
    const Deliver deliver;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> pending;
    size_t pendingBytes = 0;
    bool stopping = false;
    std::vector<std::uint8_t> message;
    std::atomic<size_t> largestEvent { 0 };
    std::atomic<int> numEvents { 0 }, numFull { 0 };
    std::thread wire;
};
} // namespace dizoda::test
